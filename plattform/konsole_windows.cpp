// The console on Windows.
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "plattform/konsole.h"
#include "plattform/utf16.h"

namespace zekomat {
namespace {

// The console the stream writes to; null for a file, a pipe or a device
// (NUL is a character device too, but no console), and for a stream of a
// program without a console (the dialog's stderr has no descriptor).
HANDLE Konsole(std::FILE* strom) {
  const int deskriptor = _fileno(strom);
  if (deskriptor < 0) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(deskriptor));
  DWORD modus = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &modus) ? handle : nullptr;
}

// The console of Windows 7 takes at most 64 KiB in one WriteConsoleW: the
// text goes in pieces of 8192 characters (16 KiB).
constexpr std::size_t kHoechstensZeichen = 8192;

bool SchreibeBreit(HANDLE konsole, std::wstring_view text) {
  while (!text.empty()) {
    std::size_t stueck = std::min(text.size(), kHoechstensZeichen);
    // A character beyond U+FFFF, two UTF-16 units, stays in one piece.
    if (stueck < text.size() && IS_HIGH_SURROGATE(text[stueck - 1])) --stueck;
    DWORD geschrieben = 0;
    if (!WriteConsoleW(konsole, text.data(), static_cast<DWORD>(stueck), &geschrieben, nullptr) ||
        geschrieben == 0)
      return false;
    text.remove_prefix(geschrieben);
  }
  return true;
}

}  // namespace

bool IstTerminal(std::FILE* strom) { return Konsole(strom) != nullptr; }

bool SchreibeText(std::FILE* strom, std::string_view text) {
  const HANDLE konsole = Konsole(strom);
  if (konsole == nullptr) return std::fwrite(text.data(), 1, text.size(), strom) == text.size();
  // What the C library holds of the stream comes first.
  return std::fflush(strom) == 0 && SchreibeBreit(konsole, Utf16(text, false));
}

Fortschrittskonsole::Fortschrittskonsole() {
  const HANDLE fehler = Konsole(stderr);
  DWORD modus = 0;
  if (fehler == nullptr || !GetConsoleMode(fehler, &modus) ||
      !SetConsoleMode(fehler, modus | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return;
  konsole_ = fehler;
  modus_ = modus;
}

Fortschrittskonsole::~Fortschrittskonsole() {
  if (konsole_ != nullptr) SetConsoleMode(konsole_, modus_);
}

}  // namespace zekomat
