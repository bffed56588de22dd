// The main dialog right after its start, its trace log banner, the language of the C library's messages, the about box and the
// ways the dialog ends.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>

#include "meldung/fehlergrund.h"
#include "res/version.h"
#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

std::vector<wxString> Eintraege(const wxComboBox& box) {
  std::vector<wxString> eintraege;
  for (unsigned i = 0; i < box.GetCount(); ++i) eintraege.push_back(box.GetString(i));
  return eintraege;
}

using StartTest = DialogTest;

TEST_F(StartTest, ControlsRightAfterStart) {
  Zeige();
  EXPECT_EQ(Dlg().GetTitle(), "ZEKOMAT");

  EXPECT_EQ(GkFeld().GetValue(), "");
  EXPECT_EQ(BlFeld().GetValue(), "");

  EXPECT_EQ(Eintraege(Zuweisung()),
            (std::vector<wxString>{"\"----\"", "Rechtswert", "Hochwert", "Punktnummer"}));
  EXPECT_EQ(Zuweisung().GetSelection(), 0);
  EXPECT_EQ(Zuweisung().GetValue(), "\"----\"");

  // The ellipsoid box lists its entries in this order.
  EXPECT_EQ(Eintraege(Ellipsoid()),
            (std::vector<wxString>{"GRS80", "WGS84",
                                   wxString::FromUTF8("Bessel (ohne Datumsübergang)"),
                                   "ETRS89 (amtlich, BeTA2007)",
                                   "ETRS89/UTM 32 (amtlich, BeTA2007)",
                                   "ETRS89/UTM 33 (amtlich, BeTA2007)"}));
  EXPECT_EQ(Ellipsoid().GetSelection(), 0);
  EXPECT_EQ(Ellipsoid().GetValue(), "GRS80");

  EXPECT_EQ(Dlg().m_listFelder->GetColumnCount(), 0);
  EXPECT_EQ(Dlg().m_listFelder->GetItemCount(), 0);
  EXPECT_EQ(Dlg().engine().tabelle().feld_anzahl(), 0);

  // The "GK-File:" field has the focus, where the work begins. No button is
  // the default: Enter in a control that has no use for it ends nothing.
  EXPECT_EQ(wxWindow::FindFocus(), &GkFeld());
  EXPECT_EQ(Dlg().GetDefaultItem(), nullptr);
  // The buttons show their texts; Alt and the underlined letter press them.
  const struct {
    int id;
    const char* beschriftung;
    const char* gezeigt;
  } knoepfe[] = {{res::IDC_SELECT_GK, "Select", "Select"},
                 {res::IDC_ANALYSE, "&Analyse", "Analyse"},
                 {res::IDC_SELECT_BL, "Select", "Select"},
                 {res::IDC_START, "&Start", "Start"},
                 {wxID_OK, "&Beenden", "Beenden"}};
  for (const auto& k : knoepfe) {
    EXPECT_EQ(Knopf(k.id).GetLabel(), k.beschriftung);
    EXPECT_EQ(Knopf(k.id).GetLabelText(), k.gezeigt);
  }
  EXPECT_TRUE(modal_.boxen.empty());
}

// Every control says in one short German sentence what it is for; a label
// says what its field does.
TEST_F(StartTest, EveryControlHasATooltip) {
  for (wxWindow* kind : Dlg().GetChildren()) {
    const wxString hinweis = kind->GetToolTipText();
    EXPECT_TRUE(hinweis.EndsWith(".")) << kind->GetId() << ": \"" << hinweis << "\"";
    EXPECT_EQ(hinweis.Freq('\n'), 0) << kind->GetId();
    EXPECT_LE(hinweis.length(), 120u) << kind->GetId() << ": \"" << hinweis << "\"";
  }
  EXPECT_EQ(GkFeld().GetToolTipText(),
            wxString::FromUTF8(
                "Die GK-Datei mit den Gauß-Krüger-Koordinaten; Enter startet die Analyse."));
  EXPECT_EQ(GkFeld().GetPrevSibling()->GetToolTipText(), GkFeld().GetToolTipText());
}

