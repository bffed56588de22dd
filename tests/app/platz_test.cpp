// Room in the dialog: the field list shows eight rows and all four columns,
// labels stand level with their fields, and the dialog grows from the size
// it opens with: the list, the map and the path fields grow, the buttons
// keep to the right edge.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

// A GK file of `felder` fields in fixed columns, two data lines.
std::string Felder(int felder) {
  std::string inhalt;
  for (const char* nummer : {"1", "2"}) {
    for (int f = 0; f < felder; ++f) inhalt += std::string(f == 0 ? "" : "  ") + nummer + "00";
    inhalt += "\n";
  }
  return inhalt;
}

// Whether the list scrolls that way: it has more to show than fits. (GTK's
// overlay scroll bars take no room from the client area.)
bool Rollt(const wxListCtrl& liste, int richtung) {
  return liste.GetScrollRange(richtung) > liste.GetScrollThumb(richtung);
}

class PlatzTest : public DialogTest {
 protected:
  void Analysiere(const std::string& inhalt) {
    GkFeld().ChangeValue(Datei("punkte.pp", inhalt));
    Druecke(res::IDC_ANALYSE);
    modal_.boxen.clear();
    Pumpe(100);  // the list lays out its rows and scroll bars when idle
  }

  // The columns' widths add up to the list's width beside the vertical
  // scroll bar, where there is one, and each shows its heading.
  void ErwarteSpaltenSichtbar() {
    wxListCtrl& liste = *Dlg().m_listFelder;
    ASSERT_EQ(liste.GetColumnCount(), 4);
    int summe = 0;
    for (int s = 0; s < 4; ++s) {
      summe += liste.GetColumnWidth(s);
      EXPECT_GE(liste.GetColumnWidth(s), liste.GetTextExtent(Spaltenkoepfe()[s]).x)
          << "column " << s;
    }
    int sichtbar = liste.GetClientSize().x;
    if (Rollt(liste, wxVERTICAL)) sichtbar -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &liste);
    EXPECT_EQ(summe, sichtbar) << "the columns share the whole width";
    EXPECT_FALSE(Rollt(liste, wxHORIZONTAL)) << "nothing scrolls sideways";
  }
};

TEST_F(PlatzTest, EightRowsAndEveryColumnWithoutScrolling) {
  Zeige();
  Analysiere(Felder(8));
  wxListCtrl& liste = *Dlg().m_listFelder;
  ASSERT_EQ(liste.GetItemCount(), 8);
  EXPECT_GE(liste.GetCountPerPage(), 8);
  EXPECT_FALSE(Rollt(liste, wxVERTICAL));
  wxRect letzte;
  ASSERT_TRUE(liste.GetItemRect(7, letzte));
  EXPECT_LE(letzte.GetBottom(), liste.GetClientSize().y);
  ErwarteSpaltenSichtbar();

  // Twenty fields scroll up and down, never sideways.
  Analysiere(Felder(20));
  ASSERT_EQ(liste.GetItemCount(), 20);
  EXPECT_TRUE(Rollt(liste, wxVERTICAL));
  ErwarteSpaltenSichtbar();
}

// "GK-File:", "Ellipsoid:" and "Ausgabe BL:" stand level with the field
// they name, left of it.
TEST_F(PlatzTest, LabelsStandLevelWithTheirFields) {
  Zeige();
  for (wxWindow* feld : {static_cast<wxWindow*>(&GkFeld()), static_cast<wxWindow*>(&Ellipsoid()),
                         static_cast<wxWindow*>(&BlFeld())}) {
    auto* beschriftung = dynamic_cast<wxStaticText*>(feld->GetPrevSibling());
    ASSERT_NE(beschriftung, nullptr) << feld->GetId();
    const wxRect b = beschriftung->GetRect();
    const wxRect f = feld->GetRect();
    EXPECT_LE(std::abs((b.y + b.height / 2) - (f.y + f.height / 2)), 1)
        << Utf8(beschriftung->GetLabel());
    EXPECT_LT(b.GetRight(), f.x) << Utf8(beschriftung->GetLabel());
    EXPECT_GE(b.height, beschriftung->GetTextExtent(beschriftung->GetLabel()).y);
  }
  EXPECT_EQ(Ellipsoid().GetPrevSibling()->GetLabel(), "Ellipsoid:");
}

