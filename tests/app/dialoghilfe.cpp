/*
 * Builds a fresh main dialog for a test and operates it by three routes: real mouse and key input,
 * direct calls of its handlers, and a modal run that a timer can end. SetUp prepares a test folder
 * and the modal hook before NeuerDialog creates the dialog, gives it a file chooser fed from a
 * queue, and binds click counters. Simulated input arrives later through the event loop, so the
 * click helpers note a counter, click, and process events until it has risen. TearDown closes the
 * dialog first and then checks what the hook recorded and which answers were left over.
 */
#include "tests/app/dialoghilfe.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>

#include "meldung/fehlergrund.h"

namespace zekomat::app::test {

std::filesystem::path Quelle() { return ZEKOMAT_QUELLE; }
std::filesystem::path Cli() { return ZEKOMAT_CLI; }

// A file that cannot be opened gives an empty string, just like an empty file. Binary mode keeps
// line ends as they are on disk.
std::string LiesDatei(const std::filesystem::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
}

void SchreibeDatei(const std::filesystem::path& pfad, const std::string& inhalt) {
  std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
  datei.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
  // ASSERT_TRUE leaves only this function: the test is marked as failed, but the caller carries
  // on.
  ASSERT_TRUE(datei.good()) << pfad;
}

// A line end at the very end adds no further entry: "a\nb\n" gives two lines, and an empty text
// gives none. Empty lines in between are kept.
std::vector<std::string> Zeilen(const std::string& text) {
  std::vector<std::string> zeilen;
  std::istringstream strom(text);
  for (std::string zeile; std::getline(strom, zeile);) zeilen.push_back(zeile);
  return zeilen;
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// " in 12,3 s." becomes " in #,# s."; a status without such a part comes back unchanged. The regex
// works on UTF-8 bytes, which is harmless as the pattern is pure ASCII.
wxString OhneSekunden(const wxString& status) {
  return wxString::FromUTF8(
      std::regex_replace(Utf8(status), std::regex(R"( in [0-9]+,[0-9] s\.)"), " in #,# s."));
}

// Used both for recorded boxes and for expected ones, so style bits outside this mask cannot make
// two boxes differ.
long BoxArt(long stil) { return stil & (wxICON_MASK | wxOK | wxCANCEL | wxYES_NO | wxHELP); }

bool operator==(const Meldungsbox& a, const Meldungsbox& b) {
  return a.text == b.text && a.titel == b.titel && a.art == b.art;
}

namespace {

std::string Sichtbar(const wxString& text) {
  std::string aus;
  for (const char c : Utf8(text)) {
    if (c == '\n') aus += "\\n";
    else if (c == '\t') aus += "\\t";
    else aus += c;
  }
  return aus;
}

// Each name found clears its bits in the local copy of `art`, so what is left at the end is
// unknown and is printed as a number. A name counts only if all its bits are set: wxYES without
// wxNO is not shown as wxYES_NO but lands in that number.
std::string ArtName(long art) {
  std::string name;
  auto teil = [&](long bit, const char* text) {
    if ((art & bit) == bit) {
      if (!name.empty()) name += '|';
      name += text;
      art &= ~bit;
    }
  };
  teil(wxOK, "wxOK");
  teil(wxCANCEL, "wxCANCEL");
  teil(wxYES_NO, "wxYES_NO");
  teil(wxHELP, "wxHELP");
  teil(wxICON_NONE, "wxICON_NONE");
  teil(wxICON_ERROR, "wxICON_ERROR");
  teil(wxICON_WARNING, "wxICON_WARNING");
  teil(wxICON_QUESTION, "wxICON_QUESTION");
  teil(wxICON_INFORMATION, "wxICON_INFORMATION");
  if (art != 0) name += (name.empty() ? "" : "|") + std::to_string(art);
  return name.empty() ? "0" : name;
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison of boxes fails.
// Line breaks are shown as \n, which keeps the box on one line.
void PrintTo(const Meldungsbox& box, std::ostream* os) {
  *os << "{\"" << Sichtbar(box.text) << "\", caption \"" << Sichtbar(box.titel) << "\", "
      << ArtName(box.art) << "}";
}

// Decodes the text explicitly, since the implicit conversion from char* would depend on the
// current locale and could spoil umlauts.
Meldungsbox Box(const char* text_utf8, const wxString& titel, long stil) {
  return Box(wxString::FromUTF8(text_utf8), titel, stil);
}

Meldungsbox Box(const wxString& text, const wxString& titel, long stil) {
  return {text, titel, BoxArt(stil)};
}

wxString NichtEroeffnet(const char* art, const wxString& pfad, int fehlernummer) {
  return wxString::FromUTF8("konnte nicht eröffnet werden\n") + art + "-Datei: " + pfad + "\n(" +
         wxString::FromUTF8(Fehlergrund(fehlernummer)) + ")";
}

// The hook's contract: wxID_NONE lets the dialog open as usual, any other value becomes the result
// of ShowModal without anything being shown.
int ModalRecorder::Enter(wxDialog* dialog) {
  if (dialog == hauptdialog) return wxID_NONE;
  // Runs before the dialog is recorded, so the callback does not find it in `boxen` or `andere`
  // yet. The main dialog has already returned above.
  if (beim_zeigen) beim_zeigen(dialog);
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
    boxen.push_back({box->GetMessage(), box->GetCaption(), BoxArt(box->GetMessageDialogStyle())});
    return (box->GetMessageDialogStyle() & wxYES_NO) ? ja_nein : wxID_OK;
  }
  AndererDialog anderer;
  anderer.ist_info = dynamic_cast<CAboutDlg*>(dialog) != nullptr;
  anderer.titel = dialog->GetTitle();
  anderer.eltern = dialog->GetParent();
  // Only direct children are looked at; a static text inside a nested panel would not be
  // collected.
  for (wxWindow* kind : dialog->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(kind)) {
      wxString label = text->GetLabel();
      label.Replace("\n", " ");  // undo the line breaks of Wrap()
      anderer.texte.push_back(label);
    }
  }
  anderer.hat_ok_knopf = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK)) != nullptr;
  andere.push_back(anderer);
  if (anderer.ist_info) return wxID_OK;
  // The pointer may dangle once the caller destroys its dialog. Use the list only to see whether
  // and how many were opened, not to reach into them.
  unerwartet.push_back(dialog);
  return wxID_CANCEL;
}

