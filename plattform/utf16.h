// UTF-8, the program's text, and UTF-16, the text of Windows' wide calls:
// the one conversion between them for paths, the console and the system's
// messages.
#pragma once

#include <string>
#include <string_view>

namespace zekomat {

// The wide text of UTF-8 text. With `streng`, empty for a text that is no
// UTF-8 (such bytes name no file); without, each byte that is no UTF-8
// becomes U+FFFD, so that a console still shows the rest.
std::wstring Utf16(std::string_view utf8, bool streng);
// The UTF-8 text of wide text.
std::string Utf8(std::wstring_view utf16);

}  // namespace zekomat
