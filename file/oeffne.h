// Opening a file by its path (see dateien.h).
#pragma once

#include <cstdio>
#include <string>

namespace zekomat {

// Opens the file at `pfad` as std::fopen does with `modus`; with "x" behind
// the "w" it fails if the file is there already. Every file of the user's
// is opened through here: on Windows the path is UTF-8 text, handed to the
// system as a wide string.
std::FILE* OeffneDatei(const std::string& pfad, const char* modus);

}  // namespace zekomat
