// Whole files as the tests read and write them, for the test programs of
// the engine and of zekomat-cli alike.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace zekomat::test {

// A whole file. On Windows the engine writes its text files (BL file, trace
// log) with CR LF at the line ends, the platform's own: there they are read
// with LF alone, as the tests expect them everywhere.
inline std::string LiesDatei(const std::filesystem::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>()};
#if defined(_WIN32)
  std::size_t laenge = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') text[laenge++] = text[i];
  text.resize(laenge);
#endif
  return text;
}

inline void SchreibeDatei(const std::filesystem::path& pfad, const std::string& inhalt) {
  std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
  datei.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
  ASSERT_TRUE(datei.good()) << pfad;
}

}  // namespace zekomat::test
