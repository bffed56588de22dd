// "Start" in the dialog: the whole job end to end, compared with zekomat-cli,
// the ellipsoid chosen, and the messages of a run that cannot begin.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// Runs zekomat-cli and gives its exit code.
int RufeCli(const std::vector<std::string>& argumente) {
  const std::string programm = Cli().string();
  std::vector<const char*> argv{programm.c_str()};
  for (const std::string& a : argumente) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return static_cast<int>(wxExecute(argv.data(), wxEXEC_BLOCK));
}

std::vector<std::string> OhneBanner(const std::string& log) {
  std::vector<std::string> zeilen = Zeilen(log);
  zeilen.erase(zeilen.begin(), zeilen.begin() + std::min<std::size_t>(2, zeilen.size()));
  return zeilen;
}

// The lines of examples/beispiel.pp that hold the points with these numbers.
std::vector<std::string> Beispielpunkte(const std::set<std::string>& nummern) {
  std::vector<std::string> punkte;
  for (const std::string& zeile : Zeilen(LiesDatei(Quelle() / "examples" / "beispiel.pp")))
    if (nummern.count(zeile.substr(0, zeile.find(' '))) != 0) punkte.push_back(zeile);
  return punkte;
}

// A line of fields in fixed columns as a spreadsheet writes it into a CSV
// file: separated by semicolons, with decimal commas.
std::string AlsCsv(const std::string& zeile) {
  std::istringstream felder(zeile);
  std::string csv;
  for (std::string feld; felder >> feld;) {
    std::replace(feld.begin(), feld.end(), '.', ',');
    csv += (csv.empty() ? "" : ";") + feld;
  }
  return csv;
}

class LaufTest : public DialogTest {
 public:
  // Analyses `inhalt` as the GK file and gives its path.
  wxString Analysiere(const std::string& inhalt = kVierFelder, const std::string& name = "punkte.pp") {
    const wxString pfad = Datei(name, inhalt);
    GkFeld().ChangeValue(pfad);
    Druecke(res::IDC_ANALYSE);
    EXPECT_EQ(modal_.boxen.size(), 1u);
    for (const Meldungsbox& box : modal_.boxen) EXPECT_EQ(box.titel, "Ergebnis der Analyse");
    modal_.boxen.clear();
    return pfad;
  }

  wxString Pfad(const std::string& name) {
    return wxString::FromUTF8((Ordner() / std::filesystem::u8path(name)).u8string());
  }
};

