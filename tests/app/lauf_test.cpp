// "Start" in the dialog: the whole job end to end, compared with zekomat-cli,
// and the messages of a run that cannot begin.
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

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

class LaufTest : public DialogTest {
 protected:
  // Analyses `inhalt` as the GK file and gives its path.
  wxString Analysiere(const std::string& inhalt = kVierFelder, const std::string& name = "punkte.pp") {
    const wxString pfad = Datei(name, inhalt);
    GkFeld().ChangeValue(pfad);
    Druecke(res::IDC_ANALYSE);
    EXPECT_EQ(modal_.boxen.size(), 1u);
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
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box("Die Punkteatei besteht aus 4 Felder.",
                                                        "Ergebnis der Analyse",
                                                        wxOK | wxICON_INFORMATION)}));
  EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                {"1", "2001", "Feld1", ""},
                                {"2", "2506200.412", "Feld2", ""},
                                {"3", "5627450.118", "Feld3", ""},
                                {"4", "173.40", "Feld4", ""}}));

  Zuweisung().SetSelection(1);
  KlickeZeile(1);
  Zuweisung().SetSelection(2);
  KlickeZeile(2);
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));

  Ellipsoid().SetSelection(Ellipsoid().FindString("WGS84"));
  antworten_ = {wxString::FromUTF8(bl)};
  KlickeKnopf(res::IDC_SELECT_BL);
  EXPECT_EQ(Dlg().m_sBL, wxString::FromUTF8(bl));
  EXPECT_EQ(Dlg().m_nEllipsoid, 1);

  KlickeKnopf(res::IDC_START);
  EXPECT_EQ(modal_.boxen.size(), 1u) << "a complete run shows no message";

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
  EXPECT_EQ(log[13], "Liste amin=33 emax=38 tr=39  feld=173.40 format=");
  EXPECT_EQ(log[14], "m_sIN=" + gk);
  EXPECT_EQ(log[15], "m_sBL=" + bl);
  EXPECT_EQ(log[16], "GK-Zeile=1 xwert=2506200.412 ywert=5627450.118");
  EXPECT_EQ(log[17], "BL-Zeile=1 xwert=50.782460 ywert=6.087290");

  // zekomat-cli on the same files writes the same BL file and the same log.
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", "WGS84", "--protokoll",
                     (Ordner() / "cli.txt").string(), gk, bl}),
            0);
  EXPECT_EQ(LiesDatei(bl), bl_dialog);
  EXPECT_EQ(OhneBanner(LiesDatei(Ordner() / "cli.txt")), log);
}

// The ellipsoid is read from its box when the run starts.
struct EllipsoidFall {
  const char* name;
  std::function<void(wxComboBox&)> waehle;
  int index;
  const char* cli_ellipsoid;
};

class EllipsoidTest : public LaufTest, public testing::WithParamInterface<EllipsoidFall> {};

TEST_P(EllipsoidTest, RunConvertsOntoTheSelectedEllipsoid) {
  const EllipsoidFall& fall = GetParam();
  const wxString gk = Analysiere();
  Zuweise(1, 1);
  Zuweise(2, 2);
  BlFeld().ChangeValue(Pfad("dialog.bl"));
  fall.waehle(Ellipsoid());
  Druecke(res::IDC_START);
  EXPECT_TRUE(modal_.boxen.empty());
  EXPECT_EQ(Dlg().m_nEllipsoid, fall.index);
  EXPECT_EQ(Dlg().m_sBL, Pfad("dialog.bl"));

  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", fall.cli_ellipsoid, Utf8(gk),
                     Utf8(Pfad("cli.bl"))}),
            0);
  const std::string erwartet = LiesDatei(Utf8(Pfad("cli.bl")));
  EXPECT_EQ(Zeilen(erwartet).size(), 2u);
  EXPECT_EQ(LiesDatei(Utf8(Pfad("dialog.bl"))), erwartet);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, EllipsoidTest,
    testing::Values(
        EllipsoidFall{"GRS80", [](wxComboBox& box) { box.SetSelection(0); }, 0, "GRS80"},
        EllipsoidFall{"WGS84", [](wxComboBox& box) { box.SetSelection(1); }, 1, "WGS84"},
        // A text of its own selects no entry: no datum shift, Bessel stays.
        EllipsoidFall{"KeineAuswahl", [](wxComboBox& box) { box.ChangeValue("ETRS89"); }, -1,
                      "Bessel"}),
    [](const testing::TestParamInfo<EllipsoidFall>& info) { return info.param.name; });

