# The WebAssembly build (preset web): rules/, window/, the scenario players' support and the
# tests of those layers, compiled by emscripten; the programs run under Node.js, which CTest
# takes as the emulator that emscripten's toolchain file names. The Qt program is not built.

# emscripten leaves C++ exceptions off unless asked; the scenario language reports a
# malformed story with one, and GoogleTest checks code that throws.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The tests run on one thread: no pthreads, which WebAssembly has only with shared memory.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)

# emscripten's optimiser is a Node.js program that needs the Debian package node-acorn; a
# Node.js not built by Debian does not look for Debian's modules on its own.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# How a test program or calculator-script is linked to run under Node.js as a command-line
# program: standard input, output and error are the process's own byte for byte (no text
# decoding in between), the exit status is main's, memory grows as a million-character paste
# needs, the module is compiled from the file beside the script at once (an asynchronous
# start would fetch() it, which a newer Node.js offers but cannot do for a file path), and
# the environment variables are the process's own (cmake/node_environment.js). The folders of
# such programs add these with add_link_options; the page's module, for the browser, is
# linked its own way.
# The script is copied under a name of its contents, so that a change to it changes the link
# line and every program is linked again.
file(SHA1 ${CMAKE_CURRENT_LIST_DIR}/node_environment.js node_environment_hash)
string(SUBSTRING ${node_environment_hash} 0 12 node_environment_hash)
set(node_environment ${PROJECT_BINARY_DIR}/node_environment-${node_environment_hash}.js)
configure_file(${CMAKE_CURRENT_LIST_DIR}/node_environment.js ${node_environment} COPYONLY)
set(WAGE_TAX_NODE_LINK_OPTIONS
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    -sWASM_ASYNC_COMPILATION=0 "SHELL:--pre-js ${node_environment}")