void Tippe(wxWindow& fenster, const char* text, int taste, int modifikatoren) {
  fenster.SetFocus();
  Pumpe(50);
  // Taking the focus can select the present text; moving the insertion point to the end makes the
  // typed text follow it instead of replacing it.
  if (auto* eingabe = dynamic_cast<wxTextEntry*>(&fenster)) eingabe->SetInsertionPointEnd();
  wxUIActionSimulator simulator;
  if (*text != '\0') simulator.Text(text);
  Pumpe(50);
  // No Pumpe() follows, so the caller has to wait for the effect of this key itself, for example
  // with WarteBis().
  simulator.Char(taste, modifikatoren);
}

// Goes round at least once, even for 0 ms. A handler called from here may run longer than `ms`, so
// the time is a lower bound.
void Pumpe(int ms) {
  const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    wxYield();
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(5);
  } while (std::chrono::steady_clock::now() < ende);
}

// The condition is tested before the clock: if it already holds, no event is processed, and after
// the last round it gets one more chance before the result is false.
bool WarteBis(const std::function<bool()>& bedingung, int ms) {
  const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!bedingung()) {
    if (std::chrono::steady_clock::now() >= ende) return false;
    wxYield();
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(5);
  }
  return true;
}

wxString Programmname() {
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName();
}

void DialogTest::SetUp() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Names of parameterised tests contain slashes, which would split the folder name into
  // subfolders: "Test/0" becomes "Test_0".
  for (char& c : name)
    if (c == '/') c = '_';
  std::random_device zufall;
  ordner_ = std::filesystem::temp_directory_path() /
            ("zekomat-dialog-" + name + "-" + std::to_string(zufall()));
  home_ = ordner_ / "home";
  std::filesystem::create_directories(home_);
  // The trace log goes to USERPROFILE, else HOME: here into the test folder.
  ::setenv("HOME", home_.c_str(), 1);
  ::unsetenv("USERPROFILE");
  // Registered before the dialog is built, so that modal dialogs opened during its construction
  // are caught too.
  modal_.Register();
  NeuerDialog();
}

