// The two "Select" buttons: what they ask the file chooser, and how they
// change the controls afterwards.
#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>

#include <fnmatch.h>
#include <gtk/gtk.h>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

const char kGkFilter[] =
    "pp (*.pp)|*.[pP][pP]|CSV, Text (*.csv, *.txt, *.tsv)|*.[cC][sS][vV];*.[tT][xX][tT];"
    "*.[tT][sS][vV]|DAT (*.dat)|*.[dD][aA][tT]|Text (*.txt)|*.[tT][xX][tT]|Alle (*.*)|*";
const char kBlFilter[] =
    "BL (*.bl)|*.[bB][lL]|Alle (*.*)|*|GeoPackage (*.gpkg)|*.[gG][pP][kK][gG]|"
    "GeoJSON (*.geojson)|*.[gG][eE][oO][jJ][sS][oO][nN]|KML (*.kml)|*.[kK][mM][lL]|"
    "GPX (*.gpx)|*.[gG][pP][xX]|CSV (*.csv)|*.[cC][sS][vV]|Shapefile (*.shp)|*.[sS][hH][pP]";

class DateiwahlTest : public DialogTest {
 protected:
  // Every control changed from its start value.
  void NeueEingaben() {
    GkFeld().ChangeValue(L"/getippt/Höhen.pp");
    Zuweisung().SetSelection(2);
    BlFeld().ChangeValue("/getippt/punkte.bl");
    Ellipsoid().SetSelection(1);
  }

  // Compares the texts shown, not the indexes: entry 2 of the assignment box reads "Hochwert",
  // entry 1 of the ellipsoid box "WGS84".
  void ErwarteNeueEingabenInDenFeldern() {
    EXPECT_EQ(GkFeld().GetValue(), L"/getippt/Höhen.pp");
    EXPECT_EQ(Zuweisung().GetValue(), "Hochwert");
    EXPECT_EQ(BlFeld().GetValue(), "/getippt/punkte.bl");
    EXPECT_EQ(Ellipsoid().GetValue(), "WGS84");
  }
};

TEST_F(DateiwahlTest, CancellingTheGkChooserChangesNothing) {
  NeueEingaben();
  antworten_ = {std::nullopt};
  Druecke(res::IDC_SELECT_GK);

  ASSERT_EQ(wahlen_.size(), 1u);
  EXPECT_FALSE(wahlen_[0].speichern);
  ErwarteNeueEingabenInDenFeldern();
  EXPECT_TRUE(modal_.boxen.empty());
}

// The chosen file goes into the "GK-File:" field; the other controls keep
// what they show.
TEST_F(DateiwahlTest, ChoosingAGkFileChangesOnlyItsField) {
  NeueEingaben();
  const wxString gewaehlt = L"/daten/Gauß-Krüger/Höhen.PP";
  antworten_ = {gewaehlt};
  Druecke(res::IDC_SELECT_GK);

  ASSERT_EQ(wahlen_.size(), 1u);
  EXPECT_FALSE(wahlen_[0].speichern);
  EXPECT_EQ(GkFeld().GetValue(), gewaehlt);
  EXPECT_EQ(Zuweisung().GetValue(), "Hochwert");
  EXPECT_EQ(Zuweisung().GetSelection(), 2);
  EXPECT_EQ(BlFeld().GetValue(), "/getippt/punkte.bl");
  EXPECT_EQ(Ellipsoid().GetValue(), "WGS84");
  EXPECT_EQ(Ellipsoid().GetSelection(), 1);
}

TEST_F(DateiwahlTest, CancellingTheBlChooserChangesNothing) {
  NeueEingaben();
  antworten_ = {std::nullopt};
  Druecke(res::IDC_SELECT_BL);

  ASSERT_EQ(wahlen_.size(), 1u);
  EXPECT_TRUE(wahlen_[0].speichern);
  ErwarteNeueEingabenInDenFeldern();
}

