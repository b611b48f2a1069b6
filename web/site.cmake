# The module: the window's logic and the page's WindowPlatform, loaded by the page's script.
add_executable(calculator-module calculator_module.cpp web_platform.cpp)
target_link_libraries(calculator-module PRIVATE window)
target_compile_options(calculator-module PRIVATE -Os)
target_link_options(calculator-module PRIVATE
  --bind -Os -sMODULARIZE=1 -sEXPORT_NAME=createCalculatorModule -sENVIRONMENT=web
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 -sDYNAMIC_EXECUTION=0)

# The site: everything the page loads, from its own folder only.
set(WAGE_TAX_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(page ${CMAKE_CURRENT_SOURCE_DIR}/page)
set(page_files ${page}/index.html ${page}/calculator.css ${page}/calculator.js
               ${PROJECT_SOURCE_DIR}/assets/logo.svg ${PROJECT_SOURCE_DIR}/assets/icon.svg)

# The window's faces, cut down to what the window and the page show and what a user types.
find_program(WAGE_TAX_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT WAGE_TAX_FONT_PYTHON)
  find_program(WAGE_TAX_FONT_PYTHON python3 REQUIRED)
endif()
set(shown_texts ${PROJECT_SOURCE_DIR}/window/form_layout.h
                ${CMAKE_BINARY_DIR}/window/generated/window/build_settings.h
                ${PROJECT_SOURCE_DIR}/rules/amount.h ${page}/index.html ${page}/calculator.js)
set(faces ${WAGE_TAX_SITE_DIR}/fonts/uming.woff2 ${WAGE_TAX_SITE_DIR}/fonts/ukai.woff2)
add_custom_command(
  OUTPUT ${faces} ${WAGE_TAX_SITE_DIR}/fonts/ARPHICPL.TXT
  COMMAND ${WAGE_TAX_FONT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/fonts/subset_faces.py
          ${WAGE_TAX_SITE_DIR}/fonts ${shown_texts}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fonts/subset_faces.py ${shown_texts}
  COMMENT "Cutting the window's faces down to its characters, as WOFF2"
  VERBATIM)

set(copied "")
foreach(file IN LISTS page_files)
  get_filename_component(name ${file} NAME)
  add_custom_command(
    OUTPUT ${WAGE_TAX_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${WAGE_TAX_SITE_DIR}/${name}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND copied ${WAGE_TAX_SITE_DIR}/${name})
endforeach()

add_custom_command(
  OUTPUT ${WAGE_TAX_SITE_DIR}/calculator-module.js ${WAGE_TAX_SITE_DIR}/calculator-module.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WAGE_TAX_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:calculator-module>
          $<TARGET_FILE_DIR:calculator-module>/calculator-module.wasm ${WAGE_TAX_SITE_DIR}
  DEPENDS calculator-module
  VERBATIM)

add_custom_target(site ALL
  DEPENDS ${copied} ${faces} ${WAGE_TAX_SITE_DIR}/calculator-module.js
          ${WAGE_TAX_SITE_DIR}/calculator-module.wasm
  COMMENT "The site in ${WAGE_TAX_SITE_DIR}")