TEST_F(PlatzTest, DialogGrowsAndShrinksBackToTheSizeItOpensWith) {
  Zeige();
  Analysiere(kVierFelder);
  const wxSize anfang = Dlg().GetClientSize();
  EXPECT_EQ(Dlg().GetMinClientSize(), anfang);

  // How each control follows: moves right, moves down, grows wider, higher;
  // by all the room the dialog grows, or by the list's or the map's share
  // of its width. List and map share it as their smallest widths do, 230
  // to 120 dialog units; the line under the map moves down with its bottom.
  enum Teil { Nichts, Ganz, Liste, Karte };
  struct Folge {
    wxWindow* fenster;
    Teil rechts, unten, breiter, hoeher;
  };
  wxWindow* liste = Dlg().m_listFelder;
  wxWindow* status = Dlg().FindWindow(res::IDC_STATUS);
  wxWindow* karte = Dlg().FindWindow(res::IDC_KARTE);
  wxWindow* kartentext = Dlg().FindWindow(res::IDC_KARTENTEXT);
  const std::vector<Folge> folgen{
      {GkFeld().GetPrevSibling(), Nichts, Nichts, Nichts, Nichts},
      {&GkFeld(), Nichts, Nichts, Ganz, Nichts},
      {&Knopf(res::IDC_SELECT_GK), Ganz, Nichts, Nichts, Nichts},
      {&Knopf(res::IDC_ANALYSE), Ganz, Nichts, Nichts, Nichts},
      {liste, Nichts, Nichts, Liste, Ganz},
      {Zuweisung().GetPrevSibling(), Ganz, Nichts, Nichts, Nichts},
      {&Zuweisung(), Ganz, Nichts, Nichts, Nichts},
      {Ellipsoid().GetPrevSibling(), Nichts, Ganz, Nichts, Nichts},
      {&Ellipsoid(), Nichts, Ganz, Nichts, Nichts},
      {Dlg().FindWindow(res::IDC_ZONENKENNUNG), Nichts, Ganz, Nichts, Nichts},
      {BlFeld().GetPrevSibling(), Nichts, Ganz, Nichts, Nichts},
      {&BlFeld(), Nichts, Ganz, Ganz, Nichts},
      {&Knopf(res::IDC_SELECT_BL), Ganz, Ganz, Nichts, Nichts},
      {&Knopf(res::IDC_START), Ganz, Ganz, Nichts, Nichts},
      {&Knopf(wxID_OK), Ganz, Ganz, Nichts, Nichts},
      {status, Nichts, Ganz, Ganz, Nichts},
      {karte, Liste, Nichts, Karte, Ganz},
      {kartentext, Liste, Ganz, Karte, Nichts},
      {&Knopf(res::IDC_KARTENANSICHT), Ganz, Ganz, Nichts, Nichts}};
  ASSERT_EQ(folgen.size(), Dlg().GetChildren().size()) << "every control is looked at";
  std::vector<wxRect> vorher;
  for (const Folge& f : folgen) vorher.push_back(f.fenster->GetRect());
  const int spalte1 = Dlg().m_listFelder->GetColumnWidth(1);
  const int liste_breite = liste->GetSize().x;

  const wxSize mehr(120, 80);
  Dlg().SetClientSize(anfang + mehr);
  ASSERT_TRUE(WarteBis([&] { return Dlg().GetClientSize() == anfang + mehr; }));
  Pumpe(100);
  const int liste_mehr = liste->GetSize().x - liste_breite;
  EXPECT_NEAR(liste_mehr, mehr.x * 23 / 35, 1) << "the list's share of the width";
  const auto um = [&](Teil teil, int ganz) {
    switch (teil) {
      case Ganz: return ganz;
      case Liste: return liste_mehr;
      case Karte: return mehr.x - liste_mehr;
      case Nichts: break;
    }
    return 0;
  };
  for (std::size_t i = 0; i < folgen.size(); ++i) {
    const Folge& f = folgen[i];
    wxRect erwartet = vorher[i];
    erwartet.x += um(f.rechts, mehr.x);
    erwartet.y += um(f.unten, mehr.y);
    erwartet.width += um(f.breiter, mehr.x);
    erwartet.height += um(f.hoeher, mehr.y);
    EXPECT_EQ(f.fenster->GetRect(), erwartet) << "control " << i << ", id " << f.fenster->GetId();
  }
  // The buttons keep their distance from the right edge; the list's new
  // width goes to "In Zeile 1".
  const auto start = std::find_if(folgen.begin(), folgen.end(), [&](const Folge& f) {
    return f.fenster == &Knopf(res::IDC_START);
  });
  EXPECT_EQ(anfang.x + mehr.x - Knopf(res::IDC_START).GetRect().GetRight(),
            anfang.x - vorher[static_cast<std::size_t>(start - folgen.begin())].GetRight());
  EXPECT_EQ(Dlg().m_listFelder->GetColumnWidth(1), spalte1 + liste_mehr);
  ErwarteSpaltenSichtbar();

  // Not smaller than at the start: back there, everything is where it was.
  Dlg().SetClientSize(anfang - wxSize(100, 100));
  Pumpe(200);
  EXPECT_EQ(Dlg().GetClientSize(), anfang);
  for (std::size_t i = 0; i < folgen.size(); ++i)
    EXPECT_EQ(folgen[i].fenster->GetRect(), vorher[i]) << "control " << i;
  EXPECT_EQ(Dlg().m_listFelder->GetColumnWidth(1), spalte1);
}

}  // namespace
}  // namespace zekomat::app::test
