# fast_float (reading numbers) and fmt (writing them), both header-only, from Debian's
# libfast-float-dev and libfmt-dev: targets fast_float_headers and fmt_headers. A cross
# compiler (MinGW-w64, emscripten) does not search the build machine's /usr/include, and must
# not, since its C library headers are the build machine's own; there only the headers of
# these two libraries are copied into the build folder and searched.
function(wage_tax_header_only_library target header)
  find_path(${target}_INCLUDE_DIR ${header} HINTS /usr/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${target}_INCLUDE_DIR)
    message(FATAL_ERROR "${header} not found: install the Debian package that has it")
  endif()
  set(dir ${${target}_INCLUDE_DIR})
  if(CMAKE_CROSSCOMPILING)
    string(REGEX REPLACE "/.*" "" folder "${header}")
    set(copied ${PROJECT_BINARY_DIR}/header-only-libraries)
    file(COPY ${${target}_INCLUDE_DIR}/${folder} DESTINATION ${copied})
    set(dir ${copied})
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()

wage_tax_header_only_library(fast_float_headers fast_float/fast_float.h)
wage_tax_header_only_library(fmt_headers fmt/compile.h)
# fmt's own formatting code compiled into each user, so that nothing is linked from libfmt.
target_compile_definitions(fmt_headers INTERFACE FMT_HEADER_ONLY)
