// "Analyse" in the dialog: the message boxes in their order, the field list
// it fills, and what a failed or stopped analysis leaves alone.
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cerrno>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// Field 4 holds a blank in its second data line.
const char kBemerkung[] =
    "# Nr   Rechtswert     Hochwert  Bemerkung  Art\n"
    "1001      3500000      5500000  Kirchturm  A\n"
    "1002  3456789.123  5567890.456  Mast Nord  B\n";

// The number in the third line is one column wider: no separator after
// field 1. The line holds one field more than the second, so that no
// separator reads the file either.
const char kVerschoben[] =
    "# Nr  Rechtswert    Hochwert\n"
    "1001 3500000.000 5500000.000\n"
    "10021 3456789.123 5567890.456 12.50\n";

// Field 2 is wider than a field may be; the second line holds one field less,
// so that no separator reads the file either.
const std::string kUeberlauf = "1 " + std::string(60, 'x') + " 2\n3 4\n";

using AnalyseTest = DialogTest;

TEST_F(AnalyseTest, FileThatCannotBeOpened) {
  const wxString pfad = wxString::FromUTF8((Ordner() / "fehlt.pp").u8string());
  GkFeld().ChangeValue(pfad);
  Druecke(res::IDC_ANALYSE);

  // No caption of its own: the program's name, the executable's file name.
  EXPECT_EQ(wxTheApp->GetAppName(), Programmname());
  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{Box(NichtEroeffnet("GK", pfad, ENOENT), Programmname(),
                                          wxOK | wxICON_NONE)}));
  EXPECT_EQ(Dlg().m_listFelder->GetColumnCount(), 0);
  EXPECT_EQ(Dlg().engine().tabelle().feld_anzahl(), 0);
  const std::vector<std::string> log = Zeilen(Log());
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], "m_sIN=" + Utf8(pfad));
}

TEST_F(AnalyseTest, GoodFileFillsTheFieldList) {
  // Umlauts in the file's name reach the file system as UTF-8.
  const wxString pfad = Datei("Gauß-Krüger.pp", kVierFelder);
  GkFeld().ChangeValue(pfad);
  Druecke(res::IDC_ANALYSE);

  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(kVierFelderErgebnis, "Ergebnis der Analyse",
                                                        wxOK | wxICON_INFORMATION)}));
  EXPECT_EQ(Spaltenkoepfe(), (std::vector<wxString>{"Position", "In Zeile 1", "Feld", "Format"}));
  // (How wide the columns are, tests of the dialog's room say.)
  const int ausrichtung[] = {wxLIST_FORMAT_LEFT, wxLIST_FORMAT_CENTRE, wxLIST_FORMAT_LEFT,
                             wxLIST_FORMAT_LEFT};
  for (int s = 0; s < Dlg().m_listFelder->GetColumnCount(); ++s) {
    wxListItem spalte;
    spalte.SetMask(wxLIST_MASK_FORMAT);
    Dlg().m_listFelder->GetColumn(s, spalte);
    EXPECT_EQ(spalte.GetAlign(), ausrichtung[s]) << "column " << s;
  }
  // The proposed fields show their labels at once.
  EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                {"1", "1001", "Feld1", ""},
                                {"2", "3500000.000", "Feld2", "X"},
                                {"3", "5500000.000", "Feld3", "Y"},
                                {"4", "100.00", "Feld4", ""}}));
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y", ""}));

  const std::vector<std::string> log = Zeilen(Log());
  ASSERT_EQ(log.size(), 2u + 1 + 5 + 4 + 4) << Log();
  EXPECT_EQ(log[2], "m_sIN=" + Utf8(pfad));
  EXPECT_EQ(log[3], "ANA feld_amin[1]=0 feld_emax[1]=3 feld_tr[1]=4");
  EXPECT_EQ(log[7], "ANA feld_amin[5]=999999 feld_emax[5]=0 feld_tr[5]=1");
  EXPECT_EQ(log[11], "Feld 4 amin=32 emax=37 tr=38 err=0 feld[i]=100.00");
  EXPECT_EQ(log[12], "Liste amin=0 emax=3 tr=4  feld=1001 format=");
  EXPECT_EQ(log[13], "Liste amin=6 emax=16 tr=17  feld=3500000.000 format=X");
  EXPECT_EQ(log[15], "Liste amin=32 emax=37 tr=38  feld=100.00 format=");
}

// The result of the analysis and the "Format" column with and without a
// proposal of the Rechtswert and Hochwert fields.
struct VorschlagFall {
  const char* name;
  const char* datei;
  const char* ergebnis;
  std::vector<wxString> formate;
};
void PrintTo(const VorschlagFall& fall, std::ostream* os) { *os << fall.name; }

class VorschlagTest : public DialogTest, public testing::WithParamInterface<VorschlagFall> {};

