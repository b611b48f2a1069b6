# A story whose expected output is wrong in two keys of its second state must fail, naming the
# line of the story's print that wrote that state, both keys (one inside "values") and both
# values of each; and one whose expected output lacks that state must name its line too.
# Played with RUNNER on a copy of typical_use in a folder of its own under WORK.
cmake_minimum_required(VERSION 3.25)
set(story ${CMAKE_CURRENT_LIST_DIR}/typical_use.scenario)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${story} DESTINATION ${WORK})
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/typical_use.expected states ENCODING UTF-8)
list(GET states 0 first)
list(GET states 1 second)

# check(EXPECTED_TEXT WANTED...): plays the copy against EXPECTED_TEXT; it must fail with every
# one of the WANTED texts in what it prints.
function(check expected_text)
  file(WRITE ${WORK}/typical_use.expected "${expected_text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRUNNER=${RUNNER} -DSCENARIO=${WORK}/typical_use.scenario
                          -P ${CMAKE_CURRENT_LIST_DIR}/run_scenario.cmake
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(FATAL_ERROR "a wrong expected output passed")
  endif()
  foreach(wanted IN LISTS ARGN)
    string(FIND "${output}" "${wanted}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the failure does not say \"${wanted}\":\n${output}")
    endif()
  endforeach()
  message(STATUS "failed as it should:\n${output}")
endfunction()

string(REPLACE "\"Text3\":\"34920\"" "\"Text3\":\"34921\"" wrong "${second}")
string(REPLACE "\"t\":1080," "\"t\":1081," wrong "${wrong}")
check("${first}\n${wrong}\n"
      "typical_use.scenario:8:" "Text3: expected \"34921\", got \"34920\""
      "values.t: expected 1081, got 1080")
check("${first}\n" "typical_use.scenario:8:" "ends before it")