TEST_F(LaufTest, WholeJobGivesWhatZekomatCliGives) {
  const std::string gk = (Quelle() / "examples" / "beispiel.pp").string();
  const std::string bl = (Ordner() / "beispiel.bl").string();
  Zeige();

  antworten_ = {wxString::FromUTF8(gk)};
  KlickeKnopf(res::IDC_SELECT_GK);
  EXPECT_EQ(GkFeld().GetValue(), wxString::FromUTF8(gk));

  KlickeKnopf(res::IDC_ANALYSE);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(
                              "Die Punkteatei besteht aus 4 Felder.\n"
                              "Rechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).",
                              "Ergebnis der Analyse", wxOK | wxICON_INFORMATION)}));
  EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                {"1", "2001", "Feld1", ""},
                                {"2", "2506200.412", "Feld2", "X"},
                                {"3", "5627450.118", "Feld3", "Y"},
                                {"4", "173.40", "Feld4", ""}}));

  // Clicks that confirm the proposal change nothing.
  Zuweisung().SetSelection(1);
  KlickeZeile(1);
  Zuweisung().SetSelection(2);
  KlickeZeile(2);
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));

  Ellipsoid().SetSelection(Ellipsoid().FindString("WGS84"));
  antworten_ = {wxString::FromUTF8(bl)};
  KlickeKnopf(res::IDC_SELECT_BL);
  EXPECT_EQ(BlFeld().GetValue(), wxString::FromUTF8(bl));
  EXPECT_EQ(Ellipsoid().GetSelection(), 1);

  KlickeKnopf(res::IDC_START);
  EXPECT_EQ(modal_.boxen.size(), 1u) << "a complete run shows no message box";
  EXPECT_EQ(OhneSekunden(Status()), "12 Punkte umgerechnet nach beispiel.bl (WGS84) in #,# s.");

  // The BL file is complete when the run has ended, and so is the log.
  const std::string bl_dialog = LiesDatei(bl);
  EXPECT_EQ(Zeilen(bl_dialog).size(), 12u);
  EXPECT_EQ(bl_dialog.substr(0, bl_dialog.find('\n')), "6.087290 50.782460");
  const std::string log_nach_lauf = LiesDatei(LogPfad());
  EXPECT_NE(log_nach_lauf.find("BL-Zeile=12 "), std::string::npos) << log_nach_lauf;

  SchliesseDialog();
  const std::vector<std::string> log = OhneBanner(LiesDatei(LogPfad()));
  // The analysis's lines, then the run's.
  ASSERT_EQ(log.size(), 1 + 5 + 4 + 4 + 2 + 2 * 12u) << LiesDatei(LogPfad());
  EXPECT_EQ(log[0], "m_sIN=" + gk);
  EXPECT_EQ(log[1], "ANA feld_amin[1]=0 feld_emax[1]=3 feld_tr[1]=4");
  EXPECT_EQ(log[11], "Liste amin=6 emax=16 tr=17  feld=2506200.412 format=X");
  EXPECT_EQ(log[12], "Liste amin=19 emax=29 tr=30  feld=5627450.118 format=Y");
  EXPECT_EQ(log[13], "Liste amin=33 emax=38 tr=39  feld=173.40 format=");
  EXPECT_EQ(log[14], "m_sIN=" + gk);
  EXPECT_EQ(log[15], "m_sBL=" + bl);
  EXPECT_EQ(log[16], "GK-Zeile=1 xwert=2506200.412 ywert=5627450.118");
  EXPECT_EQ(log[17], "BL-Zeile=1 xwert=50.782460 ywert=6.087290");

  // zekomat-cli on the same files writes the same BL file and the same log,
  // but for the labels of the field list: it names the proposal, the dialog
  // labels the fields.
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", "WGS84", "--protokoll",
                     (Ordner() / "cli.txt").string(), gk, bl}),
            0);
  EXPECT_EQ(LiesDatei(bl), bl_dialog);
  std::vector<std::string> cli_log = OhneBanner(LiesDatei(Ordner() / "cli.txt"));
  ASSERT_EQ(cli_log.size(), log.size());
  EXPECT_EQ(cli_log[11] + "X", log[11]);
  EXPECT_EQ(cli_log[12] + "Y", log[12]);
  cli_log[11] = log[11];
  cli_log[12] = log[12];
  EXPECT_EQ(cli_log, log);
}

// A CSV file as a spreadsheet writes it: a header line that names the
// fields, semicolons, decimal commas, CR LF. The list shows the names, the
// header proposes the fields, and the BL file is the one that the same
// points in fixed columns give.
TEST_F(LaufTest, CsvFileGivesWhatTheSamePointsInFixedColumnsGive) {
  const std::vector<std::string> punkte = Beispielpunkte({"2001", "3002", "4003", "5002"});
  ASSERT_EQ(punkte.size(), 4u);
  std::string spalten;
  std::string csv = "Nr;Rechtswert;Hochwert;H\xc3\xb6he\r\n";
  for (const std::string& zeile : punkte) {
    spalten += zeile + "\n";
    csv += AlsCsv(zeile) + "\r\n";
  }
  const wxString gk = Datei("punkte.csv", csv);
  const wxString spalten_gk = Datei("spalten.pp", spalten);
  const wxString bl = Pfad("punkte.bl");
  Zeige();

  antworten_ = {gk};
  KlickeKnopf(res::IDC_SELECT_GK);
  EXPECT_EQ(GkFeld().GetValue(), gk);
  KlickeKnopf(res::IDC_ANALYSE);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(
                              "Die Punktdatei besteht aus 4 Feldern, getrennt durch Semikolon.\n"
                              "Rechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).",
                              "Ergebnis der Analyse", wxOK | wxICON_INFORMATION)}));
  EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                {"1", "2001", "Nr", ""},
                                {"2", "2506200,412", "Rechtswert", "X"},
                                {"3", "5627450,118", "Hochwert", "Y"},
                                {"4", "173,40", L"H\u00f6he", ""}}));
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));

  EXPECT_EQ(Ellipsoid().GetValue(), "GRS80");
  antworten_ = {bl};
  KlickeKnopf(res::IDC_SELECT_BL);
  EXPECT_EQ(BlFeld().GetValue(), bl);
  modal_.boxen.clear();
  KlickeKnopf(res::IDC_START);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{}) << "a complete run shows no message";

  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", "GRS80", Utf8(spalten_gk), Utf8(Pfad("cli.bl"))}),
            0);
  const std::string erwartet = LiesDatei(Utf8(Pfad("cli.bl")));
  EXPECT_EQ(Zeilen(erwartet).size(), 4u) << "the header line gives no BL line";
  EXPECT_EQ(LiesDatei(Utf8(bl)), erwartet);

  // The analysis's trace: the separator, the fields of the first data line,
  // and the list with the dialog's labels and the header's names.
  const std::vector<std::string> log = OhneBanner(Log());
  ASSERT_GE(log.size(), 10u) << Log();
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 10),
            (std::vector<std::string>{"m_sIN=" + Utf8(gk), "Trennung=Semikolon",
                                      "Feld 1 feld[i]=2001", "Feld 2 feld[i]=2506200,412",
                                      "Feld 3 feld[i]=5627450,118", "Feld 4 feld[i]=173,40",
                                      "Liste feld=2001 format= name=Nr",
                                      "Liste feld=2506200,412 format=X name=Rechtswert",
                                      "Liste feld=5627450,118 format=Y name=Hochwert",
                                      "Liste feld=173,40 format= name=H\xc3\xb6he"}))
      << Log();
}

