// The status line at the bottom of the dialog: what an analysis found, what
// a run converted, where to and how fast, what it warns about, and why
// nothing was done.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/statuszeile.h"
#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// One input file for the analysis and the status line it must give. In the status texts the
// Rechtswert field comes first, so a file with 5500000 in field 2 and 3500000 in field 3 must read
// "(Feld 3, Feld 2)".
struct AnalyseStatusFall {
  const char* name;
  // An empty string would still create a file, so only nullopt stands for a missing one.
  std::optional<std::string> datei;  // none: the file does not exist
  const char* status;
};
// GoogleTest finds this overload by the type's namespace and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const AnalyseStatusFall& fall, std::ostream* os) { *os << fall.name; }

// WithParamInterface adds only GetParam(). TestWithParam would bring a second testing::Test base
// beside the one of the fixture.
class AnalyseStatusTest : public DialogTest,
                          public testing::WithParamInterface<AnalyseStatusFall> {};

TEST_P(AnalyseStatusTest, StatusLineSaysWhatTheAnalysisFound) {
  const AnalyseStatusFall& fall = GetParam();
  Zeige();
  EXPECT_EQ(Status(), "") << "nothing has happened yet";
  // Without content nothing creates "fehlt.pp", so the analysis meets a path that does not exist.
  GkFeld().ChangeValue(fall.datei ? Datei("punkte.pp", *fall.datei)
                                  : wxString::FromUTF8((Ordner() / "fehlt.pp").u8string()));
  KlickeKnopf(res::IDC_ANALYSE);
  // Holds for failed analyses too: each case expects exactly one box in addition to the status
  // line.
  EXPECT_EQ(modal_.boxen.size(), 1u) << "the message boxes stay as they were";
  EXPECT_EQ(Status(), wxString::FromUTF8(fall.status));
}

// The lambda at the end makes the case name part of the test name, as in
// "Faelle/AnalyseStatusTest.StatusLineSaysWhatTheAnalysisFound/EinFeld". Names must therefore be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Faelle, AnalyseStatusTest,
    testing::Values(
        AnalyseStatusFall{"Vorbelegt", kVierFelder,
                          "4 Felder gefunden – Rechtswert und Hochwert vorbelegt (Feld 2, Feld 3)."},
        AnalyseStatusFall{"VorbelegtVertauscht",
                          "1001  5500000.000  3500000.000\n1002  5567890.456  3456789.123\n",
                          "3 Felder gefunden – Rechtswert und Hochwert vorbelegt (Feld 3, Feld 2)."},
        AnalyseStatusFall{"OhneVorschlag", kOhneVorschlag,
                          "4 Felder gefunden – bitte Rechtswert und Hochwert zuweisen."},
        AnalyseStatusFall{"EinFeld", "1001 \n1002 \n",
                          "1 Feld gefunden – bitte Rechtswert und Hochwert zuweisen."},
        AnalyseStatusFall{"DateiFehlt", std::nullopt,
                          "Keine Analyse: Die GK-Datei konnte nicht geöffnet werden."},
        // No separator after field 1 in the second line.
        AnalyseStatusFall{"KeinTrennzeichen",
                          "1001 3500000.000 5500000.000\n10021 3456789.123\n",
                          "Analyse abgebrochen."}),
    [](const testing::TestParamInfo<AnalyseStatusFall>& info) { return info.param.name; });

// Points inside and outside the grid, one without a valid Rechtswert, a
// line of more than 499 characters and text behind a Ctrl-Z in line 6.
const std::string kMitWarnungen = "# Nr  Rechtswert   Hochwert\n"
                                  "1001  3500000.000  5500000.000\n"
                                  "1002  35000x0.000  5500000.000\n"
                                  "1003  7500000.000  5500000.000\n"
                                  "1004  3456789.123  5567890.456" +
                                  std::string(480, ' ') + "x\n" +
                                  "\x1a" "Rest\n";

struct LaufStatusFall {
  const char* name;
  std::string datei;
  // Counts from 0: GRS80, WGS84, Bessel, ETRS89. The status line shortens entry 2 to "Bessel".
  int ellipsoid;  // entry of the ellipsoid box
  // May be nullptr, which makes an empty function that the test skips.
  std::function<void(DialogTest&)> vorbereitung;  // after the analysis
  // Must not be empty, since the test looks at its first character: a leading '/' marks a path
  // taken as it is, anything else goes below the test folder.
  const char* bl;  // the BL file's name in the test folder, or a path
  const char* status;
};
void PrintTo(const LaufStatusFall& fall, std::ostream* os) { *os << fall.name; }

