# Replays every story in CORPUS through the players and fails where one disagrees with the
# headless window, HEADLESS (calculator-script): REAL (real-window-script) on the offscreen
# platform; where WITH_XVFB (scripts/with-xvfb.sh) is given, REAL again on X under a private Xvfb with the
# story's screen; where BROWSER (browser-script) is given, the page in headless Chromium.
# They must agree in what they print (less the keys the story says the real window cannot
# show, and the headless window's checks of them), in their errors (less the players' names)
# and in their exit status. EMULATOR, where given, runs players built for another system
# (Wine for Windows).
#
# Where GENERATOR (scenario/players/generator/story_generator.py) is given, CORPUS is first
# filled with COUNT stories that it writes from SEED, run by PYTHON. PARTS and PART, where
# given, replay only every PARTS-th story from the PART-th (from 0), so that the parts of
# one corpus run side by side.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/left_out.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wine_own_failure.cmake)
if(GENERATOR)
  file(REMOVE_RECURSE ${CORPUS})
  execute_process(COMMAND ${PYTHON} ${GENERATOR} --seed ${SEED} --count ${COUNT} --out ${CORPUS}
                  RESULT_VARIABLE generated)
  if(NOT generated EQUAL 0)
    message(FATAL_ERROR "the story generator failed: ${generated}")
  endif()
endif()
if(NOT PARTS)
  set(PARTS 1)
  set(PART 0)
endif()
file(GLOB inputs ${CORPUS}/*)
list(SORT inputs)
set(disagreements 0)
set(count 0)
set(index -1)

# Plays INPUT on one player into the variables NAME, NAME_errors and NAME_status, its errors
# with the player's name replaced.
function(play name program)
  execute_process(COMMAND ${ARGN} INPUT_FILE ${input} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status TIMEOUT 300)
  # A run that Wine itself ended (wine_own_failure.cmake) is played once more.
  wine_own_failure(failure "${status}" "${out}" "${err}")
  if(NOT failure STREQUAL "")
    message(STATUS "${program}: ${failure}: played once more")
    execute_process(COMMAND ${ARGN} INPUT_FILE ${input} OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE status TIMEOUT 300)
  endif()
  string(REPLACE "${program}" "PLAYER" err "${err}")
  set(${name} "${out}" PARENT_SCOPE)
  set(${name}_errors "${err}" PARENT_SCOPE)
  set(${name}_status "${status}" PARENT_SCOPE)
endfunction()

# Counts a disagreement of the player NAME with the headless window.
function(compare name)
  if(NOT headless STREQUAL ${name} OR NOT headless_errors STREQUAL ${name}_errors OR
     NOT headless_status STREQUAL ${name}_status)
    math(EXPR disagreements "${disagreements} + 1")
    set(disagreements ${disagreements} PARENT_SCOPE)
    message(SEND_ERROR "the players disagree on ${input}:\n"
            "headless (status ${headless_status}):\n${headless}${headless_errors}\n"
            "${name} (status ${${name}_status}):\n${${name}}${${name}_errors}")
  endif()
endfunction()

foreach(input IN LISTS inputs)
  math(EXPR index "${index} + 1")
  math(EXPR part "${index} % ${PARTS}")
  if(NOT part EQUAL PART)
    continue()
  endif()
  math(EXPR count "${count} + 1")
  play(headless calculator-script ${EMULATOR} ${HEADLESS})
  execute_process(COMMAND ${EMULATOR} ${REAL} --left-out INPUT_FILE ${input} OUTPUT_VARIABLE ignored)
  string(STRIP "${ignored}" ignored)
  string(REGEX REPLACE "[\r\n]+" ";" ignored "${ignored}")
  drop_ignored(headless)
  # The headless window checks an expect of a key that the real one leaves out: its failures
  # are no disagreement.
  foreach(key IN LISTS ignored)
    string(REGEX REPLACE "[^\n]*: line [0-9]+: expect ${key}: [^\n]*\n" "" headless_errors
           "${headless_errors}")
  endforeach()
  if(headless_status EQUAL 1 AND headless_errors STREQUAL "")
    set(headless_status 0)
  endif()
  set(ENV{QT_QPA_PLATFORM} offscreen)
  play(offscreen real-window-script ${EMULATOR} ${REAL})
  compare(offscreen)
  if(WITH_XVFB)
    execute_process(COMMAND ${REAL} --x-screen INPUT_FILE ${input} OUTPUT_VARIABLE screen
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(ENV{QT_QPA_PLATFORM} xcb)
    play(x11 real-window-script bash ${WITH_XVFB} ${screen}x24 ${REAL})
    compare(x11)
  endif()
  if(BROWSER)
    play(browser browser-script ${BROWSER})
    compare(browser)
  endif()
endforeach()
message(STATUS "${count} stories replayed, ${disagreements} on which the players disagree")