// Analysis, proposal, BL file, start: no assignment by hand.
TEST_F(LaufTest, ProposalLetsTheRunStartRightAway) {
  const wxString gk = Analysiere();
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));
  antworten_ = {Pfad("punkte.bl")};
  Druecke(res::IDC_SELECT_BL);
  Druecke(res::IDC_START);
  EXPECT_TRUE(modal_.boxen.empty());

  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", Utf8(gk), Utf8(Pfad("cli.bl"))}), 0);
  EXPECT_EQ(LiesDatei(Utf8(Pfad("punkte.bl"))), LiesDatei(Utf8(Pfad("cli.bl"))));
}

// "Punktnummer" in the assignment box labels the field clicked "N": every
// BL line begins with its point's number. A BL file named ".geojson" is a
// GeoJSON file, the one zekomat-cli writes with -n.
TEST_F(LaufTest, PunktnummerBeginsEveryBlLineAndTheExtensionChoosesTheFormat) {
  const wxString gk = Analysiere();
  Zuweise(0, Zuweisung().FindString("Punktnummer"));
  EXPECT_EQ(Formate(), (std::vector<std::string>{"N", "X", "Y", ""}));
  EXPECT_EQ(Listenzeilen().at(0).at(3), "N");

  BlFeld().ChangeValue(Pfad("punkte.bl"));
  Druecke(res::IDC_START);
  EXPECT_TRUE(modal_.boxen.empty());
  std::vector<std::string> gk_zeilen = Zeilen(LiesDatei(Utf8(gk)));
  gk_zeilen.erase(gk_zeilen.begin());  // the comment line
  const std::vector<std::string> bl_zeilen = Zeilen(LiesDatei(Utf8(Pfad("punkte.bl"))));
  ASSERT_EQ(bl_zeilen.size(), gk_zeilen.size());
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", Utf8(gk), Utf8(Pfad("ohne.bl"))}), 0);
  const std::vector<std::string> ohne_nummer = Zeilen(LiesDatei(Utf8(Pfad("ohne.bl"))));
  ASSERT_EQ(ohne_nummer.size(), gk_zeilen.size());
  for (std::size_t i = 0; i < gk_zeilen.size(); ++i)
    EXPECT_EQ(bl_zeilen[i], gk_zeilen[i].substr(0, gk_zeilen[i].find(' ')) + " " + ohne_nummer[i]);

  BlFeld().ChangeValue(Pfad("punkte.geojson"));
  Druecke(res::IDC_START);
  EXPECT_TRUE(modal_.boxen.empty());
  EXPECT_EQ(OhneSekunden(Status()), std::to_string(gk_zeilen.size()) +
                                        " Punkte umgerechnet nach punkte.geojson (GRS80) in #,# s.");
  std::filesystem::create_directory(Ordner() / "cli");
  const std::string cli_geojson = Utf8(Pfad("cli/punkte.geojson"));
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-n", "1", Utf8(gk), cli_geojson}), 0);
  const std::string geojson = LiesDatei(Utf8(Pfad("punkte.geojson")));
  EXPECT_EQ(geojson, LiesDatei(cli_geojson));
  EXPECT_NE(geojson.find("\"nr\": \"" + gk_zeilen[0].substr(0, gk_zeilen[0].find(' ')) + "\""),
            std::string::npos)
      << geojson;
}

