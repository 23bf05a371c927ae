# Writes OUT: a C++ file that registers every file of FILES as a resource of the component's bundle.
set(body "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "const unsigned char kResource${index}[] = {${hex}};\n")
  string(APPEND entries "    {\"${name}\", {kResource${index}, sizeof kResource${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Generated from resources/*.svg; do not edit.
#include \"platform/foundation/Bundle.h\"

namespace {
${body}}

namespace DIZivadoVevadiro {
const platform::ResourceTable& moduleResources() {
  static const platform::ResourceTable table{
${entries}  };
  return table;
}
}  // namespace DIZivadoVevadiro
")
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
dz_write_if_changed(${OUT} "${text}")
