# Leaves the ignored keys out of the expected lines of JSON, as the runner leaves them out of
# what it prints: a key with its value (a number, a string, null, or an object or list of
# those) and the comma before it.
function(drop_ignored variable)
  set(text "${${variable}}")
  foreach(key IN LISTS ignored)
    string(REGEX REPLACE ",\"${key}\":(\\{[^{}]*\\}|\\[[^]]*\\]|\"([^\"\\\\]|\\\\.)*\"|[^,}]*)"
           "" text "${text}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
