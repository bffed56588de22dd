// The map beside the field list: drawn into a bitmap, its outline, zone
// lines and points stand where they belong, in the colour that says whether
// a point lies in Germany; the line under it counts them; and it follows
// every change of the assignment.
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cmath>

#include "app/karte.h"
#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

const wxSize kBild(300, 300);

// The map drawn into a bitmap of kBild.
wxImage Bild(const Karte& karte) {
  wxBitmap bitmap(kBild);
  {
    wxMemoryDC dc(bitmap);
    karte.zeichne(dc, kBild);
  }
  return bitmap.ConvertToImage();
}

wxColour Farbe(const wxImage& bild, wxPoint p) {
  return {bild.GetRed(p.x, p.y), bild.GetGreen(p.x, p.y), bild.GetBlue(p.x, p.y)};
}

wxColour FarbeBei(const wxImage& bild, double laenge, double breite) {
  return Farbe(bild, Karte::Bildpunkt(laenge, breite, kBild));
}

// Dresden (zone 5, Rechtswert 5411000, Hochwert 5656000) on Bessel.
Anfangspunkt Dresden() { return {GKInvers(5411000, 5656000), true}; }

TEST(KarteBild, OutlineZoneLinesAndPointsInTheirColours) {
  wxFrame rahmen(nullptr, wxID_ANY, "Karte");
  Karte karte(&rahmen, wxID_ANY, kBild);
  const Anfangspunkt dresden = Dresden();
  ASSERT_NEAR(dresden.lage.laenge, 13.73, 0.05);
  ASSERT_NEAR(dresden.lage.breite, 51.04, 0.05);
  // Prague: in the view, far from Germany's border.
  karte.zeige({dresden, {{50.08, 14.42}, false}});
  const wxImage bild = Bild(karte);

  EXPECT_EQ(FarbeBei(bild, dresden.lage.laenge, dresden.lage.breite), Karte::Punktfarbe(true));
  EXPECT_EQ(FarbeBei(bild, 14.42, 50.08), Karte::Punktfarbe(false));
  // Inside the outline the land, outside it the white ground: Leipzig,
  // Kassel; the North Sea, Poland, Switzerland.
  EXPECT_EQ(FarbeBei(bild, 12.37, 51.34), Karte::Landfarbe());
  EXPECT_EQ(FarbeBei(bild, 9.50, 51.32), Karte::Landfarbe());
  for (const auto& [laenge, breite] : {std::pair{7.0, 54.5}, {15.3, 52.0}, {7.5, 47.2}})
    EXPECT_EQ(FarbeBei(bild, laenge, breite), *wxWHITE) << laenge << " " << breite;
  // The central meridians from north to south, and nowhere between them.
  for (const double breite : {54.8, 52.3, 49.5, 47.3})
    for (const int zone : {2, 3, 4, 5})
      EXPECT_EQ(FarbeBei(bild, 3.0 * zone, breite), Karte::Zonenfarbe()) << zone << " " << breite;
  EXPECT_NE(FarbeBei(bild, 10.5, 49.5), Karte::Zonenfarbe());
}

// The whole view fits the map, in the middle of the side it does not fill.
TEST(KarteBild, ViewFitsAndKeepsTheScaleOfLongitude) {
  const wxPoint nw = Karte::Bildpunkt(5.5, 55.3, kBild);
  const wxPoint so = Karte::Bildpunkt(15.5, 47.0, kBild);
  EXPECT_EQ(nw.y, 0);
  EXPECT_EQ(so.y, kBild.y);
  EXPECT_EQ(nw.x, kBild.x - so.x);
  EXPECT_NEAR((so.x - nw.x) / 10.0, std::cos(51.0 * M_PI / 180) * kBild.y / 8.3, 0.1);
}

