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
# The page's script, one module for each widget the page plays; calculator.js glues them to
# the module.
set(page_scripts ${page}/calculator.js ${page}/keys.js ${page}/frame.js ${page}/text_field.js
                 ${page}/popup.js ${page}/combo_box.js ${page}/menu_bar.js ${page}/context_menu.js
                 ${page}/message_box.js ${page}/words.js ${page}/screen_reader.js ${page}/offline.js)
set(page_files ${page}/calculator.css ${page_scripts}
               ${page}/manifest.webmanifest ${PROJECT_SOURCE_DIR}/assets/logo.svg
               ${PROJECT_SOURCE_DIR}/assets/icon.svg)

# The window's faces, cut down to what the window and the page show and what a user types.
find_program(WAGE_TAX_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT WAGE_TAX_FONT_PYTHON)
  find_program(WAGE_TAX_FONT_PYTHON python3 REQUIRED)
endif()
set(shown_texts ${PROJECT_SOURCE_DIR}/window/form_layout.h
                ${CMAKE_BINARY_DIR}/window/generated/window/build_settings.h
                ${PROJECT_SOURCE_DIR}/rules/amount.h ${page}/index.html ${page_scripts})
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
# The page, with the tab's icon inside it.
add_custom_command(
  OUTPUT ${WAGE_TAX_SITE_DIR}/index.html
  COMMAND ${WAGE_TAX_FONT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/inline_icon.py ${page}/index.html
          ${PROJECT_SOURCE_DIR}/assets/icon.svg ${WAGE_TAX_SITE_DIR}/index.html
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/inline_icon.py ${page}/index.html
          ${PROJECT_SOURCE_DIR}/assets/icon.svg
  VERBATIM)
list(APPEND copied ${WAGE_TAX_SITE_DIR}/index.html)

add_custom_command(
  OUTPUT ${WAGE_TAX_SITE_DIR}/calculator-module.js ${WAGE_TAX_SITE_DIR}/calculator-module.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WAGE_TAX_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:calculator-module>
          $<TARGET_FILE_DIR:calculator-module>/calculator-module.wasm ${WAGE_TAX_SITE_DIR}
  DEPENDS calculator-module
  VERBATIM)

# The icons of the page installed as an app, drawn from the window's icon, with a palette.
set(app_icons "")
foreach(size IN ITEMS 192 512)
  set(drawn ${CMAKE_CURRENT_BINARY_DIR}/icons/icon-${size}.png)
  set(icon ${WAGE_TAX_SITE_DIR}/icons/icon-${size}.png)
  draw_svg_bitmap(${PROJECT_SOURCE_DIR}/assets/icon.svg ${drawn} ${size} ${size})
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${WAGE_TAX_FONT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/palette_png.py ${drawn} ${icon}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/palette_png.py ${drawn}
    VERBATIM)
  list(APPEND app_icons ${icon})
endforeach()

# Once every file is in place: the service worker, with the list of the files it keeps and
# their hashes, and a brotli and a gzip copy beside each file that compresses.
set(kept ${copied} ${app_icons} ${faces} ${WAGE_TAX_SITE_DIR}/calculator-module.js
         ${WAGE_TAX_SITE_DIR}/calculator-module.wasm)
set(kept_names "")
foreach(file IN LISTS kept)
  file(RELATIVE_PATH name ${WAGE_TAX_SITE_DIR} ${file})
  list(APPEND kept_names ${name})
endforeach()
set(sealed ${CMAKE_CURRENT_BINARY_DIR}/site-sealed.stamp)
add_custom_command(
  OUTPUT ${sealed}
  BYPRODUCTS ${WAGE_TAX_SITE_DIR}/service-worker.js
  COMMAND ${WAGE_TAX_FONT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/seal_site.py ${WAGE_TAX_SITE_DIR}
          ${page}/service-worker.js ${sealed} ${kept_names}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/seal_site.py ${page}/service-worker.js ${kept}
          ${WAGE_TAX_SITE_DIR}/fonts/ARPHICPL.TXT
  COMMENT "Writing the service worker and the compressed copies of the site's files"
  VERBATIM)

add_custom_target(site ALL
  DEPENDS ${sealed}
  COMMENT "The site in ${WAGE_TAX_SITE_DIR}")
