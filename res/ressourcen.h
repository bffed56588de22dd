// Resources of the ZEKOMAT dialog program: the two dialog templates (in
// dialog units), the entries of the combo boxes, the texts of the about box,
// the string table and the icon (the version, 1.0.0.1, is the CMake
// project's). Plain data, UTF-8 texts; the
// dialog layer builds its windows from them.
#pragma once

#include <cstddef>

// windows.h names the ids of its standard buttons and static controls as
// macros of the same values.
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
  IDC_STATIC = -1,
};

enum class Art {
  StandardKnopf,      // default push button: Enter anywhere in the dialog presses it
  Knopf,              // push button
  Text,               // static text, left-aligned
  Beschriftung,       // one line of static text level with the control after it
  Statuszeile,        // static text that keeps its size and breaks into lines
  Eingabe,            // single-line edit field; Enter in it is its own (wxEVT_TEXT_ENTER)
  Liste,              // list view in report style
  Kombi,              // combo box with edit field, unsorted
  KombiListe,         // combo box without edit field: a choice from its list, unsorted
  Symbol,             // static icon
};

// How a control follows when the dialog grows or shrinks back, as bits; 0
// keeps its place and size.
enum Anker : unsigned {
  kBreiter = 1,  // grows with the dialog's width
  kHoeher = 2,   // grows with its height
  kRechts = 4,   // keeps its distance from the right edge
  kUnten = 8,    // keeps its distance from the bottom edge
};

// One control of a dialog template; position and size in dialog units, how
// it follows the dialog's size, and the tooltip that says what it is for. A
// combo box lists the entries of the dialog-init data, added in this order.
struct Steuerelement {
  int id;
  Art art;
  const char* text;
  int x, y, breite, hoehe;
  unsigned anker = 0;             // Anker bits
  const char* hinweis = nullptr;  // none: no tooltip
  const char* const* eintraege = nullptr;
  std::size_t eintrag_anzahl = 0;
};

struct Dialogvorlage {
  const char* titel;
  int breite, hoehe;  // dialog units; the smallest size of a dialog that can grow
  const Steuerelement* elemente;
  std::size_t anzahl;
};

extern const Dialogvorlage kHauptdialog;  // IDD_ZEKOMAT_DIALOG, 102
extern const Dialogvorlage kInfodialog;   // IDD_ABOUTBOX, 100

extern const char* const IDS_ABOUTBOX;  // string 101: the about menu entry

// Icon 128 (IDR_MAINFRAME): 256 x 256 pixels, PNG.
extern const unsigned char kSymbolPng[];
extern const std::size_t kSymbolPngGroesse;

}  // namespace zekomat::res