TEST_F(DateiwahlTest, ChoosingABlFileKeepsTheNewEllipsoid) {
  NeueEingaben();
  // A file in a folder that does not exist is accepted as well.
  const wxString gewaehlt = L"/gibt/es/nicht/Ergebnis für Müller.bl";
  antworten_ = {gewaehlt};
  Zeige();
  KlickeKnopf(res::IDC_SELECT_BL);

  ASSERT_EQ(wahlen_.size(), 1u);
  EXPECT_TRUE(wahlen_[0].speichern);
  EXPECT_EQ(BlFeld().GetValue(), gewaehlt);
  EXPECT_EQ(Ellipsoid().GetValue(), "WGS84");
  EXPECT_EQ(GkFeld().GetValue(), L"/getippt/Höhen.pp");
  EXPECT_EQ(Zuweisung().GetValue(), "Hochwert");
  EXPECT_FALSE(std::filesystem::exists("/gibt/es/nicht")) << "selecting creates nothing";
}

// A file dropped onto the dialog or onto the GK field is taken as if it had
// been chosen with "Select".
TEST_F(DateiwahlTest, DroppedFileIsTakenAsAChosenGkFile) {
  for (wxWindow* ziel : {static_cast<wxWindow*>(&Dlg()), static_cast<wxWindow*>(&GkFeld())}) {
    NeueEingaben();
    auto* ablage = dynamic_cast<wxFileDropTarget*>(ziel->GetDropTarget());
    ASSERT_NE(ablage, nullptr);
    wxArrayString namen;
    namen.Add(L"/daten/Höhen.pp");
    namen.Add("/daten/zweite.pp");
    EXPECT_TRUE(ablage->OnDropFiles(5, 5, namen));
    EXPECT_EQ(GkFeld().GetValue(), L"/daten/Höhen.pp");
    EXPECT_EQ(Ellipsoid().GetValue(), "WGS84");
    EXPECT_EQ(BlFeld().GetValue(), "/getippt/punkte.bl");
  }
  EXPECT_TRUE(wahlen_.empty());
}

// Where the choosers open and what they propose, for the path in the GK
// field.
struct OrdnerFall {
  // Becomes part of the test's name, so it must be unique and consist of letters, digits or
  // underscores.
  const char* name;
  std::string gk;  // in the test folder; "" none; from "/" or "." as it stands
  bool ordner_ist_daten;     // the chooser opens in the folder "daten", else at home
  const char* gk_vorschlag;  // the file the GK chooser selects
  // The GK file's name with its extension replaced by ".bl", or with ".bl" appended if it has
  // none: "punkte.pp" gives "punkte.bl", "messung" gives "messung.bl".
  const char* bl_vorschlag;  // the name the BL chooser proposes
};
// GoogleTest finds this overload by the argument's type and names the case in its messages instead
// of dumping the struct's bytes.
void PrintTo(const OrdnerFall& fall, std::ostream* os) { *os << fall.name; }

class OrdnerTest : public DateiwahlTest, public testing::WithParamInterface<OrdnerFall> {};

