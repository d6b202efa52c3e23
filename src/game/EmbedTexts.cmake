# Writes a C++ source holding every DIR/*.clips file as tovina::EmbeddedClipTables::files(), in
# file-name order.
# Usage: cmake -DDIR=folder -DOUTPUT=file.cpp -P EmbedTexts.cmake
file(GLOB _files "${DIR}/*.clips")
list(SORT _files)
set(_arrays "")
set(_entries "")
set(_n 0)
foreach(_f ${_files})
  get_filename_component(_name "${_f}" NAME)
  file(READ "${_f}" _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _size "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
  string(APPEND _arrays "const unsigned char kText${_n}[] = {\n${_bytes}0x00};\n")
  string(APPEND _entries "        {\"${_name}\", std::string_view(reinterpret_cast<const char*>(kText${_n}), ${_size})},\n")
  math(EXPR _n "${_n} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${DIR}/*.clips at build time. Do not edit.\n"
"#include \"game/scenes/EmbeddedClipTables.h\"\n\n"
"namespace tovina {\n\n"
"namespace {\n"
"${_arrays}"
"}  // namespace\n\n"
"const std::vector<EmbeddedClipTables::File>& EmbeddedClipTables::files() {\n"
"    static const std::vector<File> kFiles = {\n${_entries}    };\n"
"    return kFiles;\n"
"}\n\n"
"}  // namespace tovina\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