TEST_P(VorschlagTest, FormatColumnShowsTheProposal) {
  const VorschlagFall& fall = GetParam();
  GkFeld().ChangeValue(Datei("punkte.pp", fall.datei));
  Druecke(res::IDC_ANALYSE);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(fall.ergebnis, "Ergebnis der Analyse",
                                                        wxOK | wxICON_INFORMATION)}));
  std::vector<wxString> spalte;
  for (const auto& zeile : Listenzeilen()) spalte.push_back(zeile.at(3));
  EXPECT_EQ(spalte, fall.formate);
  std::vector<std::string> tabelle;
  for (const wxString& k : fall.formate) tabelle.push_back(Utf8(k));
  EXPECT_EQ(Formate(), tabelle);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, VorschlagTest,
    testing::Values(
        VorschlagFall{"RechtswertVorHochwert", kVierFelder, kVierFelderErgebnis,
                      {"", "X", "Y", ""}},
        VorschlagFall{"HochwertVorRechtswert",
                      "1001  5500000.000  3500000.000\n1002  5567890.456  3456789.123\n",
                      "Die Punkteatei besteht aus 3 Felder.\n"
                      "Rechtswert und Hochwert wurden vorbelegt (Feld 3, Feld 2).",
                      {"", "Y", "X"}},
        VorschlagFall{"OhneVorschlag", kOhneVorschlag, "Die Punkteatei besteht aus 4 Felder.",
                      {"", "", "", ""}},
        // Two fields look like Rechtswerte: which one is meant is not clear,
        // and the result says so.
        VorschlagFall{"ZweiRechtswerte",
                      "3500000.000  3500100.000  5500000.000\n"
                      "3456789.123  3456889.123  5567890.456\n",
                      "Die Punkteatei besteht aus 3 Felder.\nRechtswert und Hochwert lassen sich "
                      "nicht sicher erkennen: bitte zuweisen.",
                      {"", "", ""}}),
    [](const testing::TestParamInfo<VorschlagFall>& info) { return info.param.name; });

TEST_F(AnalyseTest, SeparatorInsideAFieldIsReportedThenTheResult) {
  GkFeld().ChangeValue(Datei("bemerkung.pp", kBemerkung));
  Druecke(res::IDC_ANALYSE);

  EXPECT_EQ(modal_.boxen,
            (std::vector<Meldungsbox>{
                Box("Innerhalb des Feldes4 von 33 bis 41  steht in Zeile 3 ein Trennzeichen!",
                    "Trennzeichen im Feld", wxOK | wxICON_ERROR),
                Box("Die Punkteatei besteht aus 5 Felder.\nFeld 4 enthält ein Trennzeichen.\n"
                    "Es ist nur als Bemerkung geeignet!\n"
                    "Rechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).",
                    "Ergebnis der Analyse", wxOK | wxICON_ERROR)}));
  // The flagged field stays in the table and in the list.
  EXPECT_EQ(Listenzeilen(), (std::vector<std::vector<wxString>>{
                                {"1", "1001", "Feld1", ""},
                                {"2", "    3500000", "Feld2", "X"},
                                {"3", "    5500000", "Feld3", "Y"},
                                {"4", "Kirchturm", "Feld4", ""},
                                {"5", "A", "Feld5", ""}}));
  EXPECT_EQ(Log().find("Liste "), std::string::npos) << "no list lines when a field is flagged";
}

// The text of the first data line as the list shows it.
struct FeldtextFall {
  const char* name;
  std::string datei;
  const wchar_t* text;  // of field 2
};

class FeldtextTest : public DialogTest, public testing::WithParamInterface<FeldtextFall> {};

TEST_P(FeldtextTest, ListShowsTheFieldText) {
  GkFeld().ChangeValue(Datei("punkte.pp", GetParam().datei));
  Druecke(res::IDC_ANALYSE);
  ASSERT_EQ(modal_.boxen.size(), 1u);
  EXPECT_EQ(modal_.boxen[0].titel, "Ergebnis der Analyse");
  ASSERT_EQ(Dlg().m_listFelder->GetItemCount(), 2);
  EXPECT_EQ(Dlg().m_listFelder->GetItemText(1, 1), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, FeldtextTest,
    testing::Values(FeldtextFall{"Utf8", "1 M\xc3\xbchle\n2 Kirche\n", L"Mühle"},
                    FeldtextFall{"Latin1", "1 M\xfchle\n2 Kirche\n", L"Mühle"},
                    // The first data line ends inside the field.
                    FeldtextFall{"ZeilenendeImFeld", "1 Ort\n2 Kirche\n", L"Ort"}),
    [](const testing::TestParamInfo<FeldtextFall>& info) { return info.param.name; });

// The "Feld" column: the names of a header line, in UTF-8 or Latin-1 as the
// file holds them, or the fields' numbers when the header names as many
// fields as there are not.
struct FeldnameFall {
  const char* name;
  std::string datei;
  const char* ergebnis;
  std::vector<wxString> namen;
};
void PrintTo(const FeldnameFall& fall, std::ostream* os) { *os << fall.name; }

class FeldnameTest : public DialogTest, public testing::WithParamInterface<FeldnameFall> {};

TEST_P(FeldnameTest, ListShowsTheFieldNames) {
  const FeldnameFall& fall = GetParam();
  GkFeld().ChangeValue(Datei("punkte.pp", fall.datei));
  Druecke(res::IDC_ANALYSE);
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(fall.ergebnis, "Ergebnis der Analyse",
                                                        wxOK | wxICON_INFORMATION)}));
  std::vector<wxString> spalte;
  for (const auto& zeile : Listenzeilen()) spalte.push_back(zeile.at(2));
  EXPECT_EQ(spalte, fall.namen);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, FeldnameTest,
    testing::Values(
        FeldnameFall{"SpaltenUtf8",
                     "Nr    Ort     H\xc3\xb6he\n"
                     "1001  Kirche  100.00\n"
                     "1002  Turm     50.25\n",
                     "Die Punkteatei besteht aus 3 Felder.", {"Nr", "Ort", L"H\u00f6he"}},
        FeldnameFall{"TabulatorLatin1",
                     "Nr\tOrt\tH\xf6he\n"
                     "1001\tM\xfchle\t100.00\n"
                     "1002\tTurm\t50.25\n",
                     "Die Punktdatei besteht aus 3 Feldern, getrennt durch Tabulator.",
                     {"Nr", "Ort", L"H\u00f6he"}},
        FeldnameFall{"KopfMitMehrNamen",
                     "Nr;Ort;H\xc3\xb6he;Bemerkung\n"
                     "1001;Kirche;100,00\n"
                     "1002;Turm;50,25\n",
                     "Die Punktdatei besteht aus 3 Feldern, getrennt durch Semikolon.\n"
                     "Zeile 1 wurde als Titel übersprungen.",
                     {"Feld1", "Feld2", "Feld3"}}),
    [](const testing::TestParamInfo<FeldnameFall>& info) { return info.param.name; });

