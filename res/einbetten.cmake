# Writes a C++ source that holds a binary file as a byte array.
#   cmake -DEINGABE=file.png -DAUSGABE=out.cpp -P einbetten.cmake
file(READ "${EINGABE}" inhalt HEX)
string(LENGTH "${inhalt}" hexlaenge)
math(EXPR groesse "${hexlaenge} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${inhalt}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${AUSGABE}"
  "// Generated from ${EINGABE}.\n"
  "#include \"res/ressourcen.h\"\n"
  "namespace zekomat::res {\n"
  "const unsigned char kSymbolPng[] = {\n${bytes}\n};\n"
  "const std::size_t kSymbolPngGroesse = ${groesse};\n"
  "}  // namespace zekomat::res\n")
