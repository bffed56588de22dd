/*
 * Converts text between UTF-8 and UTF-16 with two calls of Windows' converter each way: the first
 * gets no buffer and returns the length, the second fills a string of that length.
 */
#include <windows.h>

#include "plattform/utf16.h"

namespace zekomat {

std::wstring Utf16(std::string_view utf8, bool streng) {
  if (utf8.empty()) return {};
  const DWORD art = streng ? MB_ERR_INVALID_CHARS : 0;
  const int laenge =
      MultiByteToWideChar(CP_UTF8, art, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // With MB_ERR_INVALID_CHARS the measuring call already returns 0 for bytes that are no UTF-8, so
  // strict conversion ends here.
  if (laenge <= 0) return {};
  std::wstring breit(static_cast<std::size_t>(laenge), L'\0');
  MultiByteToWideChar(CP_UTF8, art, utf8.data(), static_cast<int>(utf8.size()), breit.data(),
                      laenge);
  return breit;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int laenge = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (laenge <= 0) return {};
  std::string utf8(static_cast<std::size_t>(laenge), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), laenge,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace zekomat
