# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The posix thread model is the one
# with std::thread and std::mutex, which Qt and the C++ library need; the win32 one lacks them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kMingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kMingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kMingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${kMingwTriple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${kMingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
