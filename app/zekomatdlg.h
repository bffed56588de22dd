// The ZEKOMAT main dialog and its about box, on wxWidgets. A thin layer over
// the engine: the handlers read the controls, call the engine
// and turn its messages into message boxes and its progress reports into a
// progress dialog.
#pragma once

#include <wx/dialog.h>
#include <wx/stopwatch.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/engine.h"

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxListCtrl;
class wxProgressDialog;
class wxStaticText;
class wxTextCtrl;

namespace zekomat::app {

class Karte;

// What a file chooser is asked for; the dialog's seam for tests.
struct Dateiwahl {
  bool speichern = false;  // BL file: a save-style chooser with overwrite question
  wxString filter;         // wx filter string, ready for this platform
  wxString titel;          // the chooser's caption
  wxString ordner;         // the folder it opens in
  wxString name;           // the file it proposes or selects, "" none
};
// What the user chose: the file, and the extension of the filter shown at
// that moment ("gpkg" for "GeoPackage (*.gpkg)", "" for "Alle (*.*)").
struct Gewaehlt {
  Gewaehlt(wxString pfad_, wxString filterendung_ = wxString())
      : pfad(std::move(pfad_)), filterendung(std::move(filterendung_)) {}
  wxString pfad;
  wxString filterendung;
};
using Dateiwaehler =
    std::function<std::optional<Gewaehlt>(wxWindow* eltern, const Dateiwahl& wahl)>;

// The platform's file chooser; the full path of the chosen file.
std::optional<Gewaehlt> PlattformDateiwahl(wxWindow* eltern, const Dateiwahl& wahl);

// A file-type filter of the form "Text (*.txt)|*.txt |Alle (*.*)|*.*||" for
// wxFileDialog on this platform: without the closing "||" and the blanks
// behind the patterns; on GTK the patterns ignore the letter case.
wxString FilterFuerPlattform(const char* filter);
// The one extension a filter's description names: "gpkg" for
// "GeoPackage (*.gpkg)", "" for "Alle (*.*)".
wxString Filterendung(const wxString& beschreibung);
// A file name or path for the filter with the extension `filterendung`, so
// that its extension chooses the format that filter shows: a name without
// extension gets the filter's; the extension of another format
// ("Punkte.bl" under "gpkg") is replaced, the stem kept; a name whose
// extension stands for the filter's format stays ("Punkte.txt" under "bl",
// "Punkte.GPKG" under "gpkg"); any other extension is part of the name and
// gets the filter's behind it ("Punkte 1.5" under "gpkg": "Punkte 1.5.gpkg").
// Unchanged for a filter without one extension ("Alle (*.*)").
wxString NameFuerFilter(const wxString& pfad, const wxString& filterendung);

class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

class CZEKOMATDlg : public wxDialog, private Reporter {
 public:
  explicit CZEKOMATDlg(wxWindow* parent = nullptr);
  ~CZEKOMATDlg() override;

  wxListCtrl* m_listFelder = nullptr;  // the field list

  // "Analyse", "Start" and labelling a row do nothing while the engine
  // analyses or converts: a click can reach them through the event loop of
  // the progress dialog or of a message box, and the table is in use.
  void OnBnClickedSelectGk();
  void OnBnClickedAnalyse();
  void OnNMClickFeldliste();
  void OnBnClickedSelectBl();
  void OnBnClickedStart();
  // Reads the controls and says where the run writes, in the format the BL
  // file's extension names, by the route of the selected entry, and on a
  // UTM route whether the easting has the zone in front.
  LaufZiel Umrechnung();
  void ZeigeInfo();

  // A file given by drag and drop, taken as if chosen with "Select".
  void GkDateiGewaehlt(const wxString& pfad);
  // A file named on the command line: taken as if chosen with "Select" and
  // analysed as soon as the dialog is up.
  void AnalysiereBeimZeigen(const wxString& pfad);

  // Every message box goes through here; the caption defaults to the
  // program's name.
  int MessageBox(const wxString& text, const std::optional<wxString>& caption,
                 long style);

  Engine& engine() { return engine_; }
  void setze_dateiwaehler(Dateiwaehler waehler) { dateiwaehler_ = std::move(waehler); }
  // After how many milliseconds of work the progress dialog comes up.
  void setze_fortschritt_ab(long ms) { fortschritt_ab_ms_ = ms; }

 private:
  void ErzeugeSteuerelemente();
  void VerbindeEreignisse();
  // "mit Zonenkennung" can be ticked only where the selected route gives
  // UTM eastings.
  void ZeigeZonenkennung();
  // The selected entry's route; no entry selected leaves the points on
  // Bessel: no datum shift.
  const Route& GewaehlteRoute() const;
  void OeffneProtokoll();
  void Beende(int code);
  void FuelleFeldliste();
  // The widths of the field list's columns, which share its width.
  void VerteileSpalten();
  // What a column needs to show its heading and its texts.
  int Spaltenbreite(int spalte) const;
  // The "Format" column of every row: the labels the field table holds.
  void ZeigeKennzeichen();
  // The map and its line: the first data lines' points by the fields
  // labelled "X" and "Y" now, or after a run its points.
  void ZeigeKarte(std::optional<Kartenpunkte> karte);
  // All of Germany, or the points' extent.
  void WechsleKartenansicht();
  // Labels the row that is selected and has the focus, by a click or a key.
  void BeschrifteFokuszeile(Kennzeichen kennzeichen);
  // Says in the status line what has just happened.
  void ZeigeStatus(const wxString& text);
  // The folder of the GK file that the field names, if there is one; else
  // the home folder.
  wxString Dateiordner() const;
  // Whether a run may replace the BL file that the field names: asked where
  // a file is there already and nobody has said so for this path yet.
  bool DarfBlErsetzen();
  void StarteFortschritt(const wxString& titel);
  void BeendeFortschritt();

  // Reporter
  void melde(const Meldung& meldung) override;
  bool weiter(const Fortschritt& stand) override;

  Engine engine_;
  Dateiwaehler dateiwaehler_;
  wxTextCtrl* gk_datei_ = nullptr;
  wxComboBox* zuweisung_ = nullptr;
  wxTextCtrl* bl_datei_ = nullptr;
  wxComboBox* ellipsoid_ = nullptr;
  wxCheckBox* zonenkennung_ = nullptr;
  wxStaticText* status_ = nullptr;
  Karte* karte_ = nullptr;
  wxStaticText* kartentext_ = nullptr;
  wxButton* kartenansicht_ = nullptr;

  wxStopWatch lauf_uhr_;  // the run's seconds, without the message boxes
  // The BL path that may replace its file, and the GK file it was given
  // with: the file chooser has asked, the user has said "Ja", or a run of
  // this dialog has written it from that GK file. For another GK file the
  // dialog asks again.
  struct Bestaetigung {
    wxString bl;
    wxString gk;
  };
  Bestaetigung bl_bestaetigt_;
  // Takes the BL path as confirmed for the GK file the field names.
  void BestaetigeBl(const wxString& bl);
  // Where the "Ausgabe BL:" field holds a name made from the GK file shown
  // (its folder and name, any extension), the same name made from `neu`.
  void FolgeBlDemGk(const wxString& neu);

  wxStopWatch fortschritt_uhr_;
  long fortschritt_ab_ms_ = 1000;  // work this long shows the progress dialog
  wxString fortschritt_titel_;
  std::unique_ptr<wxProgressDialog> fortschritt_;
};

}  // namespace zekomat::app
