# The Windows cross build's toolchain (preset "windows"): MinGW-w64 (mingw-w64-x86_64.cmake)
# with the static Qt for Windows that scripts/windows-qt.sh builds and caches in
# ${XDG_CACHE_HOME:-~/.cache}/wage-tax-calculator/, found through the fixed link qt-win64 there.
if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(wage_tax_qt_link "$ENV{XDG_CACHE_HOME}/wage-tax-calculator/qt-win64")
else()
  set(wage_tax_qt_link "$ENV{HOME}/.cache/wage-tax-calculator/qt-win64")
endif()
get_filename_component(WAGE_TAX_WINDOWS_QT "${wage_tax_qt_link}" REALPATH)
if(NOT EXISTS "${WAGE_TAX_WINDOWS_QT}/.complete")
  message(FATAL_ERROR "No Qt for Windows at ${wage_tax_qt_link}: run scripts/windows-qt.sh "
                      "once, which builds and caches it (about 5 minutes on 15 cores, 20 on 2)")
endif()
set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake")
include("${WAGE_TAX_WINDOWS_QT}/lib/cmake/Qt6/qt.toolchain.cmake")
