# Runs one fuzzer over its committed corpus and then for a bounded number of further inputs
# (RUNS in all) from a fixed seed. New inputs go to SCRATCH/found, a crash's input to
# SCRATCH/.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/found)
set(dictionary "")
if(EXISTS ${DICTIONARY})
  set(dictionary -dict=${DICTIONARY})
endif()
execute_process(COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -timeout=20 -print_final_stats=1
                        ${dictionary} -artifact_prefix=${SCRATCH}/ ${SCRATCH}/found ${CORPUS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fuzzer failed (${status}); its input is in ${SCRATCH}/")
endif()
