# Plays one scenario file with one runner (calculator-script on the headless window, or
# real-window-script on the real one) and compares what it printed with what was expected.
# The runner reads everything the story says about itself (its arguments, its repeats, the
# keys where the real window differs); this script only pipes the file and compares. In the
# expected output, "@repeat COUNT TEXT@" stands for TEXT written COUNT times, so that a paste
# of a million digits needs no million-character line in the repository, and the keys that
# the runner leaves out of what it prints (it names them with --left-out) are left out.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/wine_own_failure.cmake)
get_filename_component(directory ${SCENARIO} DIRECTORY)
get_filename_component(name ${SCENARIO} NAME_WE)

# A story whose behaviour the page does not have says so in a line "# not on the page: REASON",
# and the browser player leaves it unplayed; its test reports itself skipped, with the reason.
if(RUNNER MATCHES "browser-script")
  file(STRINGS ${SCENARIO} lacking REGEX "^# not on the page: ")
  if(lacking)
    list(GET lacking 0 reason)
    string(REPLACE "# not on the page: " "" reason "${reason}")
    message("${name}: not played on the page: ${reason}")
    return()
  endif()
endif()

function(expand_repeats variable)
  set(text "${${variable}}")
  while(text MATCHES "@repeat ([0-9]+) ([^@]*)@")
    string(REPEAT "${CMAKE_MATCH_2}" ${CMAKE_MATCH_1} repeated)
    string(REPLACE "${CMAKE_MATCH_0}" "${repeated}" text "${text}")
  endwhile()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Plays the story with the runner, under EMULATOR where given, and the given words before the
# runner (a wrapper) and after it (its options): sets output, errors and status. A run that
# Wine itself ended (wine_own_failure.cmake) is played once more.
function(play)
  cmake_parse_arguments(PLAY "" "" "BEFORE;AFTER" ${ARGN})
  foreach(attempt 1 2)
    execute_process(COMMAND ${EMULATOR} ${PLAY_BEFORE} ${RUNNER} ${PLAY_AFTER}
                    INPUT_FILE ${SCENARIO}
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors
                    RESULT_VARIABLE status)
    wine_own_failure(failure "${status}" "${output}" "${errors}")
    if(failure STREQUAL "")
      break()
    endif()
    message(STATUS "${RUNNER}: ${failure}: played once more")
  endforeach()
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

play(AFTER --left-out)
set(ignored "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${RUNNER} --left-out failed (${status}):\n${errors}")
endif()
string(STRIP "${ignored}" ignored)
string(REPLACE "\n" ";" ignored "${ignored}")
string(REGEX REPLACE "[\r\n]+" ";" ignored "${ignored}")

# EMULATOR, where given, runs a runner built for another system (Wine for Windows). WITH_XVFB,
# where given, is scripts/with-xvfb.sh: the real window is played on X, on a private server
# with a free display of its own, whose screen has the story's size.
set(wrapper "")
if(WITH_XVFB)
  execute_process(COMMAND ${RUNNER} --x-screen INPUT_FILE ${SCENARIO}
                  OUTPUT_VARIABLE size OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RUNNER} --x-screen failed (${status})")
  endif()
  set(wrapper bash ${WITH_XVFB} ${size}x24 env QT_QPA_PLATFORM=xcb)
endif()
play(BEFORE ${wrapper})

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

include(${CMAKE_CURRENT_LIST_DIR}/left_out.cmake)
drop_ignored(expected)

if(NOT output STREQUAL expected)
  include(${CMAKE_CURRENT_LIST_DIR}/story_difference.cmake)
  file(READ ${SCENARIO} story)
  story_difference("${SCENARIO}" "${story}" "${expected}" "${output}" difference)
  # Shown as it is, not re-wrapped as an error's text would be.
  message(NOTICE "${difference}")
  message(FATAL_ERROR "${name}: the output differs from ${name}.expected, as shown above")
endif()