// A key pressed on the focused control, with modifiers.
struct Taste {
  int code;
  int modifikatoren = wxMOD_NONE;
};

// The ellipsoid is chosen with the keyboard in its box and read from it when
// the run starts. The latitude of the third point rounds differently onto
// GRS80 and onto WGS84: each entry gives a BL file of its own.
const char kDreiEllipsoide[] =
    "# Nr  Rechtswert   Hochwert    Höhe\n"
    "1001  3500000.000  5500000.000  100.00\n"
    "1002  3456789.123  5567890.456   50.25\n"
    "1003  3401443.553  5362937.841   10.00\n";

struct EllipsoidFall {
  const char* name;
  std::vector<Taste> tasten;  // from "GRS80", the entry selected at the start
  int index;
  const char* cli_ellipsoid;
};
void PrintTo(const EllipsoidFall& fall, std::ostream* os) { *os << fall.name; }

class EllipsoidTest : public LaufTest, public testing::WithParamInterface<EllipsoidFall> {};

TEST_P(EllipsoidTest, RunConvertsOntoTheChosenEllipsoid) {
  const EllipsoidFall& fall = GetParam();
  const wxString gk = Analysiere(kDreiEllipsoide);
  BlFeld().ChangeValue(Pfad("dialog.bl"));
  Zeige();
  Ellipsoid().SetFocus();
  Pumpe(50);
  wxUIActionSimulator simulator;
  for (const Taste& taste : fall.tasten) {
    simulator.Char(taste.code, taste.modifikatoren);
    Pumpe(150);  // the opened list takes the next key only once it is up
  }
  EXPECT_TRUE(WarteBis([&] { return Ellipsoid().GetSelection() == fall.index; }))
      << "selected: " << Ellipsoid().GetSelection();
  EXPECT_EQ(Ellipsoid().GetValue(), Ellipsoid().GetString(fall.index));

  Druecke(res::IDC_START);
  EXPECT_TRUE(modal_.boxen.empty());
  EXPECT_NE(Log().find("\nm_sBL=" + Utf8(Pfad("dialog.bl")) + "\n"), std::string::npos) << Log();

  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", fall.cli_ellipsoid, Utf8(gk),
                     Utf8(Pfad("cli.bl"))}),
            0);
  const std::string erwartet = LiesDatei(Utf8(Pfad("cli.bl")));
  EXPECT_EQ(Zeilen(erwartet).size(), 3u);
  EXPECT_EQ(LiesDatei(Utf8(Pfad("dialog.bl"))), erwartet);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, EllipsoidTest,
    testing::Values(
        // Down and up again: back on the first entry.
        EllipsoidFall{"GRS80", {{WXK_DOWN}, {WXK_UP}}, 0, "GRS80"},
        EllipsoidFall{"WGS84", {{WXK_DOWN}}, 1, "WGS84"},
        // Through the opened list: Alt+Down opens it, Return takes the entry.
        EllipsoidFall{"Bessel", {{WXK_DOWN, wxMOD_ALT}, {WXK_DOWN}, {WXK_DOWN}, {WXK_RETURN}}, 2,
                      "Bessel"},
        // The official transformation DHDN -> ETRS89 with the grid BeTA2007.
        EllipsoidFall{"Etrs89", {{WXK_DOWN}, {WXK_DOWN}, {WXK_DOWN}}, 3, "ETRS89"},
        // The same into ETRS89/UTM: eastings and northings.
        EllipsoidFall{"Utm32", {{WXK_DOWN}, {WXK_DOWN}, {WXK_DOWN}, {WXK_DOWN}}, 4, "UTM32"}),
    [](const testing::TestParamInfo<EllipsoidFall>& info) { return info.param.name; });

