// The map beside the field list: drawn into a bitmap, its outline, zone
// lines and points stand where they belong, in the colour that says whether
// a point lies in Germany; its view takes in the points; the line under it
// counts them; a point under the mouse tells its line; and it follows every
// change of the assignment and shows a run's points.
#include "app/karte.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>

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

wxColour FarbeBei(const wxImage& bild, const Karte& karte, double laenge, double breite) {
  return Farbe(bild, karte.bildpunkt({breite, laenge}, kBild));
}

Kartenpunkt Punkt(double laenge, double breite, bool bei_deutschland, std::int64_t zeile = 1) {
  return {{breite, laenge}, bei_deutschland, 0, 0, zeile};
}

// Dresden (zone 5, Rechtswert 5411000, Hochwert 5656000) on Bessel.
Kartenpunkt Dresden() { return {GKInvers(5411000, 5656000), true, 5411000, 5656000, 2}; }

TEST(KarteBild, OutlineZoneLinesAndPointsInTheirColours) {
  wxFrame rahmen(nullptr, wxID_ANY, "Karte");
  Karte karte(&rahmen, wxID_ANY, kBild);
  const Kartenpunkt dresden = Dresden();
  ASSERT_NEAR(dresden.lage.laenge, 13.73, 0.05);
  ASSERT_NEAR(dresden.lage.breite, 51.04, 0.05);
  // Prague: in the view, far from Germany's border.
  karte.zeige({dresden, Punkt(14.42, 50.08, false)});
  const wxImage bild = Bild(karte);

  const auto farbe = [&](double laenge, double breite) {
    return FarbeBei(bild, karte, laenge, breite);
  };
  EXPECT_EQ(farbe(dresden.lage.laenge, dresden.lage.breite), Karte::Punktfarbe(true));
  EXPECT_EQ(farbe(14.42, 50.08), Karte::Punktfarbe(false));
  // Inside the outline the land, outside it the white ground: Leipzig,
  // Kassel; the North Sea, Poland, Switzerland.
  EXPECT_EQ(farbe(12.37, 51.34), Karte::Landfarbe());
  EXPECT_EQ(farbe(9.50, 51.32), Karte::Landfarbe());
  for (const auto& [laenge, breite] : {std::pair{7.0, 54.5}, {15.3, 52.0}, {7.5, 47.2}})
    EXPECT_EQ(farbe(laenge, breite), *wxWHITE) << laenge << " " << breite;
  // The central meridians from north to south, and nowhere between them.
  for (const double breite : {54.8, 52.3, 49.5, 47.3})
    for (const int zone : {2, 3, 4, 5})
      EXPECT_EQ(farbe(3.0 * zone, breite), Karte::Zonenfarbe()) << zone << " " << breite;
  EXPECT_NE(farbe(10.5, 49.5), Karte::Zonenfarbe());
}

// All of Germany fits the map, in the middle of the side it does not fill,
// a degree of longitude the cosine of the middle latitude of one of
// latitude.
TEST(KarteBild, GermanyFitsAndKeepsTheScaleOfLongitude) {
  wxFrame rahmen(nullptr, wxID_ANY, "Karte");
  Karte karte(&rahmen, wxID_ANY, kBild);
  const wxPoint nw = karte.bildpunkt({55.3, 5.5}, kBild);
  const wxPoint so = karte.bildpunkt({47.0, 15.5}, kBild);
  EXPECT_EQ(nw.y, 0);
  EXPECT_EQ(so.y, kBild.y);
  EXPECT_EQ(nw.x, kBild.x - so.x);
  EXPECT_NEAR((so.x - nw.x) / 10.0, std::cos(51.15 * M_PI / 180) * kBild.y / 8.3, 0.1);
}