// A second analysis that fails or stops leaves the list, the table and its
// assignments as the first one left them.
struct AbbruchFall {
  const char* name;
  std::optional<std::string> datei;  // none: the file does not exist
  std::function<wxString(const wxString& pfad)> text;
  const char* titel;  // null: the program's name
  long stil;
};

// A message text that names no file.
std::function<wxString(const wxString&)> Fest(const char* text_utf8) {
  return [text_utf8](const wxString&) { return wxString::FromUTF8(text_utf8); };
}

class AbbruchTest : public DialogTest, public testing::WithParamInterface<AbbruchFall> {};

TEST_P(AbbruchTest, OldListAndAssignmentsStay) {
  const AbbruchFall& fall = GetParam();
  GkFeld().ChangeValue(Datei("gut.pp", kVierFelder));
  Druecke(res::IDC_ANALYSE);
  // Field 4 becomes the Hochwert instead of the proposed field 3, as a click
  // on its row does.
  Zuweisung().SetSelection(2);
  Dlg().m_listFelder->SetItemState(3, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                   wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  Dlg().OnNMClickFeldliste();
  const auto zeilen = Listenzeilen();
  ASSERT_EQ(zeilen.size(), 4u);
  ASSERT_EQ(zeilen[1][3], "X");
  ASSERT_EQ(zeilen[3][3], "Y");
  modal_.boxen.clear();

  const wxString pfad = fall.datei ? Datei("neu.pp", *fall.datei)
                                   : wxString::FromUTF8((Ordner() / "fehlt.pp").u8string());
  GkFeld().ChangeValue(pfad);
  Druecke(res::IDC_ANALYSE);

  const wxString titel = fall.titel ? wxString::FromUTF8(fall.titel) : Programmname();
  EXPECT_EQ(modal_.boxen, (std::vector<Meldungsbox>{Box(fall.text(pfad), titel, fall.stil)}));
  EXPECT_EQ(Listenzeilen(), zeilen);
  EXPECT_EQ(Spaltenkoepfe().size(), 4u);
  EXPECT_EQ(Formate(), (std::vector<std::string>{"", "X", "", "Y"}));
  EXPECT_NE(Log().find("\nm_sIN=" + Utf8(pfad) + "\n"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, AbbruchTest,
    testing::Values(
        AbbruchFall{"NichtEroeffnet", std::nullopt,
                    [](const wxString& pfad) { return NichtEroeffnet("GK", pfad, ENOENT); },
                    nullptr, wxOK | wxICON_NONE},
        AbbruchFall{"KeinTrennzeichen", kVerschoben,
                    Fest("Nach Feld1 von 1 bis 5  steht in Zeile 2 kein Trennzeichen!\n"
                         "Abbruch erfolgt!\n"
                         "Die Felder müssen spaltenbündig stehen oder durch Tabulator, "
                         "Semikolon, Komma oder Leerzeichen getrennt sein."),
                    "Kein Trennzeichen", wxOK | wxICON_ERROR},
        AbbruchFall{"Ueberlauf", kUeberlauf,
                    Fest("Größe des Feldes 2 überschreitet die maximale Länge von 50!\n"
                         "Die Felder müssen spaltenbündig stehen oder durch Tabulator, "
                         "Semikolon, Komma oder Leerzeichen getrennt sein."),
                    "Überlauf", wxOK | wxICON_ERROR}),
    [](const testing::TestParamInfo<AbbruchFall>& info) { return info.param.name; });

}  // namespace
}  // namespace zekomat::app::test
