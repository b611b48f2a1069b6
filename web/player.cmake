# The browser player: browser-script plays the scenarios on the calculator's site (built by
# the web preset into build-web/site) in headless Chromium, through driver.mjs under node with
# puppeteer-core, installed here from the committed lock file.

# It drives the browser of the build machine, so a cross build (Windows) has none.
if(CMAKE_CROSSCOMPILING OR WIN32)
  return()
endif()

if(EXISTS ${PROJECT_SOURCE_DIR}/build-web/site/index.html)
  set(site_found ${PROJECT_SOURCE_DIR}/build-web/site)
else()
  set(site_found "")
endif()
set(WAGE_TAX_WEB_SITE "" CACHE PATH
    "The calculator's site that browser-script plays on (empty: build-web/site where it exists)")
set(site ${WAGE_TAX_WEB_SITE})
if(NOT site)
  set(site ${site_found})
endif()

find_program(WAGE_TAX_NODE node)
find_program(WAGE_TAX_NPM npm)
find_program(WAGE_TAX_CHROMIUM chromium PATHS /usr/bin)
if(NOT WAGE_TAX_NODE OR NOT WAGE_TAX_NPM OR NOT WAGE_TAX_CHROMIUM)
  message(STATUS "No browser player: it needs node, npm and chromium")
  return()
endif()

set(player ${CMAKE_CURRENT_BINARY_DIR}/player)
set(source ${CMAKE_CURRENT_SOURCE_DIR}/player)
add_custom_command(
  OUTPUT ${player}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy ${source}/package.json ${source}/package-lock.json ${player}
  COMMAND ${WAGE_TAX_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${player}
  DEPENDS ${source}/package.json ${source}/package-lock.json
  COMMENT "Installing the browser player's driver library from its lock file"
  VERBATIM)
# The scripts run beside the library they import; the page's benchmark too, in a build of
# the benchmarks.
set(scripts "")
set(script_sources ${source}/driver.mjs ${source}/page_test.mjs)
if(WAGE_TAX_BUILD_BENCH)
  list(APPEND script_sources ${PROJECT_SOURCE_DIR}/bench/page_bench.mjs)
endif()
foreach(script_source IN LISTS script_sources)
  get_filename_component(script ${script_source} NAME)
  add_custom_command(
    OUTPUT ${player}/${script}
    COMMAND ${CMAKE_COMMAND} -E copy ${script_source} ${player}/${script}
    DEPENDS ${script_source}
    VERBATIM)
  list(APPEND scripts ${player}/${script})
endforeach()
add_custom_target(browser-driver ALL DEPENDS ${player}/node_modules/.package-lock.json ${scripts})

add_executable(browser-script player/browser_script.cpp player/browser_user.cpp)
target_link_libraries(browser-script PRIVATE scenario)
target_compile_definitions(browser-script PRIVATE
  WAGE_TAX_NODE="${WAGE_TAX_NODE}" WAGE_TAX_DRIVER="${player}/driver.mjs"
  WAGE_TAX_SITE="${site}" WAGE_TAX_CHROMIUM="${WAGE_TAX_CHROMIUM}")
add_dependencies(browser-script browser-driver)

# Every scenario on the page as well, against the same expected output, where the site is.
if(NOT site)
  message(STATUS "No browser runs of the scenarios: build the site first (the web preset)")
  return()
endif()
file(GLOB scenarios CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/scenarios/*.scenario)
foreach(scenario IN LISTS scenarios)
  get_filename_component(name ${scenario} NAME_WE)
  add_test(NAME scenario-browser.${name}
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:browser-script> -DREAL=ON
                   -DSCENARIO=${scenario} "-DDOWNLOAD_ADDRESS=${DownloadAddress}"
                   -P ${PROJECT_SOURCE_DIR}/tests/scenarios/run_scenario.cmake)
  set_tests_properties(scenario-browser.${name} PROPERTIES LABELS "scenario;browser" TIMEOUT 300)
endforeach()

# The page itself: its messages when a file is missing, its names for assistive technology,
# its modal message box, and nothing loaded from elsewhere.
foreach(case IN ITEMS module-missing script-missing song-face-missing kai-face-missing
                      style-missing script-of-the-page-missing names modal clicks-keep-focus
                      shift-tab keyboard-menus context-menu own-folder-only)
  add_test(NAME web-page.${case}
           COMMAND ${WAGE_TAX_NODE} ${player}/page_test.mjs ${site} ${WAGE_TAX_CHROMIUM} ${case})
  set_tests_properties(web-page.${case} PROPERTIES LABELS browser TIMEOUT 120)
endforeach()
