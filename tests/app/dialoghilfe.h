// Helpers of the dialog tests: a fixture that builds the main dialog with its
// trace log in a folder of its own, records every modal dialog instead of
// showing it, answers the file chooser, and drives the windows with real
// mouse and keyboard input through the X server.
#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/zekomatdlg.h"
#include "res/ressourcen.h"

class wxButton;
class wxComboBox;
class wxTextCtrl;

// GoogleTest shows a wxString as its text, in UTF-8.
inline void PrintTo(const wxString& text, std::ostream* os) {
  *os << '"' << text.utf8_str().data() << '"';
}

namespace zekomat::app::test {

// A GK file of four fields, numbers aligned right, with a comment line.
inline constexpr char kVierFelder[] =
    "# Nr  Rechtswert   Hochwert    Höhe\n"
    "1001  3500000.000  5500000.000  100.00\n"
    "1002  3456789.123  5567890.456   50.25\n";
// The result of its analysis: fields 2 and 3 hold only values that look like
// a Rechtswert and a Hochwert, and are labelled "X" and "Y".
inline constexpr char kVierFelderErgebnis[] =
    "Die Punkteatei besteht aus 4 Felder.\n"
    "Rechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).";

// The same columns with local coordinates: no field looks like a Rechtswert
// or a Hochwert, so the analysis labels none.
inline constexpr char kOhneVorschlag[] =
    "# Nr  Ost          Nord         Höhe\n"
    "1001     1500.000     2500.000  100.00\n"
    "1002     1456.789     2567.890   50.25\n";

// Sets environment variables for as long as it lives.
class Umgebung {
 public:
  void setze(const char* name, const std::string& wert) {
    const char* alt = std::getenv(name);
    alte_.emplace_back(name, alt ? std::optional<std::string>(alt) : std::nullopt);
    ::setenv(name, wert.c_str(), 1);
  }
  ~Umgebung() {
    for (const auto& [name, wert] : alte_) {
      if (wert) ::setenv(name, wert->c_str(), 1);
      else ::unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> alte_;
};

// The repository root and zekomat-cli, given by the build.
std::filesystem::path Quelle();
std::filesystem::path Cli();

std::string LiesDatei(const std::filesystem::path& pfad);
void SchreibeDatei(const std::filesystem::path& pfad, const std::string& inhalt);
std::vector<std::string> Zeilen(const std::string& text);
std::string Utf8(const wxString& text);

// A status line with the seconds of a run as "#,#": they differ from run to
// run.
wxString OhneSekunden(const wxString& status);

// The button and icon bits of a message box style.
long BoxArt(long stil);

// A message box as it would have been shown.
struct Meldungsbox {
  wxString text;
  wxString titel;
  long art = 0;  // BoxArt of its style
};
bool operator==(const Meldungsbox& a, const Meldungsbox& b);
void PrintTo(const Meldungsbox& box, std::ostream* os);
Meldungsbox Box(const char* text_utf8, const wxString& titel, long stil);
Meldungsbox Box(const wxString& text, const wxString& titel, long stil);

// The engine's message about a file that could not be opened, `art` "GK" or
// "BL": "konnte nicht eröffnet werden\nGK-Datei: PATH\n(REASON)", the reason
// as the C library words it.
wxString NichtEroeffnet(const char* art, const wxString& pfad, int fehlernummer);

// Any other modal dialog.
struct AndererDialog {
  bool ist_info = false;  // a CAboutDlg
  wxString titel;
  wxWindow* eltern = nullptr;
  std::vector<wxString> texte;  // labels of its static texts
  bool hat_ok_knopf = false;
};

// Records every modal dialog instead of showing it, but for the main dialog
// itself. Message boxes are answered with OK (a question with `ja_nein`),
// the about box with OK, anything else with Cancel.
class ModalRecorder : public wxModalDialogHook {
 public:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}

  int ja_nein = wxID_NO;  // the answer to a question with "Ja" and "Nein"
  std::vector<Meldungsbox> boxen;
  std::vector<AndererDialog> andere;
  std::vector<wxDialog*> unerwartet;  // neither message box nor about box
  std::function<void(wxDialog*)> beim_zeigen;  // runs for every dialog
  wxDialog* hauptdialog = nullptr;              // shown modally for real
};

// Gives `fenster` the focus, types `text` at the end of what it holds, then
// presses `taste` with the modifiers, through the X server.
void Tippe(wxWindow& fenster, const char* text, int taste, int modifikatoren = 0);

// Processes events for about `ms` milliseconds.
void Pumpe(int ms);
// Processes events until `bedingung` holds or `ms` have passed.
bool WarteBis(const std::function<bool()>& bedingung, int ms = 3000);

// The application's name as the platform derives it: the executable's file
// name without its extension.
wxString Programmname();

class DialogTest : public testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  CZEKOMATDlg& Dlg() { return *dlg_; }
  // Builds the main dialog (SetUp does it once); the previous one is closed.
  void NeuerDialog();
  // Destroys the dialog, so that its trace log is closed and complete.
  void SchliesseDialog();