// "mit Zonenkennung" can be ticked on the UTM routes only; ticked, the run
// writes the eastings with the zone in front, as zekomat-cli --zonenkennung.
TEST_F(LaufTest, ZoneInFrontOfTheEastingOnlyOnUtmRoutes) {
  const wxString gk = Analysiere(kDreiEllipsoide);
  BlFeld().ChangeValue(Pfad("dialog.bl"));
  Zeige();
  auto& zonenkennung = *wxStaticCast(Dlg().FindWindow(res::IDC_ZONENKENNUNG), wxCheckBox);
  EXPECT_FALSE(zonenkennung.IsEnabled());
  Ellipsoid().SetFocus();
  Pumpe(50);
  wxUIActionSimulator simulator;
  for (int i = 0; i < 4; ++i) {
    simulator.Char(WXK_DOWN);
    Pumpe(150);
  }
  ASSERT_TRUE(WarteBis([&] { return Ellipsoid().GetSelection() == 4; }));
  EXPECT_TRUE(zonenkennung.IsEnabled());
  const wxRect rahmen = zonenkennung.GetScreenRect();
  simulator.MouseMove(rahmen.GetPosition() + wxSize(rahmen.width / 2, rahmen.height / 2));
  Pumpe(50);
  simulator.MouseClick();
  ASSERT_TRUE(WarteBis([&] { return zonenkennung.IsChecked(); }));

  Druecke(res::IDC_START);
  EXPECT_TRUE(modal_.boxen.empty());
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", "UTM32", "--zonenkennung", Utf8(gk),
                     Utf8(Pfad("cli.bl"))}),
            0);
  const std::string erwartet = LiesDatei(Utf8(Pfad("cli.bl")));
  EXPECT_EQ(erwartet.rfind("32", 0), 0u) << erwartet;
  EXPECT_EQ(LiesDatei(Utf8(Pfad("dialog.bl"))), erwartet);

  // Back on a route of latitudes and longitudes the box cannot be ticked,
  // and the tick it keeps does nothing.
  Ellipsoid().SetSelection(1);
  wxCommandEvent auswahl(wxEVT_COMBOBOX, res::IDC_ELLIPSOID);
  Ellipsoid().GetEventHandler()->ProcessEvent(auswahl);
  EXPECT_FALSE(zonenkennung.IsEnabled());
  EXPECT_FALSE(Dlg().Umrechnung().zonenkennung);
}

// A GK file whose second line has no separator after field 1, and fewer
// fields than the first, so that no separator reads it either: its analysis
// stops.
const char kKeinTrennzeichen[] =
    "1001 3500000.000 5500000.000\n"
    "10021 3456789.123\n";

// Other points than those of kVierFelder.
const char kAnderePunkte[] =
    "  7  3520000.000  5510000.000\n"
    "  8  3530000.000  5520000.000\n"
    "  9  3540000.000  5530000.000\n";

// "Start" with a GK file that the field list was not found in: the typed
// one is not the analysed one, its analysis failed, or there was none. The
// run asks for the analysis and touches no BL file; once the file has been
// analysed, it is converted.
struct AnalyseFehltFall {
  const char* name;
  std::function<wxString(LaufTest&)> aktion;  // gives the path in the GK field
};
void PrintTo(const AnalyseFehltFall& fall, std::ostream* os) { *os << fall.name; }

class AnalyseFehltTest : public LaufTest, public testing::WithParamInterface<AnalyseFehltFall> {};

