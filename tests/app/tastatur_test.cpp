// The dialog with the keyboard alone: Enter in the path fields, Enter and
// the mnemonics on the buttons, Enter where it has no use, and the column
// assignment with keys in the field list.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// The BL lines of the two points of kVierFelder onto GRS80.
const char kVierFelderBl[] = "8.998957 49.636715\n8.393153 50.245505\n";

using TastaturTest = DialogTest;

TEST_F(TastaturTest, EnterInTheGkFieldAnalysesTheTypedFile) {
  const wxString gk = Datei("neu.pp", kVierFelder);
  GkFeld().ChangeValue(wxString::FromUTF8(Ordner().u8string()) + "/");
  Zeige();
  Tippe(GkFeld(), "neu.pp", WXK_RETURN);
  ASSERT_TRUE(WarteBis([this] { return !modal_.boxen.empty(); })) << "no analysis";
  Pumpe(50);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(kVierFelderErgebnis, "Ergebnis der Analyse",
                                                        wxOK | wxICON_INFORMATION)}));
  EXPECT_NE(Log().find("\nm_sIN=" + Utf8(gk) + "\n"), std::string::npos) << Log();
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));
  EXPECT_EQ(Dlg().m_listFelder->GetItemCount(), 4);
  EXPECT_TRUE(Dlg().IsShown()) << "Enter ends the dialog no more";
}

TEST_F(TastaturTest, EnterInTheBlFieldStartsTheRun) {
  GkFeld().ChangeValue(Datei("punkte.pp", kVierFelder));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();
  BlFeld().ChangeValue(wxString::FromUTF8(Ordner().u8string()) + "/");
  Zeige();
  Tippe(BlFeld(), "punkte.bl", WXK_RETURN);
  const std::filesystem::path bl = Ordner() / "punkte.bl";
  ASSERT_TRUE(WarteBis([&] { return LiesDatei(bl) == kVierFelderBl; })) << LiesDatei(bl);
  Pumpe(50);

  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
  EXPECT_NE(Log().find("\nm_sBL=" + bl.u8string() + "\n"), std::string::npos) << Log();
  EXPECT_TRUE(Dlg().IsShown());
}

// Enter in the assignment box or in the list has no use there: it ends
// nothing and presses no button.
TEST_F(TastaturTest, EnterWhereItHasNoUseDoesNothing) {
  GkFeld().ChangeValue(Datei("punkte.pp", kVierFelder));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();
  Zeige();
  const int analysen = Knopfdruecke(res::IDC_ANALYSE);
  for (wxWindow* fenster : {static_cast<wxWindow*>(&Zuweisung()),
                            static_cast<wxWindow*>(Dlg().m_listFelder)}) {
    Tippe(*fenster, "", WXK_RETURN);
    Pumpe(150);
    EXPECT_TRUE(Dlg().IsShown()) << "control " << fenster->GetId();
  }
  for (const int id : {int(res::IDC_SELECT_GK), int(res::IDC_ANALYSE), int(res::IDC_SELECT_BL),
                       int(res::IDC_START), int(wxID_OK)})
    EXPECT_EQ(Knopfdruecke(id), id == res::IDC_ANALYSE ? analysen : 0) << "button " << id;
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
}

// A key that presses a button: Enter or the blank on the focused button, or
// Alt and the button's underlined letter from the GK field.
struct KnopfFall {
  const char* name;
  int id;
  int taste;
  int modifikatoren;
  bool auf_dem_knopf;  // the button has the focus, else the GK field
};
void PrintTo(const KnopfFall& fall, std::ostream* os) { *os << fall.name; }

class KnopfTasteTest : public DialogTest, public testing::WithParamInterface<KnopfFall> {};

