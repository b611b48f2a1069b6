# Replays every story in CORPUS (the scenario fuzzer's seeds) through both players, HEADLESS
# (calculator-script) and REAL (real-window-script), and fails where they disagree: in what
# they print (less the keys the story says the real window cannot show, and the headless
# window's checks of them), in their errors (less the players' names) or in their exit status.
# EMULATOR, where given, runs players built for another system (Wine for Windows).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/left_out.cmake)
file(GLOB inputs ${CORPUS}/*)
set(disagreements 0)
list(LENGTH inputs count)
foreach(input IN LISTS inputs)
  execute_process(COMMAND ${EMULATOR} ${HEADLESS} INPUT_FILE ${input} OUTPUT_VARIABLE headless
                  ERROR_VARIABLE headless_errors RESULT_VARIABLE headless_status)
  execute_process(COMMAND ${EMULATOR} ${REAL} --left-out INPUT_FILE ${input} OUTPUT_VARIABLE ignored)
  string(STRIP "${ignored}" ignored)
  string(REGEX REPLACE "[\r\n]+" ";" ignored "${ignored}")
  execute_process(COMMAND ${EMULATOR} ${REAL} INPUT_FILE ${input} OUTPUT_VARIABLE real
                  ERROR_VARIABLE real_errors RESULT_VARIABLE real_status TIMEOUT 300)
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
  string(REPLACE "calculator-script" "PLAYER" headless_errors "${headless_errors}")
  string(REPLACE "real-window-script" "PLAYER" real_errors "${real_errors}")
  if(NOT headless STREQUAL real OR NOT headless_errors STREQUAL real_errors OR
     NOT headless_status STREQUAL real_status)
    math(EXPR disagreements "${disagreements} + 1")
    message(SEND_ERROR "the players disagree on ${input}:\n"
            "headless (status ${headless_status}):\n${headless}${headless_errors}\n"
            "real (status ${real_status}):\n${real}${real_errors}")
  endif()
endforeach()
message(STATUS "${count} stories replayed, ${disagreements} on which the players disagree")
