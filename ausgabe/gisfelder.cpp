#include "ausgabe/gisfelder.h"

#include <algorithm>

#include "core/core.h"

namespace zekomat {
namespace {

constexpr char kErsatzzeichen[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool IstFolgebyte(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the UTF-8 character at `text[i]`, 0 where none begins there.
// Surrogates and U+FFFE are taken as characters, as GDAL takes them.
std::size_t Utf8Laenge(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  if (c < 0xC2 || c > 0xF4) return 0;
  const std::size_t rest = text.size() - i;
  const std::size_t laenge = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (rest < laenge) return 0;
  for (std::size_t k = 1; k < laenge; ++k)
    if (!IstFolgebyte(byte(k))) return 0;
  if ((c == 0xE0 && byte(1) < 0xA0) || (c == 0xF0 && byte(1) < 0x90) ||
      (c == 0xF4 && byte(1) > 0x8F))
    return 0;  // too long a form, or beyond U+10FFFF
  return laenge;
}

bool IstUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t laenge = Utf8Laenge(text, i);
    if (laenge == 0) return false;
    i += laenge;
  }
  return true;
}

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 where a byte has
// none. From 0xA0 on each byte is the character of its value. Windows reads
// the five bytes without one as the control characters of their value, the
// other systems (iconv) leave them out, and so does GDAL on each.
#if defined(_WIN32)
constexpr bool kUnbelegtAlsSteuerzeichen = true;
#else
constexpr bool kUnbelegtAlsSteuerzeichen = false;
#endif
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void HaengeWindows1252An(std::string& ziel, char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  char32_t zeichen = b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : b;
  if (zeichen == 0 && kUnbelegtAlsSteuerzeichen) zeichen = b;
  if (zeichen == 0) return;
  if (zeichen < 0x80) {
    ziel += c;
  } else if (zeichen < 0x800) {
    ziel += static_cast<char>(0xC0 | (zeichen >> 6));
    ziel += static_cast<char>(0x80 | (zeichen & 0x3F));
  } else {
    ziel += static_cast<char>(0xE0 | (zeichen >> 12));
    ziel += static_cast<char>(0x80 | ((zeichen >> 6) & 0x3F));
    ziel += static_cast<char>(0x80 | (zeichen & 0x3F));
  }
}

}  // namespace

std::string_view GisUtf8(std::string_view text, std::string& puffer) {
  // No UTF-8 character holds a NUL byte: the texts between them are UTF-8
  // where the whole text is.
  const bool utf8 = IstUtf8(text);
  if (utf8 && text.find('\0') == std::string_view::npos) return text;
  puffer.clear();
  for (const char c : text) {
    if (c == '\0')
      puffer += kErsatzzeichen;
    else if (utf8)
      puffer += c;
    else
      HaengeWindows1252An(puffer, c);
  }
  return puffer;
}

std::string_view Utf8Anfang(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t ende = bytes;
  while (ende > 0 && (static_cast<unsigned char>(text[ende]) & 0xC0) == 0x80) --ende;
  return text.substr(0, ende);
}

std::vector<std::string> EindeutigeNamen(std::vector<std::string> vergeben,
                                         const std::vector<std::string>& namen,
                                         std::size_t hoechstens) {
  const auto frei = [&vergeben](const std::string& name) {
    return std::none_of(vergeben.begin(), vergeben.end(),
                        [&name](const std::string& v) { return GleichOhneFall(v, name); });
  };
  std::vector<std::string> eindeutig;
  for (const std::string& name : namen) {
    std::string neu(Utf8Anfang(name, hoechstens));
    for (int n = 2; !frei(neu); ++n) {
      const std::string hinten = "_" + std::to_string(n);
      const std::size_t platz = hoechstens > hinten.size() ? hoechstens - hinten.size() : 0;
      neu = std::string(Utf8Anfang(name, platz)) + hinten;
    }
    vergeben.push_back(neu);
    eindeutig.push_back(neu);
  }
  return eindeutig;
}

}  // namespace zekomat