// From the top left to the bottom right of the screen.
TEST_F(StartTest, TabKeyFollowsTheScreen) {
  Zeige();
  ASSERT_EQ(wxWindow::FindFocus(), &GkFeld());
  // The focused window, or the control it belongs to.
  auto fokus = [this]() -> wxWindow* {
    wxWindow* fenster = wxWindow::FindFocus();
    while (fenster != nullptr && fenster->GetParent() != &Dlg()) fenster = fenster->GetParent();
    return fenster;
  };
  const std::vector<wxWindow*> reihenfolge{
      &Knopf(res::IDC_SELECT_GK), &Knopf(res::IDC_ANALYSE),
      Dlg().m_listFelder, &Zuweisung(),         &Ellipsoid(),
      &BlFeld(),    &Knopf(res::IDC_SELECT_BL), &Knopf(res::IDC_START),
      &Knopf(wxID_OK), &Knopf(res::IDC_KARTENANSICHT), &GkFeld()};
  // GTK gives the arrow button of a combo box a stop of its own, which is no
  // control of the dialog: such stops are passed over.
  wxUIActionSimulator simulator;
  for (wxWindow* erwartet : reihenfolge) {
    wxWindow* erreicht = nullptr;
    for (int taste = 0; taste < 2 && erreicht == nullptr; ++taste) {
      wxWindow* vorher = fokus();
      simulator.Char(WXK_TAB);
      WarteBis([&] { return fokus() != vorher; }, 1000);
      erreicht = fokus();
    }
    EXPECT_EQ(erreicht, erwartet) << "expected " << erwartet->GetId() << ", focus on "
                                  << (erreicht != nullptr ? erreicht->GetId() : 0);
  }
}

// The seconds since the epoch that a banner's date and time stand for.
std::time_t BannerZeit(int tag, int monat, int jahr, int stunde, int minute, int sekunde) {
  std::tm zeit{};
  zeit.tm_mday = tag;
  zeit.tm_mon = monat - 1;
  zeit.tm_year = jahr - 1900;
  zeit.tm_hour = stunde;
  zeit.tm_min = minute;
  zeit.tm_sec = sekunde;
  zeit.tm_isdst = -1;
  return std::mktime(&zeit);
}

TEST_F(StartTest, TraceLogHoldsOnlyTheBannerWithTheStartTime) {
  SchliesseDialog();
  const std::time_t vorher = std::time(nullptr);
  NeuerDialog();
  const std::time_t nachher = std::time(nullptr);
  EXPECT_TRUE(std::filesystem::exists(LogPfad())) << "the log is created when the dialog starts";
  SchliesseDialog();

  const std::vector<std::string> zeilen = Zeilen(LiesDatei(LogPfad()));
  ASSERT_EQ(zeilen.size(), 2u) << LiesDatei(LogPfad());
  EXPECT_EQ(zeilen[0].rfind("DEBUG des WINDOWS-Programm zekomat V1.0 ", 0), 0u) << zeilen[0];

  // Day and month without leading zeros, a four-digit year, hh:mm:ss.
  const std::regex form(
      R"(\tvom ([1-9]|[12][0-9]|3[01])\.([1-9]|1[0-2])\.(2[0-9]{3}) )"
      R"(([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9]))");
  std::smatch teile;
  ASSERT_TRUE(std::regex_match(zeilen[1], teile, form)) << zeilen[1];
  const std::time_t banner =
      BannerZeit(std::stoi(teile[1]), std::stoi(teile[2]), std::stoi(teile[3]),
                 std::stoi(teile[4]), std::stoi(teile[5]), std::stoi(teile[6]));
  EXPECT_LE(vorher, banner) << zeilen[1];
  EXPECT_LE(banner, nachher) << zeilen[1];
}

TEST_F(StartTest, EachStartEmptiesTheTraceLog) {
  Druecke(res::IDC_ANALYSE);  // writes "m_sIN=" and shows a message box
  SchliesseDialog();
  EXPECT_EQ(Zeilen(LiesDatei(LogPfad())).size(), 3u);

  NeuerDialog();
  SchliesseDialog();
  const std::vector<std::string> zeilen = Zeilen(LiesDatei(LogPfad()));
  ASSERT_EQ(zeilen.size(), 2u) << LiesDatei(LogPfad());
  EXPECT_EQ(zeilen[0].rfind("DEBUG des WINDOWS-Programm zekomat V1.0", 0), 0u);
}

