# Writes a C++ source holding the bytes of INPUT as tovina::EmbeddedConfig::text().
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -P EmbedFile.cmake
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time. Do not edit.\n"
"#include \"game/model/EmbeddedConfig.h\"\n\n"
"namespace tovina {\n\n"
"namespace {\n"
"const unsigned char kData[] = {\n${_bytes}0x00};\n"
"}  // namespace\n\n"
"std::string_view EmbeddedConfig::text() { return std::string_view(reinterpret_cast<const char*>(kData), ${_size}); }\n\n"
"}  // namespace tovina\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
