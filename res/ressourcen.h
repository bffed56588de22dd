// Resources of the ZEKOMAT dialog program: the control ids, the texts of the
// controls and their tooltips, the entries of the combo boxes, the texts of
// the about box, the string table and the icon (the version is the CMake
// project's, from res/version.h). Plain data, UTF-8 texts; the dialog layer
// builds and lays out its windows with them.
#pragma once

#include <array>
#include <cstddef>

// windows.h, which wxWidgets' headers for Windows include, names the ids of
// its standard buttons and static controls as macros of the same values.
#if defined(_WIN32)
#undef IDOK
#undef IDC_STATIC
#endif

namespace zekomat::res {

// Control ids of the main dialog.
enum : int {
  IDOK = 1,  // "Beenden" in the main dialog, "OK" in the about box
  IDC_GK_FILE = 1000,
  IDC_SELECT_GK = 1001,
  IDC_ANALYSE = 1002,
  IDC_FELDLISTE = 1003,
  IDC_ZUWEISUNG = 1004,
  IDC_BL_FILE = 1005,
  IDC_SELECT_BL = 1006,
  IDC_START = 1007,
  IDC_ELLIPSOID = 1008,
  IDC_STATUS = 1009,  // the status line: what the last analysis or run did
  IDC_ZONENKENNUNG = 1010,  // the UTM easting with the zone number in front
  IDC_KARTE = 1011,         // the map of the first data lines' points
  IDC_KARTENTEXT = 1012,    // the line under the map: how many lie outside Germany
  IDC_KARTENANSICHT = 1013, // the map shows all of Germany, or the points' extent
  IDC_STATIC = -1,
};

// A control's text and the tooltip that says what it is for, one sentence;
// a label has its field's. "&" marks the mnemonic of a button.
struct Steuertext {
  const char* text;
  const char* hinweis;
};

// The main dialog: its caption and its controls in tab order.
extern const char* const kHaupttitel;
extern const Steuertext kGkDatei;    // "GK-File:" and its field
extern const Steuertext kSelectGk;
extern const Steuertext kAnalyse;
extern const Steuertext kFeldliste;
extern const Steuertext kZuweisung;  // "Zuweisung X, Y:" and its box
extern const Steuertext kEllipsoid;  // "Ellipsoid:" and its box
extern const Steuertext kZonenkennung;
extern const Steuertext kBlDatei;    // "Ausgabe BL:" and its field
extern const Steuertext kSelectBl;
extern const Steuertext kStart;
extern const Steuertext kBeenden;
extern const Steuertext kStatus;
// The map and its line, which take no focus, and the button that changes
// its view, last in tab order: its text names the view it changes to,
// the points' extent, then all of Germany again (kGanzDeutschland).
extern const Steuertext kKarte;
extern const Steuertext kKartentext;
extern const Steuertext kKartenansicht;
extern const char* const kGanzDeutschland;

// The entries of the assignment box, in the order it lists them (the
// ellipsoid box lists the routes).
extern const std::array<const char*, 4> kZuweisungEintraege;

// The about box: its caption, the two lines beside the icon, its paragraphs
// from top to bottom and its button.
extern const char* const kInfotitel;
extern const char* const kInfoVersion;
extern const char* const kInfoRechte;
extern const std::array<const char*, 4> kInfoAbsaetze;
extern const char* const kInfoOk;

extern const char* const IDS_ABOUTBOX;  // string 101: the about menu entry

// Icon 128 (IDR_MAINFRAME): 256 x 256 pixels, PNG.
extern const unsigned char kSymbolPng[];
extern const std::size_t kSymbolPngGroesse;

}  // namespace zekomat::res
