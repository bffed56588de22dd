// The texts and names of the attributes in the files for GIS programs, as
// every writer of them takes them (gistext for GeoJSON and CSV, the GDAL
// writers for the others): the texts of the GK file in UTF-8, and names
// made distinct. Pure text work, without GDAL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zekomat {

// Texts of a GK file as the files for GIS programs hold them: as they are
// where they are UTF-8, else read as Windows-1252 (whose five unassigned
// bytes are left out, and on Windows are the control characters of their
// value), as GDAL reads them on each system. A NUL byte becomes U+FFFD, the
// replacement character, and the text goes on behind it; where one of the
// texts between the NUL bytes is not UTF-8, all of them are read as
// Windows-1252. The result is `text` itself, or kept in `puffer`.
std::string_view GisUtf8(std::string_view text, std::string& puffer);

// The first `bytes` bytes of the UTF-8 text at most, cut before a
// character that would not fit whole.
std::string_view Utf8Anfang(std::string_view text, std::size_t bytes);

// `namen` in their order, each that `vergeben` or an earlier one has
// already, in any letter case of A to Z (GleichOhneFall), with "_2", "_3",
// … behind it; with `hoechstens`, each cut to that many bytes of UTF-8
// first, and cut further where the number behind it needs the room.
std::vector<std::string> EindeutigeNamen(std::vector<std::string> vergeben,
                                         const std::vector<std::string>& namen,
                                         std::size_t hoechstens = std::string::npos);

}  // namespace zekomat
