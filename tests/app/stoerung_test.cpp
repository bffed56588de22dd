// Faults in the dialog: a GK file that is missing, a folder or not the
// analysed one, a BL file in a missing folder or equal to the GK file. A
// message box says what is wrong, nothing is written, and the dialog stays
// usable: the next job, done with the mouse, gives the usual result. Also
// paths with blanks and umlauts, or with bytes that are no UTF-8, from the
// file chooser to the BL file, and a trace log that cannot be created.
#include <spawn.h>
#include <sys/wait.h>

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>

#include "tests/app/dialoghilfe.h"

extern char** environ;

namespace zekomat::app::test {
namespace {

namespace fs = std::filesystem;

// Runs zekomat-cli with the arguments as they are, without a shell; its exit
// code.
int RufeCli(const std::vector<std::string>& argumente) {
  const std::string programm = Cli().string();
  std::vector<char*> argv{const_cast<char*>(programm.c_str())};
  for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t kind = 0;
  if (posix_spawn(&kind, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(kind, &status, 0) != kind || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The BL lines of the two points of kVierFelder (GRS80 and WGS84 agree).
const char kVierFelderBl[] = "8.998957 49.636715\n8.393153 50.245505\n";

const Meldungsbox kFelder = Box(kVierFelderErgebnis, "Ergebnis der Analyse",
                                wxOK | wxICON_INFORMATION);

// A file as the dialog names it to the file system.
fs::path Dateipfad(const wxString& pfad) { return fs::path(std::string(pfad.fn_str())); }

// BL files anywhere below the folder.
std::vector<std::string> BlDateien(const fs::path& ordner) {
  std::vector<std::string> dateien;
  for (const auto& e : fs::recursive_directory_iterator(ordner))
    if (e.path().extension() == ".bl") dateien.push_back(e.path().string());
  return dateien;
}

class StoerungTest : public DialogTest {
 public:
  wxString Pfad(const std::string& name) {
    return wxString::FromUTF8((Ordner() / fs::u8path(name)).u8string());
  }

  // The state a run needs, without mouse input: a good file analysed, its
  // fields 2 and 3 labelled as proposed.
  wxString Vorbereitet(const std::string& name = "gut.pp") {
    const wxString gk = Datei(name, kVierFelder);
    GkFeld().ChangeValue(gk);
    Druecke(res::IDC_ANALYSE);
    EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{kFelder});
    EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));
    modal_.boxen.clear();
    return gk;
  }

  // The whole job with the mouse and the file chooser: GK file, analysis,
  // assignment, BL file, start. The BL file must hold the two points.
  void Auftrag(const wxString& gk, const wxString& bl, const char* ellipsoid = "GRS80") {
    modal_.boxen.clear();
    antworten_ = {gk};
    KlickeKnopf(res::IDC_SELECT_GK);
    EXPECT_EQ(GkFeld().GetValue(), gk);
    KlickeKnopf(res::IDC_ANALYSE);
    EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{kFelder});
    EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                  {"1", "1001", "Feld1", ""},
                                  {"2", "3500000.000", "Feld2", "X"},
                                  {"3", "5500000.000", "Feld3", "Y"},
                                  {"4", "100.00", "Feld4", ""}}));
    Zuweisung().SetSelection(1);
    KlickeZeile(1);
    Zuweisung().SetSelection(2);
    KlickeZeile(2);
    EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));
    Ellipsoid().SetSelection(Ellipsoid().FindString(ellipsoid));
    antworten_ = {bl};
    KlickeKnopf(res::IDC_SELECT_BL);
    EXPECT_EQ(BlFeld().GetValue(), bl);
    modal_.boxen.clear();
    KlickeKnopf(res::IDC_START);
    EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{}) << "a complete run shows no message";
    EXPECT_EQ(LiesDatei(Dateipfad(bl)), kVierFelderBl);
  }
};

struct StoerungsFall {
  const char* name;
  std::function<void(StoerungTest&)> aktion;  // leads to the fault
  std::function<wxString(StoerungTest&)> text;
  const char* titel;  // null: the program's name
  long stil;
};

class StoerungsFallTest : public StoerungTest,
                          public testing::WithParamInterface<StoerungsFall> {};

