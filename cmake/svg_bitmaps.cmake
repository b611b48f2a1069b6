# Every bitmap of the calculator's pictures is drawn from its SVG source at build time, by
# this one function, for the program's embedded logo and icon and for the icons installed for
# the desktop alike; no PNG is kept in the source tree.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# draw_svg_bitmap(<svg> <png> <width> <height>): a rule that draws <svg> at <width> × <height>
# pixels into <png> (a path in the build tree) whenever the SVG changes. The caller lists <png>
# among the sources or dependencies of a target in the same folder.
function(draw_svg_bitmap svg png width height)
  get_filename_component(folder ${png} DIRECTORY)
  get_filename_component(name ${png} NAME)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} -w ${width} -h ${height} ${svg} -o ${png}
    DEPENDS ${svg}
    COMMENT "Drawing ${name} (${width} × ${height}) from its SVG"
    VERBATIM)
endfunction()

# windows_icon(<ico> <png>...): a rule that puts the bitmaps together into one Windows icon
# file, for the Windows program's resources.
function(windows_icon ico)
  find_program(ICOTOOL icotool REQUIRED)
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${ICOTOOL} --create -o ${ico} ${ARGN}
    DEPENDS ${ARGN}
    COMMENT "Putting the Windows icon together"
    VERBATIM)
endfunction()
