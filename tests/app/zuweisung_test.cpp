// Column assignment by real mouse clicks on the rows of the field list.
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

class ZuweisungTest : public DialogTest {
 protected:
  // A file without a proposal starts with no labels at all.
  void Analysiere(const std::string& inhalt = kOhneVorschlag) {
    GkFeld().ChangeValue(Datei("punkte.pp", inhalt));
    Druecke(res::IDC_ANALYSE);
    ASSERT_EQ(modal_.boxen.size(), 1u);
    ASSERT_EQ(modal_.boxen[0].titel, "Ergebnis der Analyse");
    modal_.boxen.clear();
  }

  // The "Format" column, row by row.
  std::vector<wxString> Formatspalte() {
    std::vector<wxString> spalte;
    for (const auto& zeile : Listenzeilen()) spalte.push_back(zeile.at(3));
    return spalte;
  }

  // The list and the table show the same labels.
  void ErwarteKennzeichen(const std::vector<const char*>& kennzeichen) {
    std::vector<wxString> liste;
    std::vector<std::string> tabelle;
    for (const char* k : kennzeichen) {
      liste.emplace_back(k);
      tabelle.emplace_back(k);
    }
    EXPECT_EQ(Formatspalte(), liste);
    EXPECT_EQ(Formate(), tabelle);
  }
};

TEST_F(ZuweisungTest, RechtswertThenHochwertThenHyphensOnTheThirdRow) {
  Analysiere();
  Zeige();

  Zuweisung().SetSelection(1);  // "Rechtswert"
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "X", ""});

  // Picking another entry alone changes nothing.
  Zuweisung().SetSelection(2);  // "Hochwert"
  Pumpe(50);
  ErwarteKennzeichen({"", "", "X", ""});

  // The row is still selected; the click relabels it all the same.
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "Y", ""});

  Zuweisung().SetSelection(0);  // the hyphens
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "", ""});
  EXPECT_TRUE(modal_.boxen.empty());
}

// "X" and "Y" stand on one row at most: a click takes the label from the
// row that had it.
TEST_F(ZuweisungTest, LabelsMoveToTheClickedRow) {
  Analysiere();
  Zeige();
  Zuweisung().SetSelection(1);  // "Rechtswert"
  KlickeZeile(1);
  ErwarteKennzeichen({"", "X", "", ""});
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "X", ""});

  Zuweisung().SetSelection(2);  // "Hochwert"
  KlickeZeile(3);
  ErwarteKennzeichen({"", "", "X", "Y"});
  KlickeZeile(0);
  ErwarteKennzeichen({"Y", "", "X", ""});

  // The row of the Rechtswert becomes the Hochwert: it loses its "X".
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "Y", ""});

  Zuweisung().SetSelection(0);  // the hyphens
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "", ""});

  // A text of its own in the box selects no entry: the click takes the
  // label away.
  Zuweisung().SetSelection(1);
  KlickeZeile(1);
  ErwarteKennzeichen({"", "X", "", ""});
  Zuweisung().ChangeValue("Rechts");
  KlickeZeile(1);
  ErwarteKennzeichen({"", "", "", ""});
  EXPECT_TRUE(modal_.boxen.empty());
}

// The labels of the proposal change as the user's own do.
TEST_F(ZuweisungTest, ProposedLabelsChangeByClicks) {
  Analysiere(kVierFelder);
  Zeige();
  ErwarteKennzeichen({"", "X", "Y", ""});

  Zuweisung().SetSelection(1);
  KlickeZeile(3);
  ErwarteKennzeichen({"", "", "Y", "X"});

  Zuweisung().SetSelection(0);
  KlickeZeile(2);
  ErwarteKennzeichen({"", "", "", "X"});
}

TEST_F(ZuweisungTest, BoxOpensOnTheHyphensSoAFirstClickLabelsNothing) {
  Analysiere();
  Zeige();
  KlickeZeile(0);
  EXPECT_TRUE(Dlg().m_listFelder->GetItemState(0, wxLIST_STATE_SELECTED) != 0);
  ErwarteKennzeichen({"", "", "", ""});
}

TEST_F(ZuweisungTest, ClickIntoTheEmptyListChangesNothing) {
  Zeige();
  Zuweisung().SetSelection(1);
  KlickeInListe(wxPoint(20, Dlg().m_listFelder->GetClientSize().y - 10));
  EXPECT_EQ(Dlg().m_listFelder->GetColumnCount(), 0);
  EXPECT_EQ(Dlg().m_listFelder->GetItemCount(), 0);
  EXPECT_EQ(Dlg().engine().tabelle().feld_anzahl(), 0);
  EXPECT_TRUE(modal_.boxen.empty());
}

TEST_F(ZuweisungTest, ClickBelowTheLastRowChangesNothing) {
  Analysiere("1 Ort\n2 Kirche\n");
  Zeige();
  Zuweisung().SetSelection(1);
  KlickeZeile(1);
  ErwarteKennzeichen({"", "X"});

  Zuweisung().SetSelection(2);
  wxRect letzte;
  ASSERT_TRUE(Dlg().m_listFelder->GetItemRect(1, letzte));
  ASSERT_LT(letzte.GetBottom() + 10, Dlg().m_listFelder->GetClientSize().y)
      << "no room below the last row";
  KlickeInListe(wxPoint(letzte.x + 20, letzte.GetBottom() + 8));
  ErwarteKennzeichen({"", "X"});
}

TEST_F(ZuweisungTest, WithSeveralRowsSelectedTheFocusedOneIsLabelled) {
  Analysiere();
  Zeige();
  Zuweisung().SetSelection(1);
  KlickeZeile(0);
  ErwarteKennzeichen({"X", "", "", ""});

  // Ctrl adds row 2 to the selection and gives it the focus.
  Zuweisung().SetSelection(2);
  KlickeZeile(2, wxMOD_CONTROL);
  ASSERT_NE(Dlg().m_listFelder->GetItemState(0, wxLIST_STATE_SELECTED), 0);
  ASSERT_NE(Dlg().m_listFelder->GetItemState(2, wxLIST_STATE_SELECTED), 0);
  ErwarteKennzeichen({"X", "", "Y", ""});

  // Ctrl again takes row 2 out of the selection; it keeps the focus, and a
  // focused row that is not selected gets no label.
  Zuweisung().SetSelection(0);
  KlickeZeile(2, wxMOD_CONTROL);
  ASSERT_EQ(Dlg().m_listFelder->GetItemState(2, wxLIST_STATE_SELECTED), 0);
  ASSERT_NE(Dlg().m_listFelder->GetItemState(2, wxLIST_STATE_FOCUSED), 0);
  ErwarteKennzeichen({"X", "", "Y", ""});
}

// A new analysis drops the labels of the old one and brings its own.
TEST_F(ZuweisungTest, NewAnalysisBringsItsOwnLabels) {
  Analysiere();
  Zeige();
  Zuweisung().SetSelection(1);
  KlickeZeile(0);
  ErwarteKennzeichen({"X", "", "", ""});

  Analysiere();
  EXPECT_EQ(Spaltenkoepfe().size(), 4u);
  ErwarteKennzeichen({"", "", "", ""});

  KlickeZeile(0);
  Analysiere(kVierFelder);
  ErwarteKennzeichen({"", "X", "Y", ""});
}

}  // namespace
}  // namespace zekomat::app::test