// "ganz Deutschland" takes in every point, as far as Europe reaches, and a
// point beyond stands on the edge; "Ausschnitt" the points near Germany,
// where there are any, at least some 2 km across.
TEST(KarteBild, ViewTakesInThePoints) {
  using Ansicht = Karte::Ansicht;
  const std::vector<Kartenpunkt> muenchen{Punkt(11.50, 48.10, true), Punkt(11.60, 48.20, true)};
  std::vector<Kartenpunkt> mit_maehren = muenchen;
  mit_maehren.push_back(Punkt(17.25, 49.60, false));

  const Kartenausschnitt deutschland = AusschnittFuer({}, Ansicht::GanzDeutschland);
  EXPECT_EQ(AusschnittFuer(muenchen, Ansicht::GanzDeutschland).ost, deutschland.ost);
  const Kartenausschnitt ganz = AusschnittFuer(mit_maehren, Ansicht::GanzDeutschland);
  EXPECT_GT(ganz.ost, 17.25);
  EXPECT_EQ(ganz.west, deutschland.west);
  EXPECT_EQ(ganz.nord, deutschland.nord);

  for (const auto& punkte : {muenchen, mit_maehren}) {
    const Kartenausschnitt a = AusschnittFuer(punkte, Ansicht::Ausschnitt);
    EXPECT_LT(a.west, 11.50);
    EXPECT_GT(a.ost, 11.60);
    EXPECT_LT(a.ost, 11.70);
    EXPECT_LT(a.sued, 48.10);
    EXPECT_GT(a.nord, 48.20);
  }
  const Kartenausschnitt haus = AusschnittFuer({Punkt(11.5, 48.1, true)}, Ansicht::Ausschnitt);
  EXPECT_NEAR(haus.nord - haus.sued, 0.02, 1e-9);
  EXPECT_NEAR((haus.ost - haus.west) * std::cos(48.1 * M_PI / 180), 0.02, 1e-9);
  // Only points far from Germany: their extent.
  const Kartenausschnitt fern =
      AusschnittFuer({Punkt(17.2, 49.6, false), Punkt(17.3, 49.7, false)}, Ansicht::Ausschnitt);
  EXPECT_LT(fern.west, 17.2);
  EXPECT_GT(fern.ost, 17.3);

  // A point at the equator: the view stops at Europe's edge, the point is
  // drawn on it.
  wxFrame rahmen(nullptr, wxID_ANY, "Karte");
  Karte karte(&rahmen, wxID_ANY, kBild);
  karte.zeige({Punkt(10, 51, true), Punkt(10, 0.5, false)});
  EXPECT_EQ(karte.ausschnitt().sued, 34.0);
  const wxImage bild = Bild(karte);
  const wxPoint unten = karte.bildpunkt({0.5, 10}, kBild);
  EXPECT_EQ(unten, karte.bildpunkt({34.0, 10}, kBild));
  EXPECT_EQ(Farbe(bild, unten - wxPoint(0, 1)), Karte::Punktfarbe(false));

  karte.setze_ansicht(Ansicht::Ausschnitt);
  EXPECT_LT(karte.ausschnitt().nord - karte.ausschnitt().sued, 0.03);
}

TEST(KarteBild, PointUnderTheMouseTellsItsLineAndCoordinates) {
  wxFrame rahmen(nullptr, wxID_ANY, "Karte");
  Karte karte(&rahmen, wxID_ANY, kBild);
  const Kartenpunkt dresden = Dresden();
  karte.zeige({Punkt(12.37, 51.34, true, 7), dresden, Punkt(14.42, 50.08, false, 9)});
  const wxPoint ort = karte.bildpunkt(dresden.lage, kBild);
  for (const wxPoint daneben : {wxPoint(0, 0), wxPoint(3, 2), wxPoint(-4, 0)}) {
    const Kartenpunkt* punkt = karte.punkt_bei(ort + daneben, kBild);
    ASSERT_NE(punkt, nullptr) << daneben.x << " " << daneben.y;
    EXPECT_EQ(punkt->zeile, 2);
  }
  EXPECT_EQ(karte.punkt_bei(ort + wxPoint(4, 1), kBild), nullptr);
  EXPECT_EQ(karte.punkt_bei(karte.bildpunkt({50.08, 14.42}, kBild), kBild)->zeile, 9);

  EXPECT_TRUE(Punkthinweis(dresden).StartsWith("Zeile 2: Rechtswert 5411000, Hochwert 5656000\n"))
      << Punkthinweis(dresden);
  EXPECT_EQ(Punkthinweis({{51.5, 7.25}, true, 2506200.412, 5627450.118, 12345}),
            wxString::FromUTF8("Zeile 12.345: Rechtswert 2506200,412, Hochwert 5627450,118\n"
                               "51,500000° N, 7,250000° O"));
  // West of Greenwich the longitude is west; one that shows as zero is east.
  EXPECT_EQ(Punkthinweis({{53.3, -6.25}, false, 0, 0, 1}),
            wxString::FromUTF8("Zeile 1: Rechtswert 0, Hochwert 0\n53,300000° N, 6,250000° W"));
  EXPECT_EQ(Punkthinweis({{-0.0000001, -0.0000004}, false, 0, 0, 1}),
            wxString::FromUTF8("Zeile 1: Rechtswert 0, Hochwert 0\n0,000000° N, 0,000000° O"));
}