void DialogTest::TearDown() {
  SchliesseDialog();
  modal_.Unregister();
  EXPECT_TRUE(modal_.unerwartet.empty()) << "an unexpected modal dialog was opened";
  EXPECT_TRUE(antworten_.empty()) << "prepared answers of the file chooser were not asked for";
  // Comes after the checks above, so a leftover answer or an unexpected dialog also keeps the
  // folder. The error code stops a failed removal from throwing.
  if (HasFailure()) {
    std::fprintf(stderr, "test folder kept: %s\n", ordner_.c_str());
  } else {
    std::error_code fehler;
    std::filesystem::remove_all(ordner_, fehler);
  }
}

void DialogTest::NeuerDialog() {
  SchliesseDialog();
  dlg_ = std::make_unique<CZEKOMATDlg>(nullptr);
  // Without this the hook would take the main dialog for an unexpected one, and ShowModal in
  // ZeigeModal() would return wxID_CANCEL at once.
  modal_.hauptdialog = dlg_.get();
  dlg_->setze_dateiwaehler(
      [this](wxWindow* eltern, const Dateiwahl& wahl) -> std::optional<Gewaehlt> {
        // The question is kept even if no answer is prepared; that case fails the test and acts
        // like a cancelled chooser.
        wahlen_.push_back(wahl);
        EXPECT_EQ(eltern, dlg_.get()) << "the chooser belongs to the main dialog";
        if (antworten_.empty()) {
          ADD_FAILURE() << "file chooser opened without a prepared answer";
          return std::nullopt;
        }
        std::optional<Gewaehlt> antwort = antworten_.front();
        antworten_.pop_front();
        return antwort;
      });
  // Counters bound on the windows themselves run before the dialog's
  // handlers, which do not pass the events on.
  dlg_->m_listFelder->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& maus) {
    ++linke_tasten_los_;
    maus.Skip();
  });
  // Only these buttons are counted. KlickeKnopf() on another one would wait in vain and fail, so a
  // new button has to be added here. The counts go on when the dialog is rebuilt.
  for (const int id : {int(wxID_OK), int(res::IDC_SELECT_GK), int(res::IDC_ANALYSE),
                       int(res::IDC_SELECT_BL), int(res::IDC_START),
                       int(res::IDC_KARTENANSICHT)}) {
    Knopf(id).Bind(wxEVT_BUTTON, [this](wxCommandEvent& ereignis) {
      ++knopf_klicks_[ereignis.GetId()];
      // Without Skip() the event would end here and the dialog's own handler would not run.
      ereignis.Skip();
    });
  }
}

// May be called with no dialog open, as the first NeuerDialog() does. The hook's pointer is
// cleared so that a later dialog at the same address is not mistaken for the main one.
void DialogTest::SchliesseDialog() {
  if (!dlg_) return;
  dlg_->Hide();
  modal_.hauptdialog = nullptr;
  dlg_.reset();
  Pumpe(10);
}

wxTextCtrl& DialogTest::GkFeld() {
  return *wxStaticCast(dlg_->FindWindow(res::IDC_GK_FILE), wxTextCtrl);
}
wxTextCtrl& DialogTest::BlFeld() {
  return *wxStaticCast(dlg_->FindWindow(res::IDC_BL_FILE), wxTextCtrl);
}
wxComboBox& DialogTest::Zuweisung() {
  return *wxStaticCast(dlg_->FindWindow(res::IDC_ZUWEISUNG), wxComboBox);
}
wxComboBox& DialogTest::Ellipsoid() {
  return *wxStaticCast(dlg_->FindWindow(res::IDC_ELLIPSOID), wxComboBox);
}
// The resource number of the OK button is mapped to wxID_OK, the id the button is looked up by;
// Knopfdruecke() maps it the same way.
wxButton& DialogTest::Knopf(int id) {
  return *wxStaticCast(dlg_->FindWindow(id == res::IDOK ? wxID_OK : id), wxButton);
}