TEST_P(OrdnerTest, ChoosersOpenInTheGkFilesFolder) {
  const OrdnerFall& fall = GetParam();
  std::filesystem::create_directories(Ordner() / "daten");
  SchreibeDatei(Ordner() / "daten" / "punkte.pp", kVierFelder);
  SchreibeDatei(Ordner() / "daten" / "messung", kVierFelder);
  // The test for empty must come first, because front() may not be called on an empty string.
  // "daten/punkte.pp" gets the test folder in front; "/gibt/es/nicht/punkte.pp" and
  // "./daten/punkte.pp" go in unchanged.
  const wxString gk = fall.gk.empty() || fall.gk.front() == '/' || fall.gk.front() == '.'
                          ? wxString::FromUTF8(fall.gk)
                          : wxString::FromUTF8((Ordner() / fall.gk).u8string());
  // Only the field gets the path, not m_sIN. The GK chooser must therefore take its folder and
  // name from the control.
  GkFeld().ChangeValue(gk);
  antworten_ = {std::nullopt, std::nullopt};
  Druecke(res::IDC_SELECT_GK);
  Druecke(res::IDC_SELECT_BL);

  // The fallback is the "home" folder that SetUp creates and sets as HOME.
  const wxString ordner = wxString::FromUTF8(
      (fall.ordner_ist_daten ? Ordner() / "daten" : Ordner() / "home").u8string());
  ASSERT_EQ(wahlen_.size(), 2u);
  EXPECT_EQ(wahlen_[0].titel, wxString::FromUTF8("GK-Datei auswählen"));
  EXPECT_EQ(wahlen_[0].ordner, ordner);
  EXPECT_EQ(wahlen_[0].name, fall.gk_vorschlag);
  EXPECT_EQ(wahlen_[1].titel, wxString::FromUTF8("BL-Datei auswählen"));
  EXPECT_EQ(wahlen_[1].ordner, ordner);
  EXPECT_EQ(wahlen_[1].name, fall.bl_vorschlag);
  EXPECT_EQ(GkFeld().GetValue(), gk) << "cancelled, the choosers change nothing";
}

// Folder and name are judged separately. For "daten/neu.PP" the folder exists, so both choosers
// open there; the GK chooser has no file to select, but the BL chooser still proposes "neu.bl".
// For "/gibt/es/nicht/punkte.pp" the folder falls back to home and "punkte.bl" is proposed all the
// same.
INSTANTIATE_TEST_SUITE_P(
    Faelle, OrdnerTest,
    testing::Values(OrdnerFall{"OhneGkDatei", "", false, "", ""},
                    OrdnerFall{"GkDatei", "daten/punkte.pp", true, "punkte.pp", "punkte.bl"},
                    OrdnerFall{"GkDateiOhneEndung", "daten/messung", true, "messung", "messung.bl"},
                    // Not there (yet): the folder, and no file to select.
                    OrdnerFall{"GkDateiFehlt", "daten/neu.PP", true, "", "neu.bl"},
                    OrdnerFall{"OrdnerFehlt", "/gibt/es/nicht/punkte.pp", false, "", "punkte.bl"},
                    // A folder names no file.
                    OrdnerFall{"NurOrdner", "daten/", true, "", ""},
                    // A path relative to the working folder, which holds no "daten".
                    OrdnerFall{"Relativ", "./daten/punkte.pp", false, "", "punkte.bl"}),
    [](const testing::TestParamInfo<OrdnerFall>& info) { return info.param.name; });

// The filter shown when the BL chooser returns decides the extension, and
// with it the format the run writes: a name without extension gets the
// filter's (".bl" under "Alle (*.*)"), one with the extension of another
// format gets the filter's in its place.
TEST_F(DateiwahlTest, BlNameGetsTheExtensionOfTheFilter) {
  const struct {
    const char* gewaehlt;
    const char* filterendung;
    const char* feld;
  } faelle[] = {{"/daten/ergebnis", "bl", "/daten/ergebnis.bl"},
                {"/daten/ergebnis", "", "/daten/ergebnis.bl"},
                {"/daten/ergebnis", "gpkg", "/daten/ergebnis.gpkg"},
                {"/daten.alt/ergebnis", "shp", "/daten.alt/ergebnis.shp"},
                // The proposed name under another filter.
                {"/daten/Punkte.bl", "gpkg", "/daten/Punkte.gpkg"},
                {"/daten/ergebnis.BL", "gpkg", "/daten/ergebnis.gpkg"},
                {"/daten/Punkte.gpkg", "bl", "/daten/Punkte.bl"},
                {"/daten/Punkte.kml", "geojson", "/daten/Punkte.geojson"},
                {"/daten/Punkte.csv", "shp", "/daten/Punkte.shp"},
                // The filter's format already.
                {"/daten/ergebnis.txt", "bl", "/daten/ergebnis.txt"},
                {"/daten/Punkte.GPKG", "gpkg", "/daten/Punkte.GPKG"},
                {"/daten/Punkte.gpkg", "", "/daten/Punkte.gpkg"},
                {"/daten/Punkte.txt", "", "/daten/Punkte.txt"},
                // An extension of no format is part of the name.
                {"/daten/Messung 1.5", "gpkg", "/daten/Messung 1.5.gpkg"},
                {"/daten/ergebnis.txt", "kml", "/daten/ergebnis.txt.kml"}};
  for (const auto& fall : faelle) {
    antworten_ = {Gewaehlt(fall.gewaehlt, fall.filterendung)};
    Druecke(res::IDC_SELECT_BL);
    EXPECT_EQ(BlFeld().GetValue(), fall.feld) << fall.gewaehlt << " under " << fall.filterendung;
  }
}

