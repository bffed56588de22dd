// A semicolon file around Dresden whose header calls the Rechtswert "Y": in
// zone 5 both orders of its numbers look like Gauss-Krüger coordinates, and
// the analysis proposes the one whose points lie in Germany, whatever the
// names say. The dialog labels that proposal, converts it without a word,
// and warns when the user swaps Rechtswert and Hochwert.
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// Field 2 holds the Rechtswerte (5.41 million), field 3 the Hochwerte
// (5.66 million); the header names them the other way round.
const char kDresden[] =
    "Punkt;Y;X\n"
    "1;5411000.10;5657000.20\n"
    "2;5412000.10;5658000.20\n"
    "3;5413500.00;5655000.00\n";

// Longitude and latitude of the three points on WGS84.
const char kDresdenBl[] = "13.729054 51.041303\n13.743065 51.050444\n13.765167 51.023710\n";

class VertauschtTest : public DialogTest {
 protected:
  // Analyses kDresden and expects the proposal of field 2 as the
  // Rechtswert and field 3 as the Hochwert; the result box is cleared.
  void Analysiere() {
    GkFeld().ChangeValue(Datei("dresden.csv", kDresden));
    Zeige();
    KlickeKnopf(res::IDC_ANALYSE);
    EXPECT_EQ(modal_.boxen,
              (std::vector<Meldungsbox>{Box(
                  "Die Punktdatei besteht aus 3 Feldern, getrennt durch Semikolon.\n"
                  "Feld 2 heißt „Y“ und enthält den Rechtswert: ZEKOMAT nennt den "
                  "Rechtswert X und den Hochwert Y.\n"
                  "Rechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).",
                  "Ergebnis der Analyse", wxOK | wxICON_INFORMATION)}));
    modal_.boxen.clear();
  }

  // Converts onto WGS84 into dresden.bl with a click on "Start".
  std::filesystem::path Starte() {
    const std::filesystem::path bl = Ordner() / "dresden.bl";
    Ellipsoid().SetSelection(Ellipsoid().FindString("WGS84"));
    BlFeld().ChangeValue(wxString::FromUTF8(bl.u8string()));
    KlickeKnopf(res::IDC_START);
    return bl;
  }

  std::vector<wxString> Formatspalte() {
    std::vector<wxString> spalte;
    for (const auto& zeile : Listenzeilen()) spalte.push_back(zeile.at(3));
    return spalte;
  }
};

// The header's names stand in the "Feld" column; the labels follow the
// numbers: "X" on the field named "Y", and the run gives the points around
// Dresden.
TEST_F(VertauschtTest, ProposalFollowsTheNumbersAndTheRunConvertsItSilently) {
  Analysiere();
  EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                {"1", "1", "Punkt", ""},
                                {"2", "5411000.10", "Y", "X"},
                                {"3", "5657000.20", "X", "Y"}}));
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y"}));
  EXPECT_EQ(Status(), wxString::FromUTF8("3 Felder gefunden – Rechtswert und Hochwert vorbelegt "
                                         "(Feld 2, Feld 3)."));
  // The map shows the proposal's points.
  EXPECT_EQ(Dlg().FindWindow(res::IDC_KARTENTEXT)->GetLabel(),
            "3 Punkte gezeigt, alle in Deutschland.");

  const std::filesystem::path bl = Starte();
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{}) << "the proposed order warns of nothing";
  EXPECT_EQ(LiesDatei(bl), kDresdenBl) << "the header line gives no BL line";
  EXPECT_EQ(OhneSekunden(Status()), "3 Punkte umgerechnet nach dresden.bl (WGS84) in #,# s.");
}

// The user swaps the proposed labels, with the mouse or with the keys: the
// points land in Moravia, outside the grid, and the run asks whether
// Rechtswert and Hochwert are swapped.
class TauschTest;
struct TauschFall {
  const char* name;
  std::function<void(TauschTest&)> tausche;
};
void PrintTo(const TauschFall& fall, std::ostream* os) { *os << fall.name; }

class TauschTest : public VertauschtTest, public testing::WithParamInterface<TauschFall> {
 public:
  // Picks `eintrag` in the assignment box and clicks row `zeile`.
  void WaehleUndKlicke(int eintrag, int zeile) {
    Zuweisung().SetSelection(eintrag);
    KlickeZeile(zeile);
  }
};

TEST_P(TauschTest, SwappedLabelsWarnOfPointsOutsideTheGrid) {
  Analysiere();
  ASSERT_EQ(Formatspalte(), (std::vector<wxString>{"", "X", "Y"}));
  GetParam().tausche(*this);
  ASSERT_EQ(Formatspalte(), (std::vector<wxString>{"", "Y", "X"}));
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "Y", "X"}));
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{}) << "relabelling says nothing";

  const std::filesystem::path bl = Starte();
  // All three data lines lie outside, the first in line 2 below the header.
  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{Box(
                "Punkte außerhalb des deutschen Gauß-Krüger-Netzes: 3 (erste: Zeile 2).\n"
                "Sind Rechtswert und Hochwert vertauscht?",
                wxString::FromUTF8("Plausibilität"), wxOK | wxICON_WARNING)}));
  EXPECT_EQ(OhneSekunden(Status()),
            wxString::FromUTF8("3 Punkte umgerechnet nach dresden.bl (WGS84) in #,# s. "
                               "3 Punkte außerhalb des Netzes."));
  const std::string bl_text = LiesDatei(bl);
  EXPECT_EQ(Zeilen(bl_text).size(), 3u) << bl_text;
  EXPECT_NE(bl_text, kDresdenBl);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, TauschTest,
    testing::Values(
        // "Hochwert" on field 2, then "Rechtswert" on field 3, by clicks.
        TauschFall{"Klicks",
                   [](TauschTest& t) {
                     t.WaehleUndKlicke(2, 1);
                     t.WaehleUndKlicke(1, 2);
                   }},
        // Y on the second row, X on the third, with the keys in the list.
        TauschFall{"Tasten",
                   [](TauschTest& t) {
                     t.TastenInFeldliste({WXK_HOME, WXK_DOWN, 'y', WXK_DOWN, 'x'});
                   }}),
    [](const testing::TestParamInfo<TauschFall>& info) { return info.param.name; });

}  // namespace
}  // namespace zekomat::app::test
