// "Start" with a BL file that is there already: a path typed into the field
// asks before the file is replaced, a path the file chooser has asked about
// does not, nor one that a run of the dialog has written.
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// The BL lines of the two points of kVierFelder onto GRS80.
const char kVierFelderBl[] = "8.998957 49.636715\n8.393153 50.245505\n";

class ErsetzenTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    GkFeld().ChangeValue(Datei("gut.pp", kVierFelder));
    Druecke(res::IDC_ANALYSE);
    SchreibeDatei(Ordner() / "punkte.bl", "alt\n");
    modal_.boxen.clear();
    // The labels of the question's buttons, without their mnemonics ("&"
    // in wxWidgets, "_" in GTK).
    modal_.beim_zeigen = [this](wxDialog* dialog) {
      if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        wxString knoepfe = box->GetYesLabel() + "/" + box->GetNoLabel();
        knoepfe.Replace("&", "");
        knoepfe.Replace("_", "");
        knoepfe_.push_back(knoepfe);
      }
    };
  }

  wxString Pfad(const std::string& name) {
    return wxString::FromUTF8((Ordner() / name).u8string());
  }

  // The question about the BL file of that path.
  Meldungsbox Frage(const wxString& pfad) {
    return Box(wxString::Format("Die BL-Datei %s gibt es schon. Ersetzen?", pfad), Programmname(),
               wxYES_NO | wxICON_QUESTION);
  }

  std::vector<wxString> knoepfe_;
};

TEST_F(ErsetzenTest, NeinStartsNothing) {
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  modal_.ja_nein = wxID_NO;
  const std::string log_vorher = Log();
  Druecke(res::IDC_START);

  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{Frage(Pfad("punkte.bl"))});
  EXPECT_EQ(knoepfe_, std::vector<wxString>{"Ja/Nein"});
  EXPECT_EQ(LiesDatei(Ordner() / "punkte.bl"), "alt\n");
  EXPECT_EQ(Log(), log_vorher) << "no run has begun";
  EXPECT_EQ(Status(), "Keine Umrechnung: Die BL-Datei bleibt, wie sie ist.");

  // Asked again at the next start.
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen.size(), 2u);
  EXPECT_EQ(LiesDatei(Ordner() / "punkte.bl"), "alt\n");
}

TEST_F(ErsetzenTest, JaReplacesTheFileAndIsNotAskedAgain) {
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  modal_.ja_nein = wxID_YES;
  Zeige();
  Tippe(BlFeld(), "", WXK_RETURN);
  ASSERT_TRUE(WarteBis([&] { return LiesDatei(Ordner() / "punkte.bl") == kVierFelderBl; }));
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{Frage(Pfad("punkte.bl"))});

  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen.size(), 1u) << "the same path again is not asked about";
  EXPECT_EQ(OhneSekunden(Status()), "2 Punkte umgerechnet nach punkte.bl (GRS80) in #,# s.");
}

// The chooser has asked before it gave the path; a name typed into it
// without extension names another file, which it has not asked about.
TEST_F(ErsetzenTest, ThePathTheChooserAskedAboutIsNotAskedAgain) {
  antworten_ = {Pfad("punkte.bl")};
  Druecke(res::IDC_SELECT_BL);
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
  EXPECT_EQ(LiesDatei(Ordner() / "punkte.bl"), kVierFelderBl);

  SchreibeDatei(Ordner() / "punkte.bl", "alt\n");
  antworten_ = {Pfad("punkte")};
  Druecke(res::IDC_SELECT_BL);
  ASSERT_EQ(BlFeld().GetValue(), Pfad("punkte.bl"));
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{Frage(Pfad("punkte.bl"))});
  EXPECT_EQ(LiesDatei(Ordner() / "punkte.bl"), "alt\n");

  // Another path typed after the choice is asked about.
  antworten_ = {Pfad("neu.bl")};
  Druecke(res::IDC_SELECT_BL);
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(Ordner() / "neu.bl"));
}