// The fields of kMitWarnungen: the Rechtswert in the first, the Hochwert in
// the second.
void RechtsUndHochInFeld1Und2(DialogTest& t) {
  t.Zuweise(1, 1);
  t.Zuweise(2, 2);
}

class LaufStatusTest : public DialogTest, public testing::WithParamInterface<LaufStatusFall> {};

TEST_P(LaufStatusTest, StatusLineSaysWhatTheRunDid) {
  const LaufStatusFall& fall = GetParam();
  GkFeld().ChangeValue(Datei("punkte.pp", fall.datei));
  Druecke(res::IDC_ANALYSE);
  if (fall.vorbereitung) fall.vorbereitung(*this);
  Ellipsoid().SetSelection(fall.ellipsoid);
  const std::string bl = fall.bl;
  BlFeld().ChangeValue(bl.front() == '/' ? wxString::FromUTF8(bl)
                                         : wxString::FromUTF8((Ordner() / bl).u8string()));
  Zeige();
  wxWindow& status = *Dlg().FindWindow(res::IDC_STATUS);
  const wxRect platz = status.GetRect();
  KlickeKnopf(res::IDC_START);
  EXPECT_EQ(OhneSekunden(Status()), wxString::FromUTF8(fall.status));
  // A long text breaks into lines: the line keeps its place and size, which
  // holds all of them at the size the dialog opens with.
  EXPECT_EQ(status.GetRect(), platz);
  EXPECT_EQ(Dlg().GetClientSize(), Dlg().GetMinClientSize());
  EXPECT_GE(platz.height, 5 * status.GetCharHeight());
  wxStaticText probe(&Dlg(), wxID_ANY, wxString());
  probe.SetLabelText(Status());
  probe.Wrap(platz.width);
  EXPECT_LE(probe.GetBestSize().y, platz.height) << Utf8(probe.GetLabelText());
  EXPECT_LT(platz.GetRight(), Knopf(wxID_OK).GetRect().x);
  EXPECT_LT(platz.GetBottom(), Dlg().GetClientSize().y);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, LaufStatusTest,
    testing::Values(
        LaufStatusFall{"ZweiPunkteGrs80", kVierFelder, 0, nullptr, "punkte.bl",
                       "2 Punkte umgerechnet nach punkte.bl (GRS80) in #,# s."},
        LaufStatusFall{"EinPunktBessel", "1001  3500000.000  5500000.000\n", 2, nullptr,
                       "ergebnis.bl", "1 Punkt umgerechnet nach ergebnis.bl (Bessel) in #,# s."},
        LaufStatusFall{"ZweiPunkteAmtlich", kVierFelder, 3, nullptr, "punkte.bl",
                       "2 Punkte umgerechnet nach punkte.bl (ETRS89, amtlich, BeTA2007) in #,# s. "
                       "Gitter: BeTA2007 2 Punkte."},
        // A point of the Eifel (6.85 degrees east) is far west of zone 33.
        LaufStatusFall{"EinPunktUtm33WeitAusserhalb", "1001  2560000.000  5600000.000\n", 5,
                       nullptr, "punkte.bl",
                       "1 Punkt umgerechnet nach punkte.bl (ETRS89/UTM 33, amtlich, BeTA2007) in "
                       "#,# s. Gitter: BeTA2007 1 Punkt. 1 Punkt weit außerhalb der UTM-Zone."},
        LaufStatusFall{"Warnungen", kMitWarnungen, 1,
                       RechtsUndHochInFeld1Und2,
                       "punkte.bl",
                       "4 Punkte umgerechnet nach punkte.bl (WGS84) in #,# s. 1 Zeile ohne "
                       "gültige Koordinaten, 1 Punkt außerhalb des Netzes, 1 Zeile mit mehr als "
                       "499 Zeichen, Rest hinter Strg-Z in Zeile 6 nicht gelesen."},
        // Four lines at the width the dialog opens with.
        LaufStatusFall{"LangerNameUndWarnungen", kMitWarnungen, 1,
                       RechtsUndHochInFeld1Und2,
                       "Umrechnung Baugebiet Nordwest, Aufmaß März 2026.bl",
                       "4 Punkte umgerechnet nach Umrechnung Baugebiet Nordwest, Aufmaß März "
                       "2026.bl (WGS84) in #,# s. 1 Zeile ohne gültige Koordinaten, 1 Punkt "
                       "außerhalb des Netzes, 1 Zeile mit mehr als 499 Zeichen, Rest hinter "
                       "Strg-Z in Zeile 6 nicht gelesen."},
        // On the official route the "Gitter:" line too.
        LaufStatusFall{"LangerNameUndWarnungenAmtlich", kMitWarnungen, 3,
                       RechtsUndHochInFeld1Und2,
                       "Umrechnung Baugebiet Nordwest, Aufmaß März 2026.bl",
                       "4 Punkte umgerechnet nach Umrechnung Baugebiet Nordwest, Aufmaß März "
                       "2026.bl (ETRS89, amtlich, BeTA2007) in #,# s. Gitter: BeTA2007 2 Punkte. 2 "
                       "Zeilen ohne gültige Koordinaten, 1 Zeile mit mehr als 499 Zeichen, Rest "
                       "hinter Strg-Z in Zeile 6 nicht gelesen."},
        LaufStatusFall{"ZuweisungFehlt", kOhneVorschlag, 0, nullptr, "punkte.bl",
                       "Keine Umrechnung: Rechtswert und Hochwert sind nicht zugewiesen."},
        LaufStatusFall{"AnalyseFehlt", kVierFelder, 0,
                       [](DialogTest& t) { t.GkFeld().ChangeValue(t.Datei("neu.pp", kVierFelder)); },
                       "punkte.bl", "Keine Umrechnung: Die GK-Datei ist nicht analysiert."},
        LaufStatusFall{"BlIstGk", kVierFelder, 0, nullptr, "punkte.pp",
                       "Keine Umrechnung: Die BL-Datei ist die GK-Datei."},
        LaufStatusFall{"BlOrdnerFehlt", kVierFelder, 0, nullptr, "fehlt/punkte.bl",
                       "Keine Umrechnung: Die BL-Datei konnte nicht angelegt werden."},
        LaufStatusFall{"GeraetVoll", kVierFelder, 0, nullptr, "/dev/full",
                       "Umrechnung abgebrochen: Die BL-Datei konnte nicht geschrieben werden."}),
    [](const testing::TestParamInfo<LaufStatusFall>& info) { return info.param.name; });

