// What zekomat-cli's text looks like on a console of Windows: written with
// SchreibeText into a screen buffer of the console and read back from its
// cells, it is the program's text, whatever the console's code page, which
// stays as it was. Needs a console: under Wine the test runs in a
// pseudo-terminal (see CMakeLists.txt), where Wine gives the program one.
#include "plattform/konsole.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace zekomat {
namespace {

constexpr SHORT kBreite = 100;
constexpr SHORT kHoehe = 200;

// A screen buffer of the process's console, kBreite x kHoehe cells, and a
// stream onto it as stdout or stderr would be.
class Bildschirm : public testing::Test {
 protected:
  void SetUp() override {
    puffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(puffer_, INVALID_HANDLE_VALUE) << "no console: run the test in a terminal";
    ASSERT_TRUE(SetConsoleScreenBufferSize(puffer_, {kBreite, kHoehe}));
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(puffer_), _O_WRONLY | _O_TEXT);
    ASSERT_GE(fd, 0);
    strom_ = _fdopen(fd, "w");
    ASSERT_NE(strom_, nullptr);
  }
  void TearDown() override {
    if (strom_ != nullptr) std::fclose(strom_);  // closes the screen buffer too
  }

  // The characters of the buffer's cells from its start.
  std::wstring Zellen(DWORD anzahl) const {
    std::wstring zellen(anzahl, L'\0');
    DWORD gelesen = 0;
    ReadConsoleOutputCharacterW(puffer_, zellen.data(), anzahl, {0, 0}, &gelesen);
    zellen.resize(gelesen);
    return zellen;
  }

  HANDLE puffer_ = INVALID_HANDLE_VALUE;
  std::FILE* strom_ = nullptr;
};

// In the code page of a German cmd.exe (850) the UTF-8 bytes would show as
// "LÃ¤nge"; the cells hold the characters. A byte that is no UTF-8 shows as
// U+FFFD.
TEST_F(Bildschirm, ShowsTheUtf8TextAsItsCharacters) {
  const UINT codeseite = GetConsoleOutputCP();
  ASSERT_TRUE(SetConsoleOutputCP(850));
  ASSERT_TRUE(IstTerminal(strom_));
  // What the C library still holds of the stream comes first.
  std::fputs("GK-", strom_);
  EXPECT_TRUE(SchreibeText(strom_,
                           "Datei \xE2\x80\x9EGr\xC3\xB6\xC3\x9F"
                           "e\xE2\x80\x9C: L\xC3\xA4nge "
                           "f\xC3\xBCr \xF0\x9F\x98\x80 \xFF!"));
  const std::wstring soll =
      L"GK-Datei \u201EGr\u00F6\u00DFe\u201C: L\u00E4nge f\u00FCr \U0001F600 \uFFFD!";
  EXPECT_EQ(Zellen(static_cast<DWORD>(soll.size())), soll);
  EXPECT_EQ(GetConsoleOutputCP(), 850u);
  SetConsoleOutputCP(codeseite);
}

// WriteConsoleW takes the text in pieces: a text longer than one arrives
// whole, also with a character beyond U+FFFF (two UTF-16 units) where the
// first piece ends.
TEST_F(Bildschirm, WritesALongTextWhole) {
  std::string text(8191, 'a');
  text += "\xF0\x9F\x98\x80" + std::string(100, 'b');
  EXPECT_TRUE(SchreibeText(strom_, text));
  const std::wstring soll = std::wstring(8191, L'a') + L"\U0001F600" + std::wstring(100, L'b');
  EXPECT_EQ(Zellen(static_cast<DWORD>(soll.size())), soll);
}

// NUL is a character device, which the C library takes for a terminal, but
// no console: there the bytes go to the device.
TEST(IstTerminal, OnlyAConsoleIsOne) {
  std::FILE* nul = std::fopen("NUL", "w");
  ASSERT_NE(nul, nullptr);
  EXPECT_FALSE(IstTerminal(nul));
  EXPECT_TRUE(SchreibeText(nul, "L\xC3\xA4nge"));
  std::fclose(nul);
}

// While zekomat-cli runs, the console on stderr takes escape sequences; then
// its mode is what it was, and its code page never changes.
TEST(Fortschrittskonsole, SetsTheModeBackAndLeavesTheCodePage) {
  const HANDLE fehler = GetStdHandle(STD_ERROR_HANDLE);
  DWORD vorher = 0;
  ASSERT_TRUE(GetConsoleMode(fehler, &vorher)) << "stderr is no console";
  ASSERT_TRUE(SetConsoleMode(fehler, vorher & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING));
  const UINT codeseite = GetConsoleOutputCP();
  {
    const Fortschrittskonsole konsole;
    DWORD waehrend = 0;
    ASSERT_TRUE(GetConsoleMode(fehler, &waehrend));
    EXPECT_NE(waehrend & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
  }
  DWORD nachher = 0;
  ASSERT_TRUE(GetConsoleMode(fehler, &nachher));
  EXPECT_EQ(nachher, vorher & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  EXPECT_EQ(GetConsoleOutputCP(), codeseite);
  SetConsoleMode(fehler, vorher);
}

}  // namespace
}  // namespace zekomat
