#include <windows.h>

#include <cerrno>
#include <cstring>

#include "plattform/fehlertext.h"
#include "plattform/utf16.h"

namespace zekomat {
namespace {

// "An operation is not supported on a directory." (winerror.h of the SDK;
// MinGW's lacks it).
constexpr DWORD kOrdnerNichtUnterstuetzt = 336;

// The Windows error that says what the errno value says; 0 where none does.
// The C library turns several errors into one value (ERROR_FILE_NOT_FOUND
// and ERROR_PATH_NOT_FOUND into ENOENT): the one a user meets first stands
// for them.
DWORD Windowsfehler(int fehlernummer) {
  switch (fehlernummer) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EISDIR: return kOrdnerNichtUnterstuetzt;
    case ENOTDIR: return ERROR_DIRECTORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EPIPE: return ERROR_BROKEN_PIPE;
    default: return 0;
  }
}

// The system's text for the error in the user's language, without the line
// end and the period behind it; empty where the system has none.
std::string Systemtext(DWORD fehler) {
  wchar_t text[512];
  DWORD laenge = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                fehler, 0, text, sizeof text / sizeof text[0], nullptr);
  while (laenge > 0 &&
         (text[laenge - 1] == L'\n' || text[laenge - 1] == L'\r' || text[laenge - 1] == L' '))
    --laenge;
  if (laenge > 0 && text[laenge - 1] == L'.') --laenge;
  return Utf8(std::wstring_view(text, laenge));
}

}  // namespace

std::string Fehlertext(int fehlernummer) {
  const DWORD fehler = Windowsfehler(fehlernummer);
  std::string text = fehler != 0 ? Systemtext(fehler) : std::string();
  return text.empty() ? std::strerror(fehlernummer) : text;
}

}  // namespace zekomat