TEST_F(StartTest, TraceLogGoesToUserprofileBeforeHome) {
  SchliesseDialog();
  std::filesystem::remove(LogPfad());
  const std::filesystem::path profil = Ordner() / "profil";
  std::filesystem::create_directories(profil);
  ::setenv("USERPROFILE", profil.c_str(), 1);
  NeuerDialog();
  ::unsetenv("USERPROFILE");
  SchliesseDialog();
  EXPECT_EQ(Zeilen(LiesDatei(profil / "zekomat.txt")).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(LogPfad()));
}

// The ellipsoid is chosen from the list: keys that would type a text change
// nothing, the arrow keys move through the entries.
TEST_F(StartTest, NothingCanBeTypedIntoTheEllipsoidBox) {
  Zeige();
  Ellipsoid().SetSelection(1);
  int tasten = 0;
  Ellipsoid().Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& taste) {
    ++tasten;
    taste.Skip();
  });
  Ellipsoid().SetFocus();
  Pumpe(50);
  wxUIActionSimulator simulator;
  simulator.Text("Bessel");
  for (const int taste : {WXK_BACK, WXK_DELETE, WXK_HOME, WXK_BACK}) simulator.Char(taste);
  simulator.Text("x");
  ASSERT_TRUE(WarteBis([&] { return tasten >= 11; })) << "only " << tasten << " keys arrived";
  Pumpe(50);
  EXPECT_EQ(Ellipsoid().GetValue(), "WGS84");
  EXPECT_EQ(Ellipsoid().GetSelection(), 1);
  EXPECT_EQ(Dlg().Umrechnung().route, RouteNachName("WGS84"));

  simulator.Char(WXK_DOWN);
  EXPECT_TRUE(WarteBis([this] { return Ellipsoid().GetSelection() == 2; }));
  EXPECT_EQ(Ellipsoid().GetValue(), wxString::FromUTF8("Bessel (ohne Datumsübergang)"));
}

// With a German locale the C library's reasons come in German, umlauts and
// all, while numbers keep the point. The locale is built for the test where
// its sources and the C library's German texts are installed.
TEST_F(StartTest, ReasonsOfTheCLibraryComeInTheUsersLanguage) {
  namespace fs = std::filesystem;
  if (!fs::exists("/usr/share/i18n/locales/de_DE") ||
      !fs::exists("/usr/share/locale/de/LC_MESSAGES/libc.mo") || !fs::exists("/dev/full"))
    GTEST_SKIP() << "no German locale sources or texts of the C library, or no /dev/full";
  const fs::path locales = Ordner() / "locales";
  fs::create_directories(locales);
  const std::string ziel = (locales / "de_DE.UTF-8").string();
  const char* const aufruf[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", ziel.c_str(), nullptr};
  wxExecute(const_cast<char**>(aufruf), wxEXEC_BLOCK);
  if (!fs::exists(ziel)) GTEST_SKIP() << "localedef could not build de_DE.UTF-8";

  const std::string sprache_vorher = std::setlocale(LC_MESSAGES, nullptr);
  {
    Umgebung umgebung;
    umgebung.setze("LOCPATH", locales.string());
    umgebung.setze("LC_ALL", "de_DE.UTF-8");
    WaehleMeldungssprache();
  }
  EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char zahl[16];
  std::snprintf(zahl, sizeof zahl, "%.6f", 50.5);
  EXPECT_STREQ(zahl, "50.500000");

  // A run onto a full device: the reason in German, as the box shows it.
  GkFeld().ChangeValue(Datei("punkte.pp", kVierFelder));
  Druecke(res::IDC_ANALYSE);
  BlFeld().ChangeValue("/dev/full");
  Druecke(res::IDC_START);
  std::setlocale(LC_MESSAGES, sprache_vorher.c_str());

  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{
                Box(kVierFelderErgebnis, "Ergebnis der Analyse", wxOK | wxICON_INFORMATION),
                Box("Die BL-Datei konnte nicht vollständig geschrieben werden!\n"
                    "BL-Datei: /dev/full\n"
                    "(Auf dem Gerät ist kein Speicherplatz mehr verfügbar)",
                    "Schreibfehler", wxOK | wxICON_ERROR)}));
}

