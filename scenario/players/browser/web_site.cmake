# This build's site for the browser player: the same sources built to WebAssembly with
# emscripten, with this build's message box title and download address. Where the web
# preset's build folder of these sources (WAGE_TAX_WEB_BUILD, build-web/ in the presets) is
# configured for the same title and address, this build plays on its site and brings it up to
# date, so that the page is built once for all the builds of a checkout; otherwise it builds
# one of its own as the web preset builds it but only the page (no tests, no Qt), into web/ of
# this build folder. Either way it is a step of this build that runs every time (the web
# build's own build tool finds what changed, and does nothing when nothing did), so that the
# page is never older than its sources when browser-script plays on it.
#
# Sets `site` (the site's folder), `site_target` (the step, for the targets that need the site
# up to date) and `web_build_dir`; or, with a warning that says why, leaves `site` empty.
set(site "")
set(site_target "")

set(WAGE_TAX_WEB_BUILD "" CACHE PATH
    "A web build of these sources whose site this build plays on and keeps up to date")
if(WAGE_TAX_WEB_BUILD AND EXISTS ${WAGE_TAX_WEB_BUILD}/CMakeCache.txt)
  # Configured again when that folder is, or goes: it may no longer be this source's page.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${WAGE_TAX_WEB_BUILD}/CMakeCache.txt)
  load_cache(${WAGE_TAX_WEB_BUILD} READ_WITH_PREFIX web_ CMAKE_HOME_DIRECTORY CMAKE_TOOLCHAIN_FILE
             CMAKE_BUILD_TYPE ApplicationTitle DownloadAddress)
  file(REAL_PATH "${web_CMAKE_HOME_DIRECTORY}" web_source)
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" own_source)
  get_filename_component(web_toolchain "${web_CMAKE_TOOLCHAIN_FILE}" NAME)
  if(web_source STREQUAL own_source AND web_toolchain STREQUAL "Emscripten.cmake"
     AND web_CMAKE_BUILD_TYPE STREQUAL "Release" AND web_ApplicationTitle STREQUAL ApplicationTitle
     AND web_DownloadAddress STREQUAL DownloadAddress)
    set(web_build_dir ${WAGE_TAX_WEB_BUILD})
    add_custom_target(web-site ALL
      COMMAND ${CMAKE_COMMAND} --build ${web_build_dir} --target site
      COMMENT "Bringing the site of ${web_build_dir} up to date"
      VERBATIM)
    set(site ${web_build_dir}/site)
    set(site_target web-site)
    message(STATUS "The browser player plays on the site of ${web_build_dir}, kept up to date")
    return()
  endif()
  message(STATUS "The browser player plays on a site of this build's own: ${WAGE_TAX_WEB_BUILD} "
                 "is not a web build of these sources with this title and address")
endif()

find_program(WAGE_TAX_EMCC emcc)
if(NOT WAGE_TAX_EMCC)
  message(WARNING "No browser runs of the scenarios: the page is built with emscripten, and "
                  "no emcc was found (install the package emscripten)")
  return()
endif()
get_filename_component(emcc_folder ${WAGE_TAX_EMCC} REALPATH)
get_filename_component(emcc_folder ${emcc_folder} DIRECTORY)
find_file(WAGE_TAX_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS ${emcc_folder}/cmake/Modules/Platform /usr/share/emscripten/cmake/Modules/Platform
          NO_DEFAULT_PATH)
if(NOT WAGE_TAX_EMSCRIPTEN_TOOLCHAIN)
  message(WARNING "No browser runs of the scenarios: emscripten's toolchain file "
                  "(cmake/Modules/Platform/Emscripten.cmake) is not beside ${WAGE_TAX_EMCC}")
  return()
endif()

# The page's faces are cut down by Python's fontTools and written as WOFF2 with brotli: the
# same Python that the web build picks (web/site.cmake).
find_program(WAGE_TAX_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT WAGE_TAX_FONT_PYTHON)
  find_program(WAGE_TAX_FONT_PYTHON python3)
endif()
if(WAGE_TAX_FONT_PYTHON)
  execute_process(COMMAND ${WAGE_TAX_FONT_PYTHON} -c "import fontTools.subset, brotli"
                  RESULT_VARIABLE font_tools_missing OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT WAGE_TAX_FONT_PYTHON OR font_tools_missing)
  message(WARNING "No browser runs of the scenarios: the page's faces need python3 with "
                  "fontTools and brotli (the packages python3-fonttools and python3-brotli)")
  return()
endif()

include(ExternalProject)
set(web_build_dir ${CMAKE_BINARY_DIR}/web)
ExternalProject_Add(web-site
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${web_build_dir}
  PREFIX ${CMAKE_CURRENT_BINARY_DIR}/web-site
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${WAGE_TAX_EMSCRIPTEN_TOOLCHAIN}
  CMAKE_CACHE_ARGS
    -DCMAKE_BUILD_TYPE:STRING=Release
    -DBUILD_TESTING:BOOL=OFF
    -DWAGE_TAX_BUILD_APP:BOOL=OFF
    -DWAGE_TAX_FONT_PYTHON:FILEPATH=${WAGE_TAX_FONT_PYTHON}
    "-DApplicationTitle:STRING=${ApplicationTitle}"
    "-DDownloadAddress:STRING=${DownloadAddress}"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${web_build_dir}/site/index.html)
set(site ${web_build_dir}/site)
set(site_target web-site)