TEST_F(LaufTest, RunTakesTheAnalysedGkFileNotTheTypedOne) {
  const wxString gk = Analysiere();
  Zuweise(1, 1);
  Zuweise(2, 2);
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  const wxString getippt = Pfad("getippt.pp");
  GkFeld().ChangeValue(getippt);
  Druecke(res::IDC_START);

  EXPECT_TRUE(modal_.boxen.empty());
  EXPECT_EQ(Zeilen(LiesDatei(Utf8(Pfad("punkte.bl")))).size(), 2u);
  const std::vector<std::string> log = Zeilen(Log());
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[log.size() - 6], "m_sIN=" + Utf8(gk));
  // The run's data exchange has read the typed path all the same.
  EXPECT_EQ(Dlg().m_sIN, getippt);
}

struct ZuweisungFehltFall {
  const char* name;
  bool analysiert;
  std::vector<std::pair<int, int>> zuweisungen;  // row, entry
};

class ZuweisungFehltTest : public LaufTest,
                           public testing::WithParamInterface<ZuweisungFehltFall> {};

TEST_P(ZuweisungFehltTest, StartAsksForTheAssignment) {
  const ZuweisungFehltFall& fall = GetParam();
  if (fall.analysiert) Analysiere();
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
    testing::Values(ZuweisungFehltFall{"OhneAnalyse", false, {}},
                    ZuweisungFehltFall{"OhneZuweisung", true, {}},
                    ZuweisungFehltFall{"NurRechtswert", true, {{1, 1}}},
                    ZuweisungFehltFall{"NurHochwert", true, {{2, 2}}},
                    ZuweisungFehltFall{"ZurueckGenommen", true, {{1, 1}, {2, 2}, {1, 0}}}),
    [](const testing::TestParamInfo<ZuweisungFehltFall>& info) { return info.param.name; });

TEST_F(LaufTest, GkFileGoneBeforeStart) {
  const wxString gk = Analysiere();
  Zuweise(1, 1);
  Zuweise(2, 2);
  std::filesystem::remove(std::filesystem::u8path(Utf8(gk)));
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box("konnte nicht eröffnet werden",
                                                        Programmname(), wxOK | wxICON_NONE)}));
  EXPECT_EQ(Dlg().m_sBL, "") << "no data exchange when the GK file cannot be opened";
  EXPECT_FALSE(std::filesystem::exists(Ordner() / "punkte.bl"));
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_EQ(log.back(), "m_sIN=" + Utf8(gk));
  EXPECT_EQ(log[log.size() - 2].rfind("Liste ", 0), 0u);
}

TEST_F(LaufTest, BlFileThatCannotBeCreated) {
  Analysiere();
  Zuweise(1, 1);
  Zuweise(2, 2);
  const wxString bl = Pfad("fehlt/punkte.bl");
  BlFeld().ChangeValue(bl);
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box("konnte nicht eröffnet werden",
                                                        Programmname(), wxOK | wxICON_NONE)}));
  EXPECT_EQ(Dlg().m_sBL, bl);
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_EQ(log.back(), "m_sBL=" + Utf8(bl));
  EXPECT_EQ(log[log.size() - 2].rfind("m_sIN=", 0), 0u);
}

}  // namespace
}  // namespace zekomat::app::test