TEST(Kartentext, CountsThePointsAndThoseOutside) {
  const Kartenpunkt innen = Punkt(10, 51, true);
  const Kartenpunkt aussen = Punkt(17, 50, false);
  // The first data lines: every point shown, and counted from them.
  const auto anfang = [](std::vector<Kartenpunkt> punkte) {
    Kartenpunkte karte{std::move(punkte)};
    karte.alle = static_cast<std::int64_t>(karte.punkte.size());
    for (const Kartenpunkt& p : karte.punkte) karte.ausserhalb += p.bei_deutschland ? 0 : 1;
    return karte;
  };
  // A run: a sample of its points, and its counts.
  const auto lauf = [](std::vector<Kartenpunkt> punkte, std::int64_t alle,
                       std::int64_t ausserhalb) {
    return Kartenpunkte{std::move(punkte), alle, ausserhalb, true};
  };
  std::vector<Kartenpunkt> viele(1500, aussen);
  viele.insert(viele.end(), 300, innen);
  struct Fall {
    std::optional<Kartenpunkte> karte;
    const char* text;
  };
  const std::vector<Fall> faelle{
      {std::nullopt, "Rechtswert und Hochwert zuweisen, um die Punkte zu sehen."},
      {anfang({}), "Keine Punkte in den ersten Datenzeilen."},
      {anfang({innen}), "1 Punkt gezeigt, in Deutschland."},
      {anfang(std::vector<Kartenpunkt>(1000, innen)), "1.000 Punkte gezeigt, alle in Deutschland."},
      {anfang({aussen}), "1 von 1 Punkt liegt außerhalb Deutschlands."},
      {anfang({innen, aussen, innen}), "1 von 3 Punkten liegt außerhalb Deutschlands."},
      {anfang({aussen, innen, aussen, aussen}), "3 von 4 Punkten liegen außerhalb Deutschlands."},
      {anfang(viele), "1.500 von 1.800 Punkten liegen außerhalb Deutschlands."},
      {lauf({}, 0, 0), "Keine Punkte umgerechnet."},
      {lauf({innen, innen}, 2, 0), "2 Punkte gezeigt, alle in Deutschland."},
      {lauf(std::vector<Kartenpunkt>(32768, innen), 10000000, 0),
       "32.768 von 10.000.000 Punkten gezeigt, alle in Deutschland."},
      {lauf({innen, aussen, aussen, aussen}, 2500000, 3),
       "3 von 2.500.000 Punkten liegen außerhalb Deutschlands."},
  };
  for (const Fall& fall : faelle)
    EXPECT_EQ(Kartentext(fall.karte), wxString::FromUTF8(fall.text)) << fall.text;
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
  Karte& DieKarte() { return *dynamic_cast<Karte*>(Dlg().FindWindow(res::IDC_KARTE)); }
  wxString Kartenzeile() {
    wxString text = Dlg().FindWindow(res::IDC_KARTENTEXT)->GetLabel();
    text.Replace("\n", " ");
    return text;
  }
  wxColour DresdenAufDerKarte() {
    const Karte& karte = DieKarte();
    const Kartenpunkt dresden = Dresden();
    return FarbeBei(Bild(karte), karte, dresden.lage.laenge, dresden.lage.breite);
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

  // Swapped by the keys: the points lie east of Germany, in Slovakia, and
  // the map reaches out to them.
  TastenInFeldliste({WXK_HOME, WXK_DOWN, 'y', WXK_DOWN, 'x'});
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "Y", "X"}));
  EXPECT_EQ(Kartenzeile(), wxString::FromUTF8("3 von 3 Punkten liegen außerhalb Deutschlands."));
  EXPECT_NE(DresdenAufDerKarte(), Karte::Punktfarbe(true));
  EXPECT_GT(DieKarte().ausschnitt().ost, 17.0);

  // The Rechtswert taken away, then both right.
  TastenInFeldliste({WXK_DELETE});
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "Y", ""}));
  EXPECT_EQ(Kartenzeile(), "Rechtswert und Hochwert zuweisen, um die Punkte zu sehen.");
  TastenInFeldliste({'h', WXK_UP, 'r'});
  ASSERT_EQ(Formate(), (std::vector<std::string>{"", "X", "Y"}));
  EXPECT_EQ(Kartenzeile(), "3 Punkte gezeigt, alle in Deutschland.");
  EXPECT_EQ(DresdenAufDerKarte(), Karte::Punktfarbe(true));
  EXPECT_EQ(DieKarte().ausschnitt().ost, AusschnittFuer({}, Karte::Ansicht::GanzDeutschland).ost);
  EXPECT_TRUE(modal_.boxen.empty());
}

