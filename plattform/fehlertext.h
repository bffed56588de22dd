// Why a call of the system failed, in the words of the system: the text of
// an errno value in the user's language, as UTF-8. fehlertext.cpp holds the
// C library's texts, fehlertext_windows.cpp those of Windows.
#pragma once

#include <string>

namespace zekomat {

// The text for the errno value, as a message shows it in brackets behind a
// file's name: on POSIX the C library's (in the language of LC_MESSAGES); on
// Windows that of the Windows error that says the same, in the user's
// language, without its final period, and the C library's where Windows has
// none.
std::string Fehlertext(int fehlernummer);

}  // namespace zekomat