void DialogTest::Zeige() {
  dlg_->Show();
  dlg_->Raise();
  EXPECT_TRUE(WarteBis([this] { return dlg_->IsShownOnScreen(); }));
  // IsShownOnScreen() reflects only the toolkit's own state; the extra time lets the window really
  // appear before real input is sent to it.
  Pumpe(150);
}

// The entry is picked first so that the handler finds it in place; SetSelection() itself sends no
// event. All rows are cleared before one is set, or earlier selections would remain.
void DialogTest::Zuweise(int zeile, int eintrag) {
  Zuweisung().SetSelection(eintrag);
  wxListCtrl& liste = *Dlg().m_listFelder;
  const long beide = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (int r = 0; r < liste.GetItemCount(); ++r) liste.SetItemState(r, 0, beide);
  liste.SetItemState(zeile, beide, beide);
  Dlg().OnNMClickFeldliste();
}

// The handlers have finished when this returns, as no event loop is involved. The click counter
// rises here as well.
void DialogTest::Druecke(int id) {
  wxButton& knopf = Knopf(id);
  wxCommandEvent ereignis(wxEVT_BUTTON, knopf.GetId());
  ereignis.SetEventObject(&knopf);
  knopf.ProcessWindowEvent(ereignis);
}

void DialogTest::Klicke(wxPoint bildschirm, int modifikatoren) {
  // Two clicks at one place within the double-click time would be a double
  // click.
  if (bildschirm == letzter_klick_) {
    // Waits only for the rest of the 700 ms: if the last click at this place was 200 ms ago,
    // events are processed for another 500 ms.
    const auto frei = letzte_klickzeit_ + std::chrono::milliseconds(700);
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt < frei)
      Pumpe(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(frei - jetzt).count()));
  }
  wxUIActionSimulator simulator;
  simulator.MouseMove(bildschirm);
  Pumpe(30);
  if (modifikatoren & wxMOD_CONTROL) simulator.KeyDown(WXK_CONTROL);
  if (modifikatoren & wxMOD_SHIFT) simulator.KeyDown(WXK_SHIFT);
  simulator.MouseClick();
  // The modifiers are released again, or they would stay pressed for later input.
  if (modifikatoren & wxMOD_SHIFT) simulator.KeyUp(WXK_SHIFT);
  if (modifikatoren & wxMOD_CONTROL) simulator.KeyUp(WXK_CONTROL);
  letzter_klick_ = bildschirm;
  letzte_klickzeit_ = std::chrono::steady_clock::now();
}

int DialogTest::Knopfdruecke(int id) const {
  const auto eintrag = knopf_klicks_.find(id == res::IDOK ? wxID_OK : id);
  return eintrag == knopf_klicks_.end() ? 0 : eintrag->second;
}

void DialogTest::KlickeKnopf(int id) {
  wxButton& knopf = Knopf(id);
  const wxRect rahmen = knopf.GetScreenRect();
  const int vorher = Knopfdruecke(id);
  // The middle of the button in screen coordinates: at (100, 200) with a size of 80x24 that is
  // (140, 212).
  Klicke(rahmen.GetPosition() + wxSize(rahmen.width / 2, rahmen.height / 2), 0);
  EXPECT_TRUE(WarteBis([&] { return Knopfdruecke(id) > vorher; }))
      << "the click on button " << id << " did not arrive";
  Pumpe(30);
}

void DialogTest::TastenInFeldliste(const std::vector<int>& tasten) {
  dlg_->m_listFelder->SetFocus();
  Pumpe(50);
  wxUIActionSimulator simulator;
  for (const int taste : tasten) {
    simulator.Char(taste);
    // Lets each key be handled before the next one is sent.
    Pumpe(60);
  }
}

void DialogTest::KlickeZeile(int zeile, int modifikatoren) {
  wxListCtrl& liste = *dlg_->m_listFelder;
  // A row scrolled out of view has a rectangle outside the client area, which KlickeInListe()
  // would reject.
  liste.EnsureVisible(zeile);
  Pumpe(30);
  wxRect rahmen;
  ASSERT_TRUE(liste.GetItemRect(zeile, rahmen)) << "row " << zeile;
  // 20 pixels from the left edge, or the middle if the row is narrower than 40: a width of 30
  // gives 15.
  KlickeInListe(wxPoint(rahmen.x + std::min(20, rahmen.width / 2), rahmen.y + rahmen.height / 2),
                modifikatoren);
}