TEST(Kartentext, CountsThePointsAndThoseOutside) {
  const Anfangspunkt innen{{51, 10}, true};
  const Anfangspunkt aussen{{50, 17}, false};
  struct Fall {
    std::optional<std::vector<Anfangspunkt>> punkte;
    const char* text;
  };
  const std::vector<Fall> faelle{
      {std::nullopt, "Rechtswert und Hochwert zuweisen, um die Punkte zu sehen."},
      {std::vector<Anfangspunkt>{}, "Keine Punkte in den ersten Datenzeilen."},
      {std::vector<Anfangspunkt>{innen}, "1 Punkt gezeigt, in Deutschland."},
      {std::vector<Anfangspunkt>(1000, innen), "1.000 Punkte gezeigt, alle in Deutschland."},
      {std::vector<Anfangspunkt>{aussen}, "1 von 1 Punkt liegt außerhalb Deutschlands."},
      {std::vector<Anfangspunkt>{innen, aussen, innen},
       "1 von 3 Punkten liegt außerhalb Deutschlands."},
      {std::vector<Anfangspunkt>{aussen, innen, aussen, aussen},
       "3 von 4 Punkten liegen außerhalb Deutschlands."},
  };
  for (const Fall& fall : faelle)
    EXPECT_EQ(Kartentext(fall.punkte), wxString::FromUTF8(fall.text));
  std::vector<Anfangspunkt> viele(1500, aussen);
  viele.insert(viele.end(), 300, innen);
  EXPECT_EQ(Kartentext(viele),
            wxString::FromUTF8("1.500 von 1.800 Punkten liegen außerhalb Deutschlands."));
}

// Three points around Dresden, the Rechtswert in field 2: zone 5, where
// both orders look like Gauss-Krüger coordinates; a line without numbers
// gives no point.
const char kDresden[] =
    "Punkt;R;H\n"
    "1;5411000.10;5657000.20\n"
    "2;5412000.10;5658000.20\n"
    "3;;\n"
    "4;5413500.00;5655000.00\n";

class KarteTest : public DialogTest {
 protected:
  wxString Kartenzeile() {
    wxString text = Dlg().FindWindow(res::IDC_KARTENTEXT)->GetLabel();
    text.Replace("\n", " ");
    return text;
  }
  wxColour DresdenAufDerKarte() {
    const auto* karte = dynamic_cast<Karte*>(Dlg().FindWindow(res::IDC_KARTE));
    const Anfangspunkt dresden = Dresden();
    return FarbeBei(Bild(*karte), dresden.lage.laenge, dresden.lage.breite);
  }
};

TEST_F(KarteTest, FollowsTheAnalysisAndEveryAssignment) {
  Zeige();
  EXPECT_EQ(Kartenzeile(), "Rechtswert und Hochwert zuweisen, um die Punkte zu sehen.");
  EXPECT_FALSE(Dlg().FindWindow(res::IDC_KARTE)->AcceptsFocus());
  // The line without numbers leaves the analysis no proposal.
  GkFeld().ChangeValue(Datei("dresden.csv", kDresden));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Kartenzeile(), "Rechtswert und Hochwert zuweisen, um die Punkte zu sehen.");

  // Swapped by the keys: the points lie east of the view, in Slovakia.
  TastenInFeldliste({WXK_HOME, WXK_DOWN, 'y', WXK_DOWN, 'x'});
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "Y", "X"}));
  EXPECT_EQ(Kartenzeile(), wxString::FromUTF8("3 von 3 Punkten liegen außerhalb Deutschlands."));
  EXPECT_NE(DresdenAufDerKarte(), Karte::Punktfarbe(true));

  // The Rechtswert taken away, then both right.
  TastenInFeldliste({WXK_DELETE});
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "Y", ""}));
  EXPECT_EQ(Kartenzeile(), "Rechtswert und Hochwert zuweisen, um die Punkte zu sehen.");
  TastenInFeldliste({'h', WXK_UP, 'r'});
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y"}));
  EXPECT_EQ(Kartenzeile(), "3 Punkte gezeigt, alle in Deutschland.");
  EXPECT_EQ(DresdenAufDerKarte(), Karte::Punktfarbe(true));
  EXPECT_TRUE(modal_.boxen.empty());
}

}  // namespace
}  // namespace zekomat::app::test
