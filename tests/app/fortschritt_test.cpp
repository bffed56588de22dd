// The progress dialog during a long analysis or run, and cancelling the work
// with its "Abbrechen" button.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdio>
#include <regex>
#include <set>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// 150000 data lines of 33 bytes, about 5 MB: enough lines and blocks that
// each pass of the analysis and the run report progress several times.
constexpr int kPunkte = 150000;

std::string VielePunkte() {
  std::string inhalt;
  inhalt.reserve(kPunkte * 33u);
  char zeile[64];
  for (int i = 1; i <= kPunkte; ++i) {
    std::snprintf(zeile, sizeof zeile, "%6d  %7d.000  5500000.000\n", i, 3500000 + i % 1000);
    inhalt += zeile;
  }
  return inhalt;
}

// The progress dialog among the top-level windows, if one is there.
wxGenericProgressDialog* Fortschrittsdialog() {
  for (wxWindow* fenster : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(fenster)) return dialog;
  return nullptr;
}

// N of a text that matches `muster`, with (\d+) for N; -1 if it does not.
long long Zeilennummer(const wxString& text, const char* muster) {
  std::smatch treffer;
  const std::string utf8 = Utf8(text);
  if (!std::regex_match(utf8, treffer, std::regex(muster))) return -1;
  return std::stoll(treffer[1].str());
}

// Watches for the progress dialog every millisecond while the engine works:
// the dialog lets timers run whenever it is updated. With `abbrechen_nach`
// above 0 it presses "Abbrechen" once the dialog has shown that many texts,
// or with `abbrechen_ab_zeile` once it shows a line from there on.
class Fortschrittswache {
 public:
  explicit Fortschrittswache(int abbrechen_nach = 0, long long abbrechen_ab_zeile = 0)
      : abbrechen_nach_(abbrechen_nach), abbrechen_ab_zeile_(abbrechen_ab_zeile) {
    uhr_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Schaue(); });
    uhr_.Start(1);
  }
  ~Fortschrittswache() { uhr_.Stop(); }

  std::vector<wxString> texte;  // the texts it has shown, each once
  std::set<wxString> beschriftungen;  // every label it has shown
  wxString abbrechen;                 // the label of its cancel button
  wxWindow* eltern = nullptr;
  bool abgebrochen = false;

 private:
  void Schaue() {
    wxGenericProgressDialog* dialog = Fortschrittsdialog();
    if (dialog == nullptr || !dialog->IsShown()) return;
    eltern = dialog->GetParent();
    // The message comes first, before the labels of the elapsed time.
    bool erster = true;
    for (wxWindow* kind : dialog->GetChildren()) {
      auto* text = dynamic_cast<wxStaticText*>(kind);
      if (text == nullptr) continue;
      beschriftungen.insert(text->GetLabel());
      if (erster && (texte.empty() || texte.back() != text->GetLabel()))
        texte.push_back(text->GetLabel());
      erster = false;
    }
    if (auto* knopf = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)))
      abbrechen = knopf->GetLabelText();
    const bool bei_text = abbrechen_ab_zeile_ > 0 && !texte.empty() &&
                          Zeilennummer(texte.back(), "Zeile (\\d+)") >= abbrechen_ab_zeile_;
    const bool nach_texten =
        abbrechen_nach_ > 0 && static_cast<int>(texte.size()) >= abbrechen_nach_;
    if (abgebrochen || !(bei_text || nach_texten)) return;
    abgebrochen = true;
    auto* knopf = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
    if (knopf == nullptr || !knopf->IsShown() || !knopf->IsEnabled()) {
      ADD_FAILURE() << "the progress dialog has no usable cancel button";
      return;
    }
    wxCommandEvent ereignis(wxEVT_BUTTON, wxID_CANCEL);
    ereignis.SetEventObject(knopf);
    knopf->ProcessWindowEvent(ereignis);
  }

  const int abbrechen_nach_;
  const long long abbrechen_ab_zeile_;
  wxTimer uhr_;
};

class FortschrittTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Dlg().setze_fortschritt_ab(0);
    // The main thread reads the first half of the file and reports its
    // progress; on a machine with many threads its part would be too short.
    Dlg().engine().setze_threads(2);
    // A message box comes only after the progress dialog has gone.
    modal_.beim_zeigen = [this](wxDialog*) {
      if (Fortschrittsdialog() != nullptr) ++boxen_neben_fortschritt_;
      if (!Dlg().IsEnabled()) ++boxen_bei_gesperrtem_dialog_;
    };
    Zeige();
  }

  void TearDown() override {
    EXPECT_EQ(boxen_neben_fortschritt_, 0) << "a message box came while the progress dialog stood";
    EXPECT_EQ(boxen_bei_gesperrtem_dialog_, 0) << "a message box came while the dialog was disabled";
    DialogTest::TearDown();
  }

  // After the work: the progress dialog has gone and the dialog takes input.
  void ErwarteFortschrittWeg() {
    EXPECT_EQ(Fortschrittsdialog(), nullptr) << "the progress dialog is still there";
    EXPECT_TRUE(Dlg().IsEnabled());
  }

  wxString Analysiere(const std::string& name, const std::string& inhalt) {
    const wxString pfad = Datei(name, inhalt);
    GkFeld().ChangeValue(pfad);
    Druecke(res::IDC_ANALYSE);
    return pfad;
  }

  const std::vector<std::vector<wxString>> kVieleZeilen{{"1", "     1", "Feld1", ""},
                                                        {"2", "3500001.000", "Feld2", "X"},
                                                        {"3", "5500000.000", "Feld3", "Y"}};
  const Meldungsbox kDreiFelder =
      Box("Die Punkteatei besteht aus 3 Felder.\n"
          "Rechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).",
          "Ergebnis der Analyse", wxOK | wxICON_INFORMATION);

 private:
  int boxen_neben_fortschritt_ = 0;
  int boxen_bei_gesperrtem_dialog_ = 0;
};

TEST_F(FortschrittTest, AnalysisWithTheProgressDialogCompletes) {
  Fortschrittswache wache;
  Analysiere("viele.pp", VielePunkte());

  EXPECT_FALSE(wache.texte.empty()) << "no progress dialog came up";
  EXPECT_EQ(wache.eltern, &Dlg());
  // wxWidgets' own texts are German.
  EXPECT_EQ(wache.beschriftungen.count(wxString::FromUTF8("Benötigte Zeit:")), 1u);
  EXPECT_EQ(wache.beschriftungen.count("Elapsed time:"), 0u);
  EXPECT_EQ(wache.abbrechen, "Abbrechen");
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{kDreiFelder});
  EXPECT_EQ(Listenzeilen(), kVieleZeilen);
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y"}));
  EXPECT_EQ(Status(), wxString::FromUTF8(
                          "3 Felder gefunden – Rechtswert und Hochwert vorbelegt (Feld 2, Feld 3)."));
  ErwarteFortschrittWeg();
}

// Cancelled at the first progress report, or some reports later while the
// second thread reads its half of the file.
struct AnalyseAbbruchFall {
  const char* name;
  int abbrechen_nach;  // texts the progress dialog has shown
};
void PrintTo(const AnalyseAbbruchFall& fall, std::ostream* os) { *os << fall.name; }

class AnalyseAbbruchTest : public FortschrittTest,
                           public testing::WithParamInterface<AnalyseAbbruchFall> {};

TEST_P(AnalyseAbbruchTest, ListAndTableStayAsTheyWere) {
  Analysiere("gut.pp", kVierFelder);
  Zuweise(3, 2);  // field 4 the Hochwert instead of the proposed field 3
  const auto zeilen = Listenzeilen();
  ASSERT_EQ(zeilen.size(), 4u);
  ASSERT_EQ(zeilen[1][3], "X");
  ASSERT_EQ(zeilen[3][3], "Y");
  modal_.boxen.clear();

  {
    Fortschrittswache wache(GetParam().abbrechen_nach);
    Analysiere("viele.pp", VielePunkte());
    EXPECT_TRUE(wache.abgebrochen) << "the progress dialog showed only " << wache.texte.size()
                                   << " texts";
  }

  ASSERT_EQ(modal_.boxen.size(), 1u);
  EXPECT_EQ(modal_.boxen[0].titel, "Abbruch");
  EXPECT_EQ(modal_.boxen[0].art, wxOK | wxICON_WARNING);
  const long long zeile =
      Zeilennummer(modal_.boxen[0].text,
                   "Die Analyse wurde in Zeile (\\d+) abgebrochen\\.\n"
                   "Die Feldliste bleibt unverändert\\.");
  EXPECT_GE(zeile, 1) << Utf8(modal_.boxen[0].text);
  EXPECT_LE(zeile, kPunkte);
  EXPECT_EQ(Listenzeilen(), zeilen);
  EXPECT_EQ(Spaltenkoepfe().size(), 4u);
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "", "Y"}));
  EXPECT_EQ(Status(), "Analyse abgebrochen.");
  ErwarteFortschrittWeg();

  // The same file again, not cancelled, is analysed through.
  modal_.boxen.clear();
  Druecke(res::IDC_ANALYSE);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{kDreiFelder});
  EXPECT_EQ(Listenzeilen(), kVieleZeilen);
  ErwarteFortschrittWeg();
}

