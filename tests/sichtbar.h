// Control characters shown as escapes, so that a "\n" in a message or a NUL
// or CR in a line can be seen in a failure. Without GoogleTest, so that the
// fuzz targets take it too.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zekomat {

inline std::string Sichtbar(std::string_view text) {
  std::string aus;
  for (const char c : text) {
    switch (c) {
      case '\n': aus += "\\n"; break;
      case '\r': aus += "\\r"; break;
      case '\t': aus += "\\t"; break;
      case '\0': aus += "\\0"; break;
      case '"': aus += "\\\""; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          aus += hex;
        } else {
          aus += c;
        }
    }
  }
  return aus;
}

}  // namespace zekomat
