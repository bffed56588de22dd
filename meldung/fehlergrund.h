// Why a file could not be opened, read or written: an errno value of the C
// library, or one of the reasons it has no value for. Turned into the text
// that a message shows in brackets behind the file's name.
#pragma once

#include <string>

#include "plattform/fehlertext.h"

namespace zekomat {

enum : int {
  kKeinDateiname = -1,        // the path is empty
  kKeineRegulaereDatei = -2,  // a pipe or socket, which cannot be read twice
};

// Why a pipe, a socket or standard input cannot serve as GK file.
constexpr char kGkMussDateiSein[] = "Die GK-Datei muss eine Datei sein; sie wird mehrmals gelesen.";

// Lets the C library give its reasons in the user's language (from the
// environment, as UTF-8), at program start; numbers keep the "C" locale.
void WaehleMeldungssprache();

// The reason in the user's language where the system has it (plattform/).
inline std::string Fehlergrund(int fehlernummer) {
  switch (fehlernummer) {
    case kKeinDateiname: return "kein Dateiname angegeben";
    case kKeineRegulaereDatei: return "keine gewöhnliche Datei";
    default: return Fehlertext(fehlernummer);
  }
}

}  // namespace zekomat
