# Plays one scenario file with one runner (calculator-script on the headless window, or
# real-window-script on the real one) and compares what it printed with what was expected.
# In both files, "@repeat COUNT TEXT@" stands for TEXT written COUNT times, so that a paste
# of a million digits needs no million-character line in the repository.
#
# A scenario line "# real window differs in KEY[,KEY...]: REASON" names the keys of print's
# JSON where the real window cannot show what the headless one does; for the real runner
# (-DREAL=ON) those keys are left out of both sides before they are compared.
cmake_minimum_required(VERSION 3.25)
get_filename_component(directory ${SCENARIO} DIRECTORY)
get_filename_component(name ${SCENARIO} NAME_WE)

function(expand_repeats variable)
  set(text "${${variable}}")
  while(text MATCHES "@repeat ([0-9]+) ([^@]*)@")
    string(REPEAT "${CMAKE_MATCH_2}" ${CMAKE_MATCH_1} repeated)
    string(REPLACE "${CMAKE_MATCH_0}" "${repeated}" text "${text}")
  endwhile()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${SCENARIO} scenario_text)
expand_repeats(scenario_text)
if(REAL)
  set(played ${CMAKE_CURRENT_BINARY_DIR}/${name}.real.played)
else()
  set(played ${CMAKE_CURRENT_BINARY_DIR}/${name}.played)
endif()
file(WRITE ${played} "${scenario_text}")

file(STRINGS ${SCENARIO} first LIMIT_COUNT 1)
set(arguments "")
if(first MATCHES "^# args: (.*)$")
  separate_arguments(arguments UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
set(ignored "")
if(REAL)
  file(STRINGS ${SCENARIO} differs REGEX "^# real window differs in [A-Za-z0-9.,]+: ")
  foreach(line IN LISTS differs)
    string(REGEX REPLACE "^# real window differs in ([A-Za-z0-9.,]+): .*$" "\\1" keys "${line}")
    string(REPLACE "," ";" keys "${keys}")
    list(APPEND ignored ${keys})
  endforeach()
endif()

# EMULATOR, where given, runs a runner built for another system (Wine for Windows).
execute_process(COMMAND ${EMULATOR} ${RUNNER} ${arguments}
                INPUT_FILE ${played}
                OUTPUT_VARIABLE output
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)

# Either runner names itself first on standard error; the expected errors start after it.
string(REGEX REPLACE "(^|\n)[^:\n]+: line " "\\1line " errors "${errors}")
if(EXISTS ${directory}/${name}.error)
  file(READ ${directory}/${name}.error expected_errors)
  if(status EQUAL 0 OR NOT errors STREQUAL expected_errors)
    message(FATAL_ERROR "expected a failure with:\n${expected_errors}\ngot status ${status} and:\n${errors}")
  endif()
  return()
endif()

if(NOT status EQUAL 0)
  message(FATAL_ERROR "${RUNNER} failed (${status}):\n${errors}")
endif()
file(READ ${directory}/${name}.expected expected)
string(REPLACE "@DownloadAddress@" "${DOWNLOAD_ADDRESS}" expected "${expected}")
expand_repeats(expected)

# Leaves the ignored keys out of each line of JSON.
function(drop_ignored variable)
  if(NOT ignored)
    return()
  endif()
  set(text "${${variable}}")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(kept "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^{")
      foreach(key IN LISTS ignored)
        string(JSON line REMOVE "${line}" ${key})
      endforeach()
    endif()
    string(APPEND kept "${line}\n")
  endforeach()
  set(${variable} "${kept}" PARENT_SCOPE)
endfunction()
drop_ignored(output)
drop_ignored(expected)

if(NOT output STREQUAL expected)
  # Name the first state that differs, and show both.
  string(REPLACE ";" "\\;" output_escaped "${output}")
  string(REPLACE ";" "\\;" expected_escaped "${expected}")
  string(REPLACE "\n" ";" got_lines "${output_escaped}")
  string(REPLACE "\n" ";" want_lines "${expected_escaped}")
  set(index 0)
  foreach(want IN LISTS want_lines)
    list(LENGTH got_lines got_count)
    set(got "(nothing)")
    if(index LESS got_count)
      list(GET got_lines ${index} got)
    endif()
    if(NOT got STREQUAL want)
      math(EXPR shown "${index} + 1")
      message(FATAL_ERROR "print ${shown} differs.\nexpected: ${want}\nactual:   ${got}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  message(FATAL_ERROR "the runner printed more than expected:\n${output}")
endif()