TEST_P(AnalyseFehltTest, StartAsksForTheAnalysisOfTheShownFile) {
  const AnalyseFehltFall& fall = GetParam();
  const std::filesystem::path bl = Ordner() / "punkte.bl";
  SchreibeDatei(bl, "alt\n");
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  const wxString gk = fall.aktion(*this);
  ASSERT_EQ(GkFeld().GetValue(), gk);
  modal_.boxen.clear();
  const std::string log_vorher = Log();
  Druecke(res::IDC_START);

  const wxString text = wxString::FromUTF8("Bitte zuerst die GK-Datei analysieren!\n") + gk;
  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{Box(text, "Analyse fehlt", wxOK | wxICON_ERROR)}));
  EXPECT_EQ(LiesDatei(bl), "alt\n");
  std::vector<std::string> bl_dateien;
  for (const auto& e : std::filesystem::directory_iterator(Ordner()))
    if (e.path().extension() == ".bl") bl_dateien.push_back(e.path().filename().string());
  EXPECT_EQ(bl_dateien, std::vector<std::string>{"punkte.bl"});
  EXPECT_EQ(Log(), log_vorher);

  // Analysed, the file shown is converted, once the user has said that the
  // BL file typed into the field may be replaced.
  modal_.boxen.clear();
  modal_.ja_nein = wxID_YES;
  SchreibeDatei(std::filesystem::u8path(Utf8(gk)), kAnderePunkte);
  Druecke(res::IDC_ANALYSE);
  Druecke(res::IDC_START);
  ASSERT_EQ(modal_.boxen.size(), 2u);
  EXPECT_EQ(modal_.boxen[0].titel, "Ergebnis der Analyse");
  EXPECT_EQ(modal_.boxen[1].art, wxYES_NO | wxICON_QUESTION);
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", Utf8(gk), Utf8(Pfad("cli.bl"))}), 0);
  EXPECT_EQ(Zeilen(LiesDatei(bl)).size(), 3u);
  EXPECT_EQ(LiesDatei(bl), LiesDatei(Utf8(Pfad("cli.bl"))));
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, AnalyseFehltTest,
    testing::Values(
        AnalyseFehltFall{"OhneAnalyse",
                         [](LaufTest& t) {
                           t.GkFeld().ChangeValue(t.Pfad("punkte.pp"));
                           return t.Pfad("punkte.pp");
                         }},
        // Another path typed into the GK field after the analysis.
        AnalyseFehltFall{"AndereDateiGetippt",
                         [](LaufTest& t) {
                           t.Analysiere(kVierFelder, "analysiert.pp");
                           t.GkFeld().ChangeValue(t.Pfad("punkte.pp"));
                           return t.Pfad("punkte.pp");
                         }},
        // The field list stays from the first file, but belongs to none.
        AnalyseFehltFall{"AnalyseOhneTrennzeichen",
                         [](LaufTest& t) {
                           t.Analysiere(kVierFelder, "analysiert.pp");
                           t.GkFeld().ChangeValue(t.Datei("punkte.pp", kKeinTrennzeichen));
                           t.Druecke(res::IDC_ANALYSE);
                           return t.Pfad("punkte.pp");
                         }},
        AnalyseFehltFall{"AnalyseOhneDatei",
                         [](LaufTest& t) {
                           t.Analysiere(kVierFelder, "analysiert.pp");
                           t.GkFeld().ChangeValue(t.Pfad("punkte.pp"));
                           t.Druecke(res::IDC_ANALYSE);
                           return t.Pfad("punkte.pp");
                         }},
        // The analysed file itself fails at its next analysis.
        AnalyseFehltFall{"DieselbeDateiGescheitert",
                         [](LaufTest& t) {
                           t.Analysiere(kVierFelder, "punkte.pp");
                           t.Datei("punkte.pp", kKeinTrennzeichen);
                           t.Druecke(res::IDC_ANALYSE);
                           return t.Pfad("punkte.pp");
                         }}),
    [](const testing::TestParamInfo<AnalyseFehltFall>& info) { return info.param.name; });

struct ZuweisungFehltFall {
  const char* name;
  const char* datei;
  std::vector<std::pair<int, int>> zuweisungen;  // row, entry
};

class ZuweisungFehltTest : public LaufTest,
                           public testing::WithParamInterface<ZuweisungFehltFall> {};

TEST_P(ZuweisungFehltTest, StartAsksForTheAssignment) {
  const ZuweisungFehltFall& fall = GetParam();
  Analysiere(fall.datei);
  for (const auto& [zeile, eintrag] : fall.zuweisungen) Zuweise(zeile, eintrag);
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  const std::string log_vorher = Log();
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{Box(
                "Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem Feld zuweisen!",
                "Zuweisung fehlt", wxOK | wxICON_ERROR)}));
  EXPECT_FALSE(std::filesystem::exists(Ordner() / "punkte.bl"));
  EXPECT_EQ(Log(), log_vorher);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, ZuweisungFehltTest,
    testing::Values(ZuweisungFehltFall{"OhneZuweisung", kOhneVorschlag, {}},
                    ZuweisungFehltFall{"NurRechtswert", kOhneVorschlag, {{1, 1}}},
                    ZuweisungFehltFall{"NurHochwert", kOhneVorschlag, {{2, 2}}},
                    ZuweisungFehltFall{"ZurueckGenommen", kOhneVorschlag, {{1, 1}, {2, 2}, {1, 0}}},
                    ZuweisungFehltFall{"VorschlagZurueckGenommen", kVierFelder, {{2, 0}}},
                    // The Rechtswert's row becomes the Hochwert: no "X" is left.
                    ZuweisungFehltFall{"RechtswertZumHochwert", kVierFelder, {{1, 2}}}),
    [](const testing::TestParamInfo<ZuweisungFehltFall>& info) { return info.param.name; });

