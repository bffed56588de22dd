// What both dialogs build their windows with: the program's texts as
// wxString, wxWidgets' German texts, the program icon, and the sizes of
// controls in dialog units, the units that grow with the dialog's font.
#pragma once

#include <wx/bitmap.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/window.h>

#include <cstdint>

#include "res/ressourcen.h"

namespace zekomat::app {

// A UTF-8 text of the program as wxString.
wxString Text(const char* utf8);
// A count in German: thousands grouped by points ("150.000").
wxString Zahl(std::int64_t anzahl);

// wxWidgets' own texts (the progress dialog, stock buttons, questions) in
// German, whatever the system's language: its "wxstd" catalogue for "de".
// Only the translations change; the C library's locale, and with it the
// point in numbers, stays as it is.
void WaehleDeutscheWxTexte();

// The program icon (icon 128) at the given edge length in pixels.
wxBitmap Programmsymbol(int kante);

// Dialog units of `dialog` as pixels, across and down.
int Breite(const wxWindow& dialog, int dialogeinheiten);
int Hoehe(const wxWindow& dialog, int dialogeinheiten);

// The smallest size a sizer gives `fenster`: `dialogeinheiten`, grown to
// what the platform needs to show the control; -1 takes only that need.
wxWindow* Mindestens(wxWindow* fenster, wxSize dialogeinheiten);

// `inhalt` at the top of a line at least `hoehe` dialog units high: the
// line's pitch, which holds the gap to what follows. Where a control needs
// more room on this platform, the line grows and pushes what follows down.
template <class Inhalt>
wxSizer* Zeile(const wxWindow& dialog, int hoehe, Inhalt* inhalt,
               const wxSizerFlags& wie = wxSizerFlags()) {
  auto* zeile = new wxBoxSizer(wxHORIZONTAL);
  zeile->Add(0, Hoehe(dialog, hoehe));
  zeile->Add(inhalt, wie);
  return zeile;
}

// `inhalt` with a margin of `dialogeinheiten` on every side; it takes the
// room the margin leaves.
wxSizer* MitRand(const wxWindow& dialog, wxSizer* inhalt, wxSize dialogeinheiten);

// `fenster` with the tooltip of `text`.
template <class Fenster>
Fenster* MitHinweis(Fenster* fenster, const res::Steuertext& text) {
  fenster->SetToolTip(Text(text.hinweis));
  return fenster;
}

}  // namespace zekomat::app
