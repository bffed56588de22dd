// Builds the windows of a dialog template: every control at its place in
// dialog units, grown where this platform needs more room for its text.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/string.h>

#include "res/ressourcen.h"

namespace zekomat::app {

// A UTF-8 text of the program as wxString.
wxString Text(const char* utf8);

// wxWidgets' own texts (the progress dialog, stock buttons, questions) in
// German, whatever the system's language: its "wxstd" catalogue for "de".
// Only the translations change; the C library's locale, and with it the
// point in numbers, stays as it is.
void WaehleDeutscheWxTexte();

// The program icon (icon 128) at the given edge length in pixels.
wxBitmap Programmsymbol(int kante);

// Creates the template's controls on `dialog` and sets its client size.
void BaueVorlage(wxDialog& dialog, const res::Dialogvorlage& vorlage);

}  // namespace zekomat::app
