// File selection: the platform's file chooser and its type filters.
#include <wx/filedlg.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "app/zekomatdlg.h"

namespace zekomat::app {
namespace {

// On GTK a pattern matches with the letter case as written; "*.[pP][pP]"
// matches both a.pp and A.PP, as the pattern "*.pp" does elsewhere. "*.*"
// shows every file on Windows, but only names with a point on GTK, where
// "*" shows them all.
wxString EinMusterFuerPlattform(wxString muster) {
  muster.Trim(true).Trim(false);
#if defined(__WXGTK__)
  if (muster == "*.*") return "*";
  wxString ohne_gross;
  for (const wxUniChar c : muster) {
    if (wxIsalpha(c))
      ohne_gross << '[' << wxString(c).Lower() << wxString(c).Upper() << ']';
    else
      ohne_gross << c;
  }
  return ohne_gross;
#else
  return muster;
#endif
}

// Several patterns, as in "*.csv;*.txt", each for this platform.
wxString MusterFuerPlattform(const wxString& muster) {
  wxString ergebnis;
  for (const wxString& teil : wxSplit(muster, ';', '\0')) {
    if (!ergebnis.empty()) ergebnis << ';';
    ergebnis << EinMusterFuerPlattform(teil);
  }
  return ergebnis;
}

}  // namespace

wxString Filterendung(const wxString& beschreibung) {
  const int anfang = beschreibung.Find("(*.");
  const int ende = beschreibung.Find(')', true);
  if (anfang == wxNOT_FOUND || ende == wxNOT_FOUND || ende <= anfang + 3) return wxString();
  const wxString endung = beschreibung.Mid(static_cast<std::size_t>(anfang) + 3,
                                           static_cast<std::size_t>(ende - anfang - 3));
  return endung.find_first_of("*?;. ") == wxString::npos ? endung : wxString();
}

wxString FilterFuerPlattform(const char* filter) {
  wxString text = wxString::FromUTF8(filter);
  while (text.EndsWith("|")) text.RemoveLast();
  const wxArrayString teile = wxSplit(text, '|', '\0');
  wxString ergebnis;
  for (std::size_t i = 0; i + 1 < teile.size(); i += 2) {
    if (!ergebnis.empty()) ergebnis << '|';
    ergebnis << teile[i] << '|' << MusterFuerPlattform(teile[i + 1]);
  }
  return ergebnis;
}

std::optional<Gewaehlt> PlattformDateiwahl(wxWindow* eltern, const Dateiwahl& wahl) {
  const long stil = wahl.speichern ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN;
  wxFileDialog dialog(eltern, wahl.titel, wahl.ordner, wahl.name, wahl.filter, stil);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const wxArrayString teile = wxSplit(wahl.filter, '|', '\0');
  const std::size_t beschreibung = 2 * static_cast<std::size_t>(std::max(dialog.GetFilterIndex(), 0));
  return Gewaehlt(dialog.GetPath(),
                  beschreibung < teile.size() ? Filterendung(teile[beschreibung]) : wxString());
}

}  // namespace zekomat::app
