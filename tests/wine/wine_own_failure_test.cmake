# A story and the replay under Wine, where Wine itself ended the run the first time the player
# was started each way (tests/wine/wine_own_failure.sh stands in for the emulator, failing as
# KIND says; the story's test starts the player first to ask which keys it leaves out, then to
# play): each plays it once more and passes. EMULATOR is the real emulator, RUNNER
# calculator-script, SCENARIOS the stories' folder, WORK a scratch folder.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(COPY ${SCENARIOS}/typical_use.scenario DESTINATION ${WORK}/corpus)
set(failing bash ${CMAKE_CURRENT_LIST_DIR}/wine_own_failure.sh ${KIND} ${WORK}/story-mark ${EMULATOR})
execute_process(COMMAND ${CMAKE_COMMAND} -DRUNNER=${RUNNER}
                        -DSCENARIO=${SCENARIOS}/typical_use.scenario "-DEMULATOR=${failing}"
                        -P ${SCENARIOS}/run_scenario.cmake
                OUTPUT_VARIABLE story ERROR_VARIABLE story_errors RESULT_VARIABLE story_status)
string(REPLACE ${WORK}/story-mark ${WORK}/replay-mark failing "${failing}")
execute_process(COMMAND ${CMAKE_COMMAND} -DHEADLESS=${RUNNER} -DREAL=${RUNNER}
                        -DCORPUS=${WORK}/corpus "-DEMULATOR=${failing}"
                        -P ${SCENARIOS}/replay_corpus.cmake
                OUTPUT_VARIABLE replay ERROR_VARIABLE replay_errors RESULT_VARIABLE replay_status)
foreach(run story replay)
  if(NOT ${run}_status EQUAL 0 OR NOT "${${run}}${${run}_errors}" MATCHES "played once more")
    message(FATAL_ERROR "the ${run} did not play the program once more after Wine's own "
                        "failure (${KIND}; status ${${run}_status}):\n${${run}}${${run}_errors}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