// GTK's save chooser changes the extension of the name in its entry as soon
// as another filter is picked; a name the user typed keeps its stem.
TEST_F(DateiwahlTest, GtkBlChooserFollowsItsFilter) {
  std::vector<std::string> fehler;
  const auto zeige = [](GtkFileChooser* w) {
    gchar* name = gtk_file_chooser_get_current_name(w);
    const std::string text = name != nullptr ? name : "";
    g_free(name);
    return text;
  };
  modal_.beim_zeigen = [&](wxDialog* dialog) {
    auto* datei = dynamic_cast<wxFileDialog*>(dialog);
    if (datei == nullptr) return;
    GtkFileChooser* w = GTK_FILE_CHOOSER(datei->GetHandle());
    GSList* filter = gtk_file_chooser_list_filters(w);
    const auto waehle = [&](const char* beschreibung) {
      for (GSList* f = filter; f != nullptr; f = f->next)
        if (std::string(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data))) == beschreibung)
          gtk_file_chooser_set_filter(w, GTK_FILE_FILTER(f->data));
    };
    const struct {
      const char* getippt;  // nullptr: the name as it stands
      const char* filter;
      const char* name;
    } schritte[] = {{nullptr, "BL (*.bl)", "Punkte.bl"},
                    {nullptr, "GeoPackage (*.gpkg)", "Punkte.gpkg"},
                    {nullptr, "Alle (*.*)", "Punkte.gpkg"},
                    {nullptr, "KML (*.kml)", "Punkte.kml"},
                    {nullptr, "BL (*.bl)", "Punkte.bl"},
                    {"Aufmaß Nord.BL", "Shapefile (*.shp)", "Aufmaß Nord.shp"},
                    {"Aufmaß Nord", "GeoJSON (*.geojson)", "Aufmaß Nord.geojson"},
                    {"Messung 1.5", "CSV (*.csv)", "Messung 1.5.csv"},
                    {"", "GPX (*.gpx)", ""}};
    for (const auto& schritt : schritte) {
      if (schritt.getippt != nullptr) gtk_file_chooser_set_current_name(w, schritt.getippt);
      waehle(schritt.filter);
      if (zeige(w) != schritt.name)
        fehler.push_back(std::string(schritt.filter) + ": \"" + zeige(w) + "\", expected \"" +
                         schritt.name + "\"");
    }
    g_slist_free(filter);
  };
  GkFeld().ChangeValue("/daten/Punkte.pp");
  antworten_.clear();
  Dlg().setze_dateiwaehler(PlattformDateiwahl);
  Druecke(res::IDC_SELECT_BL);
  EXPECT_TRUE(fehler.empty()) << testing::PrintToString(fehler);
  modal_.unerwartet.clear();  // the chooser was expected here
}

struct FilterFall {
  const char* name;
  int knopf;
  const char* filter;
  bool speichern;
  // For each pattern of the filter: names it shows and names it hides.
  std::vector<std::pair<std::vector<const char*>, std::vector<const char*>>> namen;
};