// A file that is not there is not asked about, nor is the file that the
// run has just written, at the next start.
TEST_F(ErsetzenTest, NewFileIsNotAskedAbout) {
  BlFeld().ChangeValue(Pfad("neu.bl"));
  Druecke(res::IDC_START);
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
  EXPECT_EQ(LiesDatei(Ordner() / "neu.bl"), kVierFelderBl);
}

// A confirmation holds for the GK file it was given with: after a run of
// one GK file, a run of another asks before it replaces that BL file.
TEST_F(ErsetzenTest, AnotherGkFileAsksAgain) {
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  modal_.ja_nein = wxID_YES;
  Druecke(res::IDC_START);
  ASSERT_EQ(LiesDatei(Ordner() / "punkte.bl"), kVierFelderBl);
  Druecke(res::IDC_START);
  ASSERT_EQ(modal_.boxen.size(), 1u) << "the same GK file is not asked about again";

  GkFeld().ChangeValue(Datei("zweiter.pp", kVierFelder));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();
  modal_.ja_nein = wxID_NO;
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{Frage(Pfad("punkte.bl"))});
  EXPECT_EQ(Status(), "Keine Umrechnung: Die BL-Datei bleibt, wie sie ist.");
}

// A BL name made from the GK file follows a GK file chosen anew, in its
// folder, with the same extension; another name stays.
TEST_F(ErsetzenTest, TheBlNameMadeFromTheGkFileFollowsIt) {
  std::filesystem::create_directory(Ordner() / "neu");
  const wxString neu = Datei("neu/Aufmaß Nord.pp", kVierFelder);
  BlFeld().ChangeValue(Pfad("gut.gpkg"));
  antworten_ = {neu};
  Druecke(res::IDC_SELECT_GK);
  EXPECT_EQ(BlFeld().GetValue(), Pfad("neu/Aufmaß Nord.gpkg"));

  antworten_ = {Pfad("eigener Name.bl")};
  Druecke(res::IDC_SELECT_BL);
  antworten_ = {Pfad("gut.pp")};
  Druecke(res::IDC_SELECT_GK);
  EXPECT_EQ(BlFeld().GetValue(), Pfad("eigener Name.bl"));
}

// A GeoPackage keeps its other layers: the question names the layer that a
// run replaces, and where the file holds none of that name, nothing is
// replaced and nobody is asked.
TEST_F(ErsetzenTest, AGeoPackageIsAskedAboutItsLayer) {
  BlFeld().ChangeValue(Pfad("punkte.gpkg"));
  Druecke(res::IDC_START);
  ASSERT_TRUE(std::filesystem::exists(Ordner() / "punkte.gpkg"));
  std::filesystem::copy_file(Ordner() / "punkte.gpkg", Ordner() / "andere.gpkg");
  GkFeld().ChangeValue(Datei("zweiter.pp", kVierFelder));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();

  modal_.ja_nein = wxID_NO;
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen,
            std::vector<Meldungsbox>{Box(
                wxString::Format("Die Ebene punkte der GeoPackage-Datei %s gibt es schon. Ersetzen?",
                                 Pfad("punkte.gpkg")),
                Programmname(), wxYES_NO | wxICON_QUESTION)});

  modal_.boxen.clear();
  BlFeld().ChangeValue(Pfad("andere.gpkg"));
  Druecke(res::IDC_START);
  EXPECT_EQ(modal_.boxen, std::vector<Meldungsbox>{});
  EXPECT_EQ(OhneSekunden(Status()), "2 Punkte umgerechnet nach andere.gpkg (GRS80) in #,# s.");
}

// Where the run would not begin anyway, the engine says why, and nobody is
// asked about the BL file.
TEST_F(ErsetzenTest, NoQuestionWhereTheRunCannotBegin) {
  GkFeld().ChangeValue(Datei("anders.pp", kVierFelder));
  BlFeld().ChangeValue(Pfad("punkte.bl"));
  Druecke(res::IDC_START);
  ASSERT_EQ(modal_.boxen.size(), 1u);
  EXPECT_EQ(modal_.boxen[0].titel, "Analyse fehlt");
  EXPECT_EQ(LiesDatei(Ordner() / "punkte.bl"), "alt\n");
}

}  // namespace
}  // namespace zekomat::app::test