  wxTextCtrl& GkFeld();
  wxTextCtrl& BlFeld();
  wxComboBox& Zuweisung();
  wxComboBox& Ellipsoid();
  wxButton& Knopf(int id);

  // Shows the dialog non-modally, raises it and waits until it is on screen.
  void Zeige();
  // BN_CLICKED of a button, as the platform sends it.
  void Druecke(int id);
  // A real mouse click on a button.
  void KlickeKnopf(int id);
  // How often button `id` has sent its BN_CLICKED, by any input.
  int Knopfdruecke(int id) const;
  // A real mouse click on row `zeile` of the field list, in its first column.
  void KlickeZeile(int zeile, int modifikatoren = 0);
  // Real key presses in the field list, which takes the focus first.
  void TastenInFeldliste(const std::vector<int>& tasten);
  // What a click on row `zeile` does with `eintrag` picked in the assignment
  // box, without the mouse: the row alone selected and focused, then the
  // click handler.
  void Zuweise(int zeile, int eintrag);
  // A real mouse click into the field list at a point of its client area.
  void KlickeInListe(wxPoint punkt, int modifikatoren = 0);

  // Runs the dialog modally; `aktion` is called once it is on screen. A
  // dialog still open after a few seconds is ended with kNotbremse.
  static constexpr int kNotbremse = -4711;
  int ZeigeModal(const std::function<void()>& aktion);

  // The trace log as far as it has been written.
  std::string Log();
  std::filesystem::path LogPfad() const { return home_ / "zekomat.txt"; }

  // Writes a file into the test folder and gives its full path.
  wxString Datei(const std::string& name, const std::string& inhalt);
  std::filesystem::path Ordner() const { return ordner_; }

  // The status line as one line of text, without the breaks that fit it
  // into its width.
  wxString Status();

  // Texts of the field list: one vector of four columns per row.
  std::vector<std::vector<wxString>> Listenzeilen();
  std::vector<wxString> Spaltenkoepfe();
  // The labels ("format") of the field table, record by record.
  std::vector<std::string> Formate();

  // Answers of the file chooser, in order; nullopt cancels. Every question
  // is kept in `wahlen`.
  std::deque<std::optional<Gewaehlt>> antworten_;
  std::vector<Dateiwahl> wahlen_;

  ModalRecorder modal_;

 private:
  void Klicke(wxPoint bildschirm, int modifikatoren);

  std::filesystem::path ordner_;
  std::filesystem::path home_;
  std::unique_ptr<CZEKOMATDlg> dlg_;
  int linke_tasten_los_ = 0;
  std::map<int, int> knopf_klicks_;  // by button id
  wxPoint letzter_klick_{-1, -1};
  std::chrono::steady_clock::time_point letzte_klickzeit_;
};

}  // namespace zekomat::app::test
