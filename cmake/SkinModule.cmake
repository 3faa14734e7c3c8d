# add_skin_module(<target> RC <script> OUTPUT <graph.dll> [DEPENDS <files>...])
# Compiles a resource script into a resource-only 32-bit module, as a skin's picture
# module is: windres, then ld with no entry point. File names in the script are found
# from the script's own folder.
find_program(SKIN_WINDRES NAMES i686-w64-mingw32-windres)
find_program(SKIN_LD NAMES i686-w64-mingw32-ld)

function(add_skin_module target)
  cmake_parse_arguments(S "" "RC;OUTPUT" "DEPENDS" ${ARGN})
  if(NOT SKIN_WINDRES OR NOT SKIN_LD)
    message(WARNING "no i686 windres/ld: ${S_OUTPUT} is not built")
    return()
  endif()
  get_filename_component(out_dir ${S_OUTPUT} DIRECTORY)
  get_filename_component(rc_dir ${S_RC} DIRECTORY)
  add_custom_command(OUTPUT ${S_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${SKIN_WINDRES} -c 65001 -I ${rc_dir} ${S_RC} -O coff -o ${S_OUTPUT}.o
    COMMAND ${SKIN_LD} --dll -e 0 -s -o ${S_OUTPUT} ${S_OUTPUT}.o
    COMMAND ${CMAKE_COMMAND} -E remove ${S_OUTPUT}.o
    DEPENDS ${S_RC} ${S_DEPENDS}
    WORKING_DIRECTORY ${rc_dir}
    COMMENT "Linking the picture module ${S_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${S_OUTPUT})
endfunction()