TEST_P(KnopfTasteTest, KeyPressesTheButtonAndNoOther) {
  const KnopfFall& fall = GetParam();
  const bool waehler = fall.id == res::IDC_SELECT_GK || fall.id == res::IDC_SELECT_BL;
  if (waehler) antworten_ = {std::nullopt};
  Zeige();
  wxWindow& ziel = fall.auf_dem_knopf ? static_cast<wxWindow&>(Knopf(fall.id))
                                      : static_cast<wxWindow&>(GkFeld());
  Tippe(ziel, "", fall.taste, fall.modifikatoren);
  EXPECT_TRUE(WarteBis([&] { return Knopfdruecke(fall.id) > 0; })) << "the button was not pressed";
  Pumpe(100);

  for (const int id : {int(res::IDC_SELECT_GK), int(res::IDC_ANALYSE), int(res::IDC_SELECT_BL),
                       int(res::IDC_START)})
    EXPECT_EQ(Knopfdruecke(id), id == fall.id ? 1 : 0) << "button " << id;
  EXPECT_EQ(wahlen_.size(), waehler ? 1u : 0u);
  EXPECT_TRUE(Dlg().IsShown());
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, KnopfTasteTest,
    testing::Values(KnopfFall{"EnterAufSelectGk", res::IDC_SELECT_GK, WXK_RETURN, 0, true},
                    KnopfFall{"EnterAufAnalyse", res::IDC_ANALYSE, WXK_RETURN, 0, true},
                    KnopfFall{"LeertasteAufAnalyse", res::IDC_ANALYSE, WXK_SPACE, 0, true},
                    KnopfFall{"EnterAufSelectBl", res::IDC_SELECT_BL, WXK_RETURN, 0, true},
                    KnopfFall{"EnterAufStart", res::IDC_START, WXK_RETURN, 0, true},
                    KnopfFall{"AltA", res::IDC_ANALYSE, 'a', wxMOD_ALT, false},
                    KnopfFall{"AltS", res::IDC_START, 's', wxMOD_ALT, false}),
    [](const testing::TestParamInfo<KnopfFall>& info) { return info.param.name; });

class TastenzuweisungTest : public DialogTest {
 protected:
  // Presses the keys in the focused field list; the "Format" column and the
  // table must then show `kennzeichen`.
  void Tasten(const std::vector<int>& tasten, const std::vector<const char*>& kennzeichen) {
    wxUIActionSimulator simulator;
    for (const int taste : tasten) {
      simulator.Char(taste);
      Pumpe(60);
    }
    std::vector<wxString> liste;
    std::vector<std::string> tabelle;
    for (const char* k : kennzeichen) {
      liste.emplace_back(k);
      tabelle.emplace_back(k);
    }
    std::vector<wxString> spalte;
    for (const auto& zeile : Listenzeilen()) spalte.push_back(zeile.at(3));
    EXPECT_EQ(spalte, liste);
    EXPECT_EQ(Formate(), tabelle);
  }
};

TEST_F(TastenzuweisungTest, LettersLabelTheSelectedRowAndDeleteTakesTheLabelAway) {
  GkFeld().ChangeValue(Datei("punkte.pp", kOhneVorschlag));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();
  Zeige();
  Dlg().m_listFelder->SetFocus();
  Pumpe(50);

  Tasten({WXK_HOME, 'x'}, {"X", "", "", ""});
  Tasten({WXK_DOWN, 'y'}, {"X", "Y", "", ""});
  // R is the Rechtswert too: the "X" moves to this row.
  Tasten({WXK_DOWN, 'r'}, {"", "Y", "X", ""});
  Tasten({WXK_DOWN, 'h'}, {"", "", "X", "Y"});
  Tasten({WXK_UP, WXK_DELETE}, {"", "", "", "Y"});
  // N and P are the Punktnummer.
  Tasten({WXK_HOME, 'n'}, {"N", "", "", "Y"});
  Tasten({WXK_DOWN, 'p'}, {"", "N", "", "Y"});
  Tasten({WXK_DELETE}, {"", "", "", "Y"});
  // Other keys label nothing.
  Tasten({'q', WXK_HOME, 'a', WXK_BACK}, {"", "", "", "Y"});
  wxWindow* fokus = wxWindow::FindFocus();
  EXPECT_TRUE(fokus == Dlg().m_listFelder || fokus->GetParent() == Dlg().m_listFelder)
      << "the list has lost the focus";

  // The box's entry is not touched, and a click still labels with it.
  EXPECT_EQ(Zuweisung().GetSelection(), 0);
  Zuweisung().SetSelection(1);
  KlickeZeile(1);
  Tasten({}, {"", "X", "", "Y"});
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
}

TEST_F(TastenzuweisungTest, KeysInTheEmptyListChangeNothing) {
  Zeige();
  Dlg().m_listFelder->SetFocus();
  Pumpe(50);
  Tasten({'x', WXK_DOWN, 'y', WXK_DELETE}, {});
  EXPECT_EQ(Dlg().m_listFelder->GetColumnCount(), 0);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
}

}  // namespace
}  // namespace zekomat::app::test