TEST_P(StoerungsFallTest, MessageThenTheDialogWorksAsEver) {
  const StoerungsFall& fall = GetParam();
  Zeige();
  fall.aktion(*this);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(
                              fall.text(*this),
                              fall.titel ? wxString::FromUTF8(fall.titel) : Programmname(),
                              fall.stil)}));
  EXPECT_EQ(BlDateien(Ordner()), std::vector<std::string>{}) << "no BL file is written";
  if (fs::exists(Ordner() / "gut.pp")) {
    EXPECT_EQ(LiesDatei(Ordner() / "gut.pp"), kVierFelder);
  }

  Auftrag(Datei("gut.pp", kVierFelder), Pfad("gut.bl"));
}

// The message about a file of the test folder that could not be opened.
std::function<wxString(StoerungTest&)> NichtEroeffnetIm(const char* art, const char* name,
                                                        int fehlernummer) {
  return [=](StoerungTest& t) { return NichtEroeffnet(art, t.Pfad(name), fehlernummer); };
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, StoerungsFallTest,
    testing::Values(
        StoerungsFall{"GkFehlt",
                      [](StoerungTest& t) {
                        t.GkFeld().ChangeValue(t.Pfad("fehlt.pp"));
                        t.Druecke(res::IDC_ANALYSE);
                      },
                      NichtEroeffnetIm("GK", "fehlt.pp", ENOENT), nullptr, wxOK | wxICON_NONE},
        StoerungsFall{"GkIstOrdner",
                      [](StoerungTest& t) {
                        fs::create_directory(t.Ordner() / "ordner.pp");
                        t.GkFeld().ChangeValue(t.Pfad("ordner.pp"));
                        t.Druecke(res::IDC_ANALYSE);
                      },
                      NichtEroeffnetIm("GK", "ordner.pp", EISDIR), nullptr, wxOK | wxICON_NONE},
        // The analysed file has become a folder: the run cannot open it.
        StoerungsFall{"GkIstOrdnerBeimStart",
                      [](StoerungTest& t) {
                        t.Vorbereitet("ordner.pp");
                        fs::remove(t.Ordner() / "ordner.pp");
                        fs::create_directory(t.Ordner() / "ordner.pp");
                        t.BlFeld().ChangeValue(t.Pfad("punkte.bl"));
                        t.Druecke(res::IDC_START);
                      },
                      NichtEroeffnetIm("GK", "ordner.pp", EISDIR), nullptr, wxOK | wxICON_NONE},
        // The chooser names a folder after the analysis: it was not analysed.
        StoerungsFall{"AnderesGkBeimStart",
                      [](StoerungTest& t) {
                        t.Vorbereitet();
                        fs::create_directory(t.Ordner() / "ordner.pp");
                        t.antworten_ = {t.Pfad("ordner.pp")};
                        t.Druecke(res::IDC_SELECT_GK);
                        t.BlFeld().ChangeValue(t.Pfad("punkte.bl"));
                        t.Druecke(res::IDC_START);
                      },
                      [](StoerungTest& t) {
                        return wxString::FromUTF8("Bitte zuerst die GK-Datei analysieren!\n") +
                               t.Pfad("ordner.pp");
                      },
                      "Analyse fehlt", wxOK | wxICON_ERROR},
        StoerungsFall{"BlOrdnerFehlt",
                      [](StoerungTest& t) {
                        t.Vorbereitet();
                        t.BlFeld().ChangeValue(t.Pfad("fehlt/punkte.bl"));
                        t.Druecke(res::IDC_START);
                      },
                      NichtEroeffnetIm("BL", "fehlt/punkte.bl", ENOENT), nullptr,
                      wxOK | wxICON_NONE},
        // The GK file under another spelling of its path.
        StoerungsFall{"BlIstGk",
                      [](StoerungTest& t) {
                        t.Vorbereitet();
                        t.BlFeld().ChangeValue(t.Pfad("./gut.pp"));
                        t.Druecke(res::IDC_START);
                      },
                      [](StoerungTest&) {
                        return wxString::FromUTF8("Die BL-Datei darf nicht die GK-Datei sein!");
                      },
                      "Abbruch", wxOK | wxICON_ERROR}),
    [](const testing::TestParamInfo<StoerungsFall>& info) { return info.param.name; });

