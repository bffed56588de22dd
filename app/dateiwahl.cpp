// File selection: the platform's file chooser and its type filters.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "app/zekomatdlg.h"
#include "engine/engine.h"

#if defined(__WXGTK__)
#include <gtk/gtk.h>
#endif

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

// The format that a name's extension stands for.
Ausgabeformat FormatDesNamens(const wxString& name) {
  return FormatNachDateiname(std::string(name.utf8_str()));
}

#if defined(__WXGTK__)
// GTK's save chooser: another filter picked gives the name in its entry the
// filter's extension at once, so that the name the user sees, and the one
// GTK asks about before it replaces a file, is the one the dialog writes.
extern "C" void FilterGewechselt(GObject* objekt, GParamSpec*, gpointer) {
  GtkFileChooser* waehler = GTK_FILE_CHOOSER(objekt);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(waehler);
  if (filter == nullptr) return;
  const char* beschreibung = gtk_file_filter_get_name(filter);
  const wxString endung = Filterendung(wxString::FromUTF8(beschreibung ? beschreibung : ""));
  gchar* eintrag = gtk_file_chooser_get_current_name(waehler);  // UTF-8
  if (eintrag == nullptr) return;
  const wxString name = wxString::FromUTF8(eintrag);
  g_free(eintrag);
  if (name.empty()) return;
  const wxString neu = NameFuerFilter(name, endung);
  if (neu != name) gtk_file_chooser_set_current_name(waehler, neu.utf8_str());
}
#endif

}  // namespace

wxString NameFuerFilter(const wxString& pfad, const wxString& filterendung) {
  if (filterendung.empty()) return pfad;
  wxFileName name(pfad);
  if (!name.HasExt()) return pfad + "." + filterendung;
  if (FormatDesNamens(pfad) == FormatDesNamens("a." + filterendung)) return pfad;
  // The extension of another format gives way; any other is part of the
  // name.
  if (FormatDesNamens(pfad) != Ausgabeformat::Bl || name.GetExt().IsSameAs("bl", false)) {
    name.SetExt(filterendung);
    return name.GetFullPath();
  }
  return pfad + "." + filterendung;
}

// The extension in a filter's description: "GeoPackage (*.gpkg)" gives "gpkg". Empty when there is
// no "(*.…)", nothing in it, or a wildcard or list as in "Alle (*.*)"; the dialog then falls back
// to "bl".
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
  // '\0' as escape character keeps wxSplit from treating a backslash specially.
  const wxArrayString teile = wxSplit(text, '|', '\0');
  wxString ergebnis;
  // Descriptions and patterns alternate; a last description without a pattern is dropped.
  for (std::size_t i = 0; i + 1 < teile.size(); i += 2) {
    if (!ergebnis.empty()) ergebnis << '|';
    ergebnis << teile[i] << '|' << MusterFuerPlattform(teile[i + 1]);
  }
  return ergebnis;
}

std::optional<Gewaehlt> PlattformDateiwahl(wxWindow* eltern, const Dateiwahl& wahl) {
  const long stil = wahl.speichern ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN;
  wxFileDialog dialog(eltern, wahl.titel, wahl.ordner, wahl.name, wahl.filter, stil);
#if defined(__WXGTK__)
  if (wahl.speichern)
    g_signal_connect(dialog.GetHandle(), "notify::filter", G_CALLBACK(FilterGewechselt), nullptr);
#endif
  // Windows' own save dialog changes the extension of the name it shows
  // when another file type is picked; what comes back goes through
  // NameFuerFilter in the dialog all the same.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const wxArrayString teile = wxSplit(wahl.filter, '|', '\0');
  const std::size_t beschreibung = 2 * static_cast<std::size_t>(std::max(dialog.GetFilterIndex(), 0));
  return Gewaehlt(dialog.GetPath(),
                  beschreibung < teile.size() ? Filterendung(teile[beschreibung]) : wxString());
}

}  // namespace zekomat::app