INSTANTIATE_TEST_SUITE_P(Faelle, AnalyseAbbruchTest,
                         testing::Values(AnalyseAbbruchFall{"SofortAbgebrochen", 1},
                                         AnalyseAbbruchFall{"SpaeterAbgebrochen", 3}),
                         [](const testing::TestParamInfo<AnalyseAbbruchFall>& info) {
                           return info.param.name;
                         });

TEST_F(FortschrittTest, CancelledRunLeavesTheBlFileAsItWasAndTheDialogGoesOn) {
  Analysiere("viele.pp", VielePunkte());
  ASSERT_EQ(modal_.boxen, std::vector<Meldungsbox>{kDreiFelder});
  modal_.boxen.clear();
  Zuweise(1, 1);
  Zuweise(2, 2);
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y"}));
  const std::filesystem::path bl = Ordner() / "viele.bl";
  SchreibeDatei(bl, "alt\n");
  antworten_ = {wxString::FromUTF8(bl.u8string())};
  Druecke(res::IDC_SELECT_BL);

  {
    Fortschrittswache wache(1);
    Druecke(res::IDC_START);
    EXPECT_TRUE(wache.abgebrochen) << "no progress dialog came up";
    EXPECT_EQ(wache.eltern, &Dlg());
  }

  ASSERT_EQ(modal_.boxen.size(), 1u);
  EXPECT_EQ(modal_.boxen[0].titel, "Abbruch");
  EXPECT_EQ(modal_.boxen[0].art, wxOK | wxICON_WARNING);
  const long long zeile =
      Zeilennummer(modal_.boxen[0].text,
                   "Die Umrechnung wurde nach Zeile (\\d+) abgebrochen\\.\n"
                   "Die BL-Datei bleibt unverändert\\.");
  EXPECT_GE(zeile, 1) << Utf8(modal_.boxen[0].text);
  EXPECT_LT(zeile, kPunkte);
  EXPECT_EQ(LiesDatei(bl), "alt\n");
  EXPECT_EQ(Status(), "Umrechnung abgebrochen.");
  ErwarteFortschrittWeg();

  // Start once more, not cancelled: the whole file.
  modal_.boxen.clear();
  {
    Fortschrittswache wache;
    Druecke(res::IDC_START);
    EXPECT_FALSE(wache.texte.empty()) << "no progress dialog came up";
  }
  EXPECT_TRUE(modal_.boxen.empty());
  const std::vector<std::string> bl_zeilen = Zeilen(LiesDatei(bl));
  EXPECT_EQ(bl_zeilen.size(), static_cast<std::size_t>(kPunkte));
  EXPECT_EQ(OhneSekunden(Status()), "150.000 Punkte umgerechnet nach viele.bl (GRS80) in #,# s.");
  ErwarteFortschrittWeg();
}

// "Abbrechen" pressed while the last block of the run is converted and
// written: the progress dialog takes the click at the run's next question,
// its last one, after the last block (or at the question before it). The
// BL file stays as it was, and the run says it was cancelled.
TEST_F(FortschrittTest, CancelAtTheEndOfTheRunLeavesTheBlFileAsItWas) {
  Analysiere("viele.pp", VielePunkte());
  ASSERT_EQ(modal_.boxen, std::vector<Meldungsbox>{kDreiFelder});
  modal_.boxen.clear();
  Zuweise(1, 1);
  Zuweise(2, 2);
  const std::filesystem::path bl = Ordner() / "viele.bl";
  SchreibeDatei(bl, "alt\n");
  antworten_ = {wxString::FromUTF8(bl.u8string())};
  Druecke(res::IDC_SELECT_BL);

  {
    // The lines of the last block, which holds fewer than a block's
    // (1 MiB): the dialog shows them only from the question before it on.
    Fortschrittswache wache(0, kPunkte - (1 << 20) / 33);
    Druecke(res::IDC_START);
    EXPECT_TRUE(wache.abgebrochen) << "the progress dialog never showed the last block";
  }

  ASSERT_EQ(modal_.boxen.size(), 1u);
  EXPECT_EQ(modal_.boxen[0].titel, "Abbruch");
  const long long zeile = Zeilennummer(modal_.boxen[0].text,
                                       "Die Umrechnung wurde nach Zeile (\\d+) abgebrochen\\.\n"
                                       "Die BL-Datei bleibt unverändert\\.");
  EXPECT_GE(zeile, kPunkte - (1 << 20) / 33) << Utf8(modal_.boxen[0].text);
  EXPECT_EQ(LiesDatei(bl), "alt\n");
  for (const auto& eintrag : std::filesystem::directory_iterator(Ordner()))
    EXPECT_NE(eintrag.path().filename().string().rfind(".zekomat-", 0), 0u)
        << "temporary file left: " << eintrag.path();
  EXPECT_EQ(Status(), "Umrechnung abgebrochen.");
  ErwarteFortschrittWeg();
}

}  // namespace
}  // namespace zekomat::app::test