// After a run the map shows its points; the button zooms in on them and
// back out, and the mouse over a point shows its line.
TEST_F(KarteTest, ShowsTheRunsPointsInEitherViewWithTheirLines) {
  Zeige();
  GkFeld().ChangeValue(Datei("dresden.csv", kDresden));
  Druecke(res::IDC_ANALYSE);
  modal_.boxen.clear();
  TastenInFeldliste({WXK_HOME, WXK_DOWN, 'x', WXK_DOWN, 'y'});
  BlFeld().ChangeValue(wxString::FromUTF8((Ordner() / "dresden.bl").u8string()));
  Druecke(res::IDC_START);
  ASSERT_EQ(modal_.boxen.size(), 1u);
  EXPECT_EQ(modal_.boxen[0].titel, "Umrechnung") << "the line without numbers";
  EXPECT_EQ(Kartenzeile(), "3 Punkte gezeigt, alle in Deutschland.");

  wxButton& ansicht = Knopf(res::IDC_KARTENANSICHT);
  EXPECT_EQ(ansicht.GetLabel(), "Ausschnitt");
  KlickeKnopf(res::IDC_KARTENANSICHT);
  EXPECT_EQ(ansicht.GetLabel(), "ganz Deutschland");
  const Kartenausschnitt a = DieKarte().ausschnitt();
  EXPECT_LT(a.ost - a.west, 0.2);
  EXPECT_NEAR((a.ost + a.west) / 2, 13.75, 0.05);

  // The point of line 3 (Rechtswert 5412000.10) under the mouse.
  Karte& karte = DieKarte();
  const auto zeile3 = std::find_if(karte.punkte().begin(), karte.punkte().end(),
                                   [](const Kartenpunkt& p) { return p.zeile == 3; });
  ASSERT_NE(zeile3, karte.punkte().end());
  wxUIActionSimulator maus;
  const wxPoint ort = karte.bildpunkt(zeile3->lage, karte.GetClientSize());
  ASSERT_NE(karte.punkt_bei(ort, karte.GetClientSize()), nullptr);
  maus.MouseMove(karte.ClientToScreen(ort + wxPoint(1, 1)));
  maus.MouseMove(karte.ClientToScreen(ort));
  EXPECT_TRUE(WarteBis([&] {
    return karte.GetToolTipText().StartsWith("Zeile 3: Rechtswert 5412000,1, Hochwert 5658000,2\n");
  })) << karte.GetToolTipText();
  maus.MouseMove(karte.ClientToScreen(wxPoint(2, 2)));
  EXPECT_TRUE(WarteBis([&] { return karte.GetToolTipText().StartsWith("Die Punkte"); }))
      << karte.GetToolTipText();

  KlickeKnopf(res::IDC_KARTENANSICHT);
  EXPECT_EQ(ansicht.GetLabel(), "Ausschnitt");
  EXPECT_EQ(DieKarte().ausschnitt().ost, AusschnittFuer({}, Karte::Ansicht::GanzDeutschland).ost);
}

}  // namespace
}  // namespace zekomat::app::test