class FilterTest : public DialogTest, public testing::WithParamInterface<FilterFall> {};

TEST_P(FilterTest, ChooserGetsAFilterThatMatchesEitherCase) {
  const FilterFall& fall = GetParam();
  antworten_ = {std::nullopt};
  Druecke(fall.knopf);
  ASSERT_EQ(wahlen_.size(), 1u);
  EXPECT_EQ(wahlen_[0].speichern, fall.speichern);
  const wxString filter = wahlen_[0].filter;
  EXPECT_EQ(filter, fall.filter);

  // Pairs of a description and a pattern, nothing empty, no blanks around.
  const wxArrayString teile = wxSplit(filter, '|', '\0');
  ASSERT_EQ(teile.size(), 2 * fall.namen.size()) << filter;
  for (const wxString& teil : teile) {
    EXPECT_FALSE(teil.empty()) << filter;
    EXPECT_EQ(wxString(teil).Trim(true).Trim(false), teil) << "blank around \"" << teil << "\"";
  }
  for (std::size_t i = 0; i < fall.namen.size(); ++i) {
    const std::string muster = Utf8(teile[2 * i + 1]);
    // GTK's file filter shows a name that one of its patterns, split at
    // ";", matches as fnmatch does.
    const auto zeigt = [&](const char* name) {
      for (const wxString& teil : wxSplit(teile[2 * i + 1], ';', '\0'))
        if (fnmatch(Utf8(teil).c_str(), name, 0) == 0) return true;
      return false;
    };
    for (const char* name : fall.namen[i].first)
      EXPECT_TRUE(zeigt(name)) << muster << " hides " << name;
    for (const char* name : fall.namen[i].second)
      EXPECT_FALSE(zeigt(name)) << muster << " shows " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, FilterTest,
    testing::Values(
        FilterFall{"Gk", res::IDC_SELECT_GK, kGkFilter, false,
                   {{{"a.pp", "A.PP", "Punkte.Pp"}, {"a.ppx", "a.p", "app", "a.dat"}},
                    {{"Punkte Aufmaß.csv", "P.CSV", "t.txt", "T.Txt", "m.tsv", "M.TSV"},
                     {"a.pp", "a.cs", "a.csvx", "KOORD", "a.dat"}},
                    {{"x.dat", "X.DAT"}, {"x.da", "x.pp"}},
                    {{"t.txt", "T.TXT"}, {"t.text"}},
                    // Also files without an extension, as instruments export them.
                    {{"a.pp", "b.bl", "x.y.z", "KOORD", "Punkte Aufmaß.csv"}, {}}}},
        FilterFall{"Bl", res::IDC_SELECT_BL, kBlFilter, true,
                   {{{"a.bl", "A.BL", "b.Bl"}, {"a.blx", "a.b", "abl"}},
                    {{"a.bl", "a.pp", "ERGEBNIS"}, {}},
                    {{"a.gpkg", "A.GPKG"}, {"a.gpk", "a.bl"}},
                    {{"a.geojson", "A.GeoJSON"}, {"a.json"}},
                    {{"a.kml", "A.KML"}, {"a.kmz"}},
                    {{"a.gpx", "A.Gpx"}, {"a.gp"}},
                    {{"a.csv", "A.CSV"}, {"a.cs"}},
                    {{"a.shp", "A.SHP"}, {"a.shx", "a.dbf"}}}}),
    [](const testing::TestParamInfo<FilterFall>& info) { return info.param.name; });

// On GTK "*.*" becomes "*", which also shows names without a point.
TEST(FilterFuerPlattform, DropsClosingBarsAndBlanksBehindPatterns) {
  EXPECT_EQ(FilterFuerPlattform("BL (*.bl)|*.bl |Alle (*.*)|*.*||"),
            "BL (*.bl)|*.[bB][lL]|Alle (*.*)|*");
  EXPECT_EQ(FilterFuerPlattform("Zahlen (*.1)|*.1|"), "Zahlen (*.1)|*.1");
  EXPECT_EQ(FilterFuerPlattform("Zwei (*.a, *.b)|*.a ; *.B |Punkt (*.x.*)|*.x.*|"),
            "Zwei (*.a, *.b)|*.[aA];*.[bB]|Punkt (*.x.*)|*.[xX].*");
}

// The platform's chooser as the dialog opens it, caught before it is shown.
class PlattformWahlTest : public DialogTest, public testing::WithParamInterface<bool> {};

TEST_P(PlattformWahlTest, FileDialogGetsFilterAndStyle) {
  const bool speichern = GetParam();
  struct Gesehen {
    wxString wildcard, titel, ordner, name;
    bool oeffnen = false, sichern = false, ueberschreiben = false;
  };
  std::vector<Gesehen> gesehen;
  // ModalRecorder::Enter calls this before it answers for the dialog. The values are copied out
  // here, so the checks below do not need the dialog to be still alive.
  modal_.beim_zeigen = [&](wxDialog* dialog) {
    if (auto* datei = dynamic_cast<wxFileDialog*>(dialog)) {
      gesehen.push_back({datei->GetWildcard(), datei->GetMessage(), datei->GetDirectory(),
                         datei->GetFilename(), datei->HasFdFlag(wxFD_OPEN),
                         datei->HasFdFlag(wxFD_SAVE), datei->HasFdFlag(wxFD_OVERWRITE_PROMPT)});
    }
  };
  const wxString ordner = wxString::FromUTF8(Ordner().u8string());
  // Enter answers a file dialog with wxID_CANCEL, so the call returns at once without a window and
  // without a path.
  const std::optional<Gewaehlt> pfad =
      PlattformDateiwahl(&Dlg(), {speichern, speichern ? kBlFilter : kGkFilter,
                                  wxString::FromUTF8("Datei auswählen"), ordner, "punkte.bl"});
  EXPECT_FALSE(pfad.has_value()) << "a cancelled chooser gives no path";
  ASSERT_EQ(gesehen.size(), 1u);
  EXPECT_EQ(gesehen[0].wildcard, speichern ? kBlFilter : kGkFilter);
  EXPECT_EQ(gesehen[0].titel, wxString::FromUTF8("Datei auswählen"));
  EXPECT_EQ(gesehen[0].ordner, ordner);
  EXPECT_EQ(gesehen[0].name, "punkte.bl");
  EXPECT_EQ(gesehen[0].oeffnen, !speichern);
  EXPECT_EQ(gesehen[0].sichern, speichern);
  EXPECT_EQ(gesehen[0].ueberschreiben, speichern);
  // Enter lists a file dialog as unexpected, and TearDown would fail the test over it.
  modal_.unerwartet.clear();  // the chooser was expected here
}

// The extension is read from the parentheses in the description. "*.*" names none and
// "*.png;*.jpg" more than one, so both give an empty string, as does a description without a
// pattern.
TEST(Filterendung, IsTheOneExtensionTheDescriptionNames) {
  EXPECT_EQ(Filterendung("BL (*.bl)"), "bl");
  EXPECT_EQ(Filterendung("GeoPackage (*.gpkg)"), "gpkg");
  EXPECT_EQ(Filterendung("Alle (*.*)"), "");
  EXPECT_EQ(Filterendung("Bilder (*.png;*.jpg)"), "");
  EXPECT_EQ(Filterendung("ohne Muster"), "");
}

// Bool() runs the test with false, named "Gk" for opening, and with true, named "Bl" for saving.
INSTANTIATE_TEST_SUITE_P(Faelle, PlattformWahlTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Bl" : "Gk";
                         });

}  // namespace
}  // namespace zekomat::app::test