TEST_F(LaufTest, GkFileGoneBeforeStart) {
  const wxString gk = Analysiere();
  Zuweise(1, 1);
  Zuweise(2, 2);
  std::filesystem::remove(std::filesystem::u8path(Utf8(gk)));
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(NichtEroeffnet("GK", gk, ENOENT),
                                                        Programmname(), wxOK | wxICON_NONE)}));
  EXPECT_FALSE(std::filesystem::exists(Ordner() / "punkte.bl"));
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_EQ(log.back(), "m_sIN=" + Utf8(gk));
  EXPECT_EQ(log[log.size() - 2].rfind("Liste ", 0), 0u);
}

// The official transformation without its grid: PROJ finds its database
// but not BeTA2007. The run says so and touches no BL file.
TEST_F(LaufTest, OfficialTransformationWithoutTheGrid) {
  const std::filesystem::path proj = Ordner() / "proj";
  std::filesystem::create_directory(proj);
  for (const char* datei : {"proj.db", "proj.ini"})
    std::filesystem::create_symlink(std::filesystem::path(ZEKOMAT_PROJ_DATEN) / datei, proj / datei);
  Umgebung umgebung;
  umgebung.setze("PROJ_DATA", proj.string());

  Analysiere();
  Ellipsoid().SetSelection(Ellipsoid().FindString("ETRS89 (amtlich, BeTA2007)"));
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{
                              Box("Das Gitter BeTA2007 wurde nicht gefunden (Paket proj-data).",
                                  "Amtliche Transformation", wxOK | wxICON_ERROR)}));
  EXPECT_EQ(Status(), "Keine Umrechnung: Das Gitter BeTA2007 wurde nicht gefunden.");
  EXPECT_FALSE(std::filesystem::exists(Ordner() / "punkte.bl"));
  EXPECT_EQ(Zeilen(Log()).back(), "Transformation=ETRS89 (amtlich, BeTA2007)");
}

TEST_F(LaufTest, BlFileThatCannotBeCreated) {
  Analysiere();
  Zuweise(1, 1);
  Zuweise(2, 2);
  const wxString bl = Pfad("fehlt/punkte.bl");
  BlFeld().ChangeValue(bl);
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(NichtEroeffnet("BL", bl, ENOENT),
                                                        Programmname(), wxOK | wxICON_NONE)}));
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_EQ(log.back(), "m_sBL=" + Utf8(bl));
  EXPECT_EQ(log[log.size() - 2].rfind("m_sIN=", 0), 0u);
}

// While a run stands in a message box, the dialog's event loop goes on: a
// click on "Start" or "Analyse" or on a row of the field list then does
// nothing, and the run ends as it would have.
TEST_F(LaufTest, ClicksWhileARunReportsDoNothing) {
  Analysiere();
  const wxString bl = Pfad("fehlt/punkte.bl");
  BlFeld().ChangeValue(bl);
  modal_.beim_zeigen = [this](wxDialog*) {
    Druecke(res::IDC_START);
    Druecke(res::IDC_ANALYSE);
    Zuweise(1, 0);
  };
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(NichtEroeffnet("BL", bl, ENOENT),
                                                        Programmname(), wxOK | wxICON_NONE)}));
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_EQ(log.back(), "m_sBL=" + Utf8(bl));
  EXPECT_EQ(log[log.size() - 2].rfind("m_sIN=", 0), 0u);
  EXPECT_EQ(Status(), "Keine Umrechnung: Die BL-Datei konnte nicht angelegt werden.");

  // Afterwards the same clicks work again.
  modal_.beim_zeigen = nullptr;
  Zuweise(1, 0);
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "", "Y", ""}));
}

}  // namespace
}  // namespace zekomat::app::test