void DialogTest::KlickeInListe(wxPoint punkt, int modifikatoren) {
  // Item rectangles of the generic list control are given in the control's
  // client coordinates, its header included.
  wxListCtrl& liste = *dlg_->m_listFelder;
  const wxSize sichtbar = liste.GetClientSize();
  // Stops before the click, which would otherwise hit some other window or control.
  ASSERT_TRUE(punkt.x >= 0 && punkt.y >= 0 && punkt.x < sichtbar.x && punkt.y < sichtbar.y)
      << "point " << punkt.x << "," << punkt.y << " lies outside the list ("
      << sichtbar.x << "x" << sichtbar.y << ")";
  const int vorher = linke_tasten_los_;
  Klicke(liste.ClientToScreen(punkt), modifikatoren);
  EXPECT_TRUE(WarteBis([&] { return linke_tasten_los_ > vorher; }))
      << "the click did not reach the field list";
  Pumpe(60);  // the dialog handles the click after the mouse event
}

int DialogTest::ZeigeModal(const std::function<void()>& aktion) {
  wxTimer notbremse;
  bool gebremst = false;
  // The timer also fires while `aktion` waits in Pumpe() or WarteBis(), since those process events
  // too.
  notbremse.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    gebremst = true;
    if (dlg_->IsModal()) dlg_->EndModal(kNotbremse);
  });
  notbremse.StartOnce(8000);
  // Queued before ShowModal(), which blocks until the dialog ends; its event loop then runs the
  // action. The action has to bring about the end of the dialog, or the timer does so after 8
  // seconds and the test fails.
  dlg_->CallAfter([this, &aktion] {
    EXPECT_TRUE(WarteBis([this] { return dlg_->IsShownOnScreen(); }));
    Pumpe(150);
    aktion();
  });
  const int code = dlg_->ShowModal();
  notbremse.Stop();
  EXPECT_FALSE(gebremst) << "the dialog did not end by itself";
  return code;
}

std::string DialogTest::Log() {
  // Flushed so that entries still buffered reach the file. With the dialog closed, the file is
  // read as it stands.
  if (dlg_) dlg_->engine().log().flush();
  return LiesDatei(LogPfad());
}

wxString DialogTest::Datei(const std::string& name, const std::string& inhalt) {
  const std::filesystem::path pfad = ordner_ / std::filesystem::u8path(name);
  SchreibeDatei(pfad, inhalt);
  return wxString::FromUTF8(pfad.u8string());
}

wxString DialogTest::Status() {
  wxString text = wxStaticCast(dlg_->FindWindow(res::IDC_STATUS), wxStaticText)->GetLabelText();
  text.Replace("\n", " ");
  return text;
}

std::vector<std::vector<wxString>> DialogTest::Listenzeilen() {
  wxListCtrl& liste = *dlg_->m_listFelder;
  std::vector<std::vector<wxString>> zeilen;
  for (int r = 0; r < liste.GetItemCount(); ++r) {
    std::vector<wxString> zeile;
    for (int s = 0; s < liste.GetColumnCount(); ++s) zeile.push_back(liste.GetItemText(r, s));
    zeilen.push_back(zeile);
  }
  return zeilen;
}

std::vector<wxString> DialogTest::Spaltenkoepfe() {
  wxListCtrl& liste = *dlg_->m_listFelder;
  std::vector<wxString> koepfe;
  for (int s = 0; s < liste.GetColumnCount(); ++s) {
    wxListItem spalte;
    // GetColumn() fills in only what the mask asks for; without it the text would stay empty.
    spalte.SetMask(wxLIST_MASK_TEXT);
    liste.GetColumn(s, spalte);
    koepfe.push_back(spalte.GetText());
  }
  return koepfe;
}

// Reads the engine's table rather than the list control, so a test can check the data apart from
// what Listenzeilen() shows.
std::vector<std::string> DialogTest::Formate() {
  std::vector<std::string> formate;
  for (const FeldSatz& satz : dlg_->engine().tabelle().feld_liste())
    formate.push_back(KennzeichenText(satz.kennzeichen));
  return formate;
}

}  // namespace zekomat::app::test