// Where the run could take a state's grid, the route is named without
// BeTA2007 and the "Gitter:" line says which grids took how many points.
TEST(StatusNachLauf, NamesTheGridsOfTheOfficialRoute) {
  LaufErgebnis e;
  e.datenzeilen = 1502;
  e.gitter = {{"BeTA2007", 1500}, {"BWTA2017", 0}, {"HeTa2010", 2}};
  EXPECT_EQ(StatusNachLauf(e, "punkte.bl", *RouteNachName("ETRS89"), 0.3),
            wxString::FromUTF8("1.502 Punkte umgerechnet nach punkte.bl (ETRS89, amtlich) in 0,3 "
                               "s. Gitter: BeTA2007 1.500 Punkte, HeTa2010 2 Punkte."));
  EXPECT_EQ(StatusNachLauf(e, "punkte.bl", *RouteNachName("UTM32"), 0.3),
            wxString::FromUTF8("1.502 Punkte umgerechnet nach punkte.bl (ETRS89/UTM 32, amtlich) "
                               "in 0,3 s. Gitter: BeTA2007 1.500 Punkte, HeTa2010 2 Punkte."));
  e.gitter.resize(1);
  e.gitter[0].punkte = 1502;
  EXPECT_EQ(StatusNachLauf(e, "punkte.bl", *RouteNachName("ETRS89"), 0.3),
            wxString::FromUTF8("1.502 Punkte umgerechnet nach punkte.bl (ETRS89, amtlich, "
                               "BeTA2007) in 0,3 s. Gitter: BeTA2007 1.502 Punkte."));
}

}  // namespace
}  // namespace zekomat::app::test
