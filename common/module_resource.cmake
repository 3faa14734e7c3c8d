# embed_module_resource(<library> TYPE <type> NAME <name> FILE <file>)
# Native builds have no resource section. This makes <library>, whose one source is
# generated from <file> at build time and registers the file's bytes as resource
# <type>/<name> with common/module_resource.h before main runs. Link it with
# "$<LINK_LIBRARY:WHOLE_ARCHIVE,<library>>" so that the registration is kept.
# The Windows build takes the same file through its .rc script instead.
#
# Run with -P (INPUT, OUTPUT, TYPE, NAME set) it writes the generated source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  file(WRITE "${OUTPUT}.new"
"// Generated from ${INPUT} at build time; do not edit.
#include \"common/module_resource.h\"

namespace {

const unsigned char kBytes[${size} + 1] = {
    ${bytes}0};

struct Registration {
  Registration() { common::RegisterModuleResource(L\"${TYPE}\", L\"${NAME}\", {kBytes, ${size}}); }
} registration;

}  // namespace
")
  file(RENAME "${OUTPUT}.new" "${OUTPUT}")
  return()
endif()

function(embed_module_resource library)
  cmake_parse_arguments(R "" "TYPE;NAME;FILE" "" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${library}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${R_FILE} -DOUTPUT=${source} -DTYPE=${R_TYPE} -DNAME=${R_NAME}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${R_FILE} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    VERBATIM)
  add_library(${library} STATIC ${source})
  target_link_libraries(${library} PRIVATE common)
endfunction()