TEST_F(StoerungTest, PathsWithBlanksAndUmlautsFromTheChooserGiveWhatZekomatCliGives) {
  const fs::path ordner = Ordner() / fs::u8path("Gauß Krüger") / fs::u8path("Daten für Müller");
  fs::create_directories(ordner);
  const std::string gk = (ordner / fs::u8path("Punkte ä ö ü ß.pp")).u8string();
  const std::string bl = (ordner / fs::u8path("Ergebnis für Müller.bl")).u8string();
  const std::string cli_bl = (ordner / fs::u8path("Ergebnis von zekomat-cli.bl")).u8string();
  SchreibeDatei(fs::u8path(gk), kVierFelder);
  // A BL file of that name is there already: the run replaces it.
  SchreibeDatei(fs::u8path(bl), "alt\n");
  Zeige();
  Auftrag(wxString::FromUTF8(gk), wxString::FromUTF8(bl), "WGS84");

  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", "-e", "WGS84", gk, cli_bl}), 0);
  EXPECT_EQ(LiesDatei(fs::u8path(bl)), LiesDatei(fs::u8path(cli_bl)));
  // The trace log names the files as the file system spells them.
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_NE(std::find(log.begin(), log.end(), "m_sIN=" + gk), log.end()) << Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "m_sBL=" + bl), log.end()) << Log();
}

// Names whose bytes are no UTF-8 (Latin-1 here), as the file chooser gives
// them: the job reaches the files, and a message shows every byte of such a
// name, as the Latin-1 character of its value.
TEST_F(StoerungTest, PathsThatAreNoUtf8ReachTheFilesAndShowInTheMessages) {
  const fs::path ordner = Ordner() / "Gau\xdf Kr\xfcger";
  fs::create_directories(ordner);
  const std::string gk = (ordner / "Punkte \xff\xfe.pp").string();
  const std::string bl = (ordner / "Erg\xe4" "bnis.bl").string();
  const std::string cli_bl = (ordner / "zekomat-cli.bl").string();
  SchreibeDatei(gk, kVierFelder);
  // The path as the chooser gives it, and as a message shows it.
  const auto gewaehlt = [](const std::string& bytes) {
    return wxString(bytes.c_str(), *wxConvFileName);
  };
  const auto latin1 = [](const std::string& bytes) {
    return wxString(bytes.c_str(), wxConvISO8859_1);
  };
  Zeige();
  Auftrag(gewaehlt(gk), gewaehlt(bl));
  ASSERT_EQ(RufeCli({"-x", "2", "-y", "3", gk, cli_bl}), 0);
  EXPECT_EQ(LiesDatei(bl), LiesDatei(cli_bl));
  const std::vector<std::string> log = Zeilen(Log());
  EXPECT_NE(std::find(log.begin(), log.end(), "m_sIN=" + gk), log.end()) << Log();

  // The analysed file gone: the run cannot open it.
  fs::remove(gk);
  modal_.boxen.clear();
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(NichtEroeffnet("GK", latin1(gk), ENOENT),
                                                        Programmname(), wxOK | wxICON_NONE)}));

  // Another file chosen: it has not been analysed.
  const std::string anderes = (ordner / "\xc4nderung \xe9t\xe9.pp").string();
  SchreibeDatei(anderes, kVierFelder);
  antworten_ = {gewaehlt(anderes)};
  Druecke(res::IDC_SELECT_GK);
  modal_.boxen.clear();
  Druecke(res::IDC_START);
  const wxString text =
      wxString::FromUTF8("Bitte zuerst die GK-Datei analysieren!\n") + latin1(anderes);
  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{Box(text, "Analyse fehlt", wxOK | wxICON_ERROR)}));
  EXPECT_EQ(LiesDatei(bl), LiesDatei(cli_bl)) << "the BL file stays";
}

// Where the trace log cannot be created, the dialog has none and works as
// ever.
TEST_F(StoerungTest, TraceLogThatCannotBeCreatedChangesNothingElse) {
  const fs::path home = LogPfad().parent_path();
  const struct {
    const char* name;
    fs::path profil;
  } faelle[] = {
      {"profile folder missing", Ordner() / "fehlt"},
      {"zekomat.txt is a folder", Ordner() / "profil"},
  };
  fs::create_directories(Ordner() / "profil" / "zekomat.txt");
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SchliesseDialog();
    ::setenv("HOME", f.profil.c_str(), 1);
    NeuerDialog();
    ::setenv("HOME", home.c_str(), 1);
    Zeige();
    EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{}) << "no message about the log";
    Auftrag(Datei("gut.pp", kVierFelder), Pfad("gut.bl"));
    EXPECT_FALSE(fs::exists(Ordner() / "fehlt"));
    EXPECT_TRUE(fs::is_directory(Ordner() / "profil" / "zekomat.txt"));
    EXPECT_TRUE(fs::is_empty(Ordner() / "profil" / "zekomat.txt"));
    fs::remove(Ordner() / "gut.bl");
  }
}

}  // namespace
}  // namespace zekomat::app::test
