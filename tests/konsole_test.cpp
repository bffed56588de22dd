// What zekomat-cli writes where its output is no console (a file, a pipe):
// the program's UTF-8 bytes as they are, on every system; and on Windows
// the reasons of failed file operations in the system's own words. What
// reaches a console of Windows: tests/windows/konsole_test.cpp.
#include "plattform/konsole.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dateitext.h"
#include "meldung/fehlergrund.h"
#include "testhilfe.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zekomat {
namespace {

TEST(SchreibeText, PutsTheBytesIntoAFileAsTheyAre) {
  const test::TempOrdner ordner;
  std::FILE* datei = std::fopen((ordner / "text").c_str(), "wb");
  ASSERT_NE(datei, nullptr);
  EXPECT_FALSE(IstTerminal(datei));
  // Umlauts, a character beyond U+FFFF and a byte that is no UTF-8.
  const std::string text = "L\xC3\xA4nge f\xC3\xBCr \xF0\x9F\x98\x80 \xFF.";
  EXPECT_TRUE(SchreibeText(datei, text));
  EXPECT_TRUE(SchreibeText(datei, ""));
  ASSERT_EQ(std::fclose(datei), 0);
  EXPECT_EQ(test::LiesDatei(ordner.pfad() / "text"), text);
}

#if defined(_WIN32)
// The system's text for the error in the user's language, as FormatMessageW
// gives it, in UTF-8; empty where it has none.
std::string Systemtext(DWORD fehler) {
  wchar_t breit[512];
  const DWORD laenge = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, fehler, 0, breit, 512, nullptr);
  char utf8[2048];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, breit, static_cast<int>(laenge), utf8,
                                        sizeof utf8, nullptr, nullptr);
  return std::string(utf8, static_cast<std::size_t>(bytes > 0 ? bytes : 0));
}

// Each errno value a file operation gives, and the Windows error whose text
// a message shows for it: the system's sentence without its period and line
// end ("Zugriff verweigert.\r\n" under Wine in German, "Zugriff verweigert"
// in the brackets), so that it reads like the C library's reasons on Linux.
TEST(Fehlergrund, IsWindowsOwnTextForTheErrorOfTheErrno) {
  const struct {
    int fehlernummer;
    DWORD windows;
  } faelle[] = {{ENOENT, ERROR_FILE_NOT_FOUND},      {EACCES, ERROR_ACCESS_DENIED},
                {ENOSPC, ERROR_DISK_FULL},           {EEXIST, ERROR_FILE_EXISTS},
                {ENOTDIR, ERROR_DIRECTORY},          {EROFS, ERROR_WRITE_PROTECT},
                {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
                {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},   {EPIPE, ERROR_BROKEN_PIPE}};
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.fehlernummer);
    const std::string system = Systemtext(fall.windows);
    ASSERT_GE(system.size(), 4u);
    ASSERT_EQ(system.substr(system.size() - 3), ".\r\n");
    EXPECT_EQ(Fehlergrund(fall.fehlernummer), system.substr(0, system.size() - 3));
  }
}

// Where no Windows error says the same, or the system has no text for it
// (Wine has none for "not supported on a directory"), the C library's.
TEST(Fehlergrund, IsTheCLibrarysTextWhereWindowsHasNone) {
  EXPECT_EQ(Fehlergrund(EDOM), std::strerror(EDOM));
  EXPECT_EQ(Fehlergrund(EIO), std::strerror(EIO));
  if (Systemtext(336).empty()) {
    EXPECT_EQ(Fehlergrund(EISDIR), std::strerror(EISDIR));
  }
}
#endif

}  // namespace
}  // namespace zekomat