// "zekomat DATEI": the file in the GK field, analysed once the dialog is up.
TEST_F(StartTest, FileFromTheCommandLineIsAnalysedAtOnce) {
  const wxString gk = Datei("punkte.pp", kVierFelder);
  Dlg().AnalysiereBeimZeigen(gk);
  EXPECT_TRUE(modal_.boxen.empty()) << "not before the dialog is up";
  const int code = ZeigeModal([&] {
    EXPECT_TRUE(WarteBis([&] { return !modal_.boxen.empty(); }));
    EXPECT_EQ(GkFeld().GetValue(), gk);
    EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));
    EXPECT_EQ(Status(), wxString::FromUTF8("4 Felder gefunden – Rechtswert und Hochwert "
                                           "vorbelegt (Feld 2, Feld 3)."));
    KlickeKnopf(wxID_OK);
  });
  EXPECT_EQ(code, wxID_OK);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(kVierFelderErgebnis, "Ergebnis der Analyse",
                                                        wxOK | wxICON_INFORMATION)}));
}

// wxWidgets speaks German whatever the system's language, and numbers keep
// their point.
TEST_F(StartTest, WxTextsAreGermanAndNumbersKeepThePoint) {
  EXPECT_EQ(wxGetTranslation("Cancel"), "Abbrechen");
  EXPECT_EQ(wxGetTranslation("Elapsed time:"), wxString::FromUTF8("Benötigte Zeit:"));
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char zahl[16];
  std::snprintf(zahl, sizeof zahl, "%.1f", 0.5);
  EXPECT_STREQ(zahl, "0.5");
}

TEST_F(StartTest, AboutBoxBelongsToTheMainDialog) {
  Dlg().ZeigeInfo();
  ASSERT_EQ(modal_.andere.size(), 1u);
  const AndererDialog& info = modal_.andere[0];
  EXPECT_TRUE(info.ist_info);
  EXPECT_EQ(info.titel, wxString::FromUTF8("Info über ZEKOMAT"));
  EXPECT_EQ(info.eltern, &Dlg());
  EXPECT_TRUE(info.hat_ok_knopf);
  // The version of the CMake project, which names the Windows zip too.
  EXPECT_NE(std::find(info.texte.begin(), info.texte.end(), "ZEKOMAT, Version " ZEKOMAT_VERSION),
            info.texte.end());
  EXPECT_TRUE(modal_.boxen.empty());
}

// The dialog ends: the return code.
struct EndeFall {
  const char* name;
  std::function<void(DialogTest&)> aktion;
  int code;
};

class EndeTest : public DialogTest, public testing::WithParamInterface<EndeFall> {};

TEST_P(EndeTest, ReturnCode) {
  const EndeFall& fall = GetParam();
  GkFeld().ChangeValue("/daten/punkte.pp");
  Ellipsoid().SetSelection(1);
  const int code = ZeigeModal([&] { fall.aktion(*this); });
  EXPECT_EQ(code, fall.code);
  EXPECT_TRUE(modal_.boxen.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, EndeTest,
    testing::Values(
        EndeFall{"Beenden", [](DialogTest& t) {
                   t.KlickeKnopf(wxID_OK);
                 }, wxID_OK},
        EndeFall{"EnterAufBeenden", [](DialogTest& t) {
                   Tippe(t.Knopf(wxID_OK), "", WXK_RETURN);
                 }, wxID_OK},
        // The mnemonic, from any control.
        EndeFall{"AltB", [](DialogTest& t) {
                   Tippe(t.GkFeld(), "", 'b', wxMOD_ALT);
                 }, wxID_OK},
        EndeFall{"Esc", [](DialogTest& t) {
                   Tippe(t.GkFeld(), "", WXK_ESCAPE);
                 }, wxID_CANCEL},
        EndeFall{"Schliessen", [](DialogTest& t) { t.Dlg().Close(); },
                 wxID_CANCEL}),
    [](const testing::TestParamInfo<EndeFall>& info) { return info.param.name; });

}  // namespace
}  // namespace zekomat::app::test
