// Why a file could not be opened, read or written: an errno value of the C
// library, or one of the reasons it has no value for. Turned into the text
// that a message shows in brackets behind the file's name.
#pragma once

#include <cstring>
#include <string>

namespace zekomat {

enum : int {
  kKeinDateiname = -1,        // the path is empty
  kKeineRegulaereDatei = -2,  // a pipe or socket, which cannot be read twice
};

// The reason in the user's language where the C library has it.
inline std::string Fehlergrund(int fehlernummer) {
  switch (fehlernummer) {
    case kKeinDateiname: return "kein Dateiname angegeben";
    case kKeineRegulaereDatei: return "keine gewöhnliche Datei";
    default: return std::strerror(fehlernummer);
  }
}

}  // namespace zekomat
