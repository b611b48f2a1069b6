# The two ways in which Wine itself, not the program it runs, very rarely (about once in a few
# thousand runs, under load) ends a run; a run that ended so is played once more, and no other.
#
# - It ends at once with status 1 before the program has run at all, printing nothing: Wine
#   found the address of the memory that Windows shares with every program taken, and says that
#   it failed to map it (scripts/wine-env.sh lets that one error through).
# - It ends with status 127 after the program has run and printed all it had to, as the Linux
#   loader's check of the process ending fails: "Inconsistency detected by ld.so: dl-fini.c: 87:
#   _dl_fini: Assertion ... failed!", the last line of its errors.
#
# Sets RESULT to the case's words, or to "" where the run did not end so (or ran without Wine).
function(wine_own_failure result status out err)
  set(case "")
  if(EMULATOR AND status EQUAL 1 AND out STREQUAL "" AND
     err MATCHES "^err:virtual:[^\n]* failed to map the shared user data: [0-9a-f]+\n$")
    set(case "Wine could not map the shared user data as it started")
  elseif(EMULATOR AND status EQUAL 127 AND
         err MATCHES "Inconsistency detected by ld\\.so: dl-fini\\.c: [0-9]+: _dl_fini: Assertion [^\n]* failed!\n$")
    set(case "the loader's check failed as Wine's process ended")
  endif()
  set(${result} "${case}" PARENT_SCOPE)
endfunction()
