#include "app/karte.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/fenster.h"
#include "meldung/formatiere.h"

namespace zekomat::app {
namespace {

constexpr double kGradJeRadiant = 180.0 / 3.14159265358979323846;

// All of Germany with a margin.
constexpr Kartenausschnitt kDeutschland{5.5, 15.5, 47.0, 55.3};
// The furthest a view reaches, whatever the points: Europe from Ireland to
// the Black Sea. A point beyond it is drawn on the map's edge.
constexpr Kartenausschnitt kEuropa{-11.0, 41.0, 34.0, 72.0};
// The smallest extent of a view, in degrees of latitude (some 2 km): the
// points of one building still show as a cluster.
constexpr double kKleinsteSpanneGrad = 0.02;
// Around the points' extent, its share on each side.
constexpr double kRandAnteil = 0.08;
// A point is drawn as a disc of this radius (pixels) and found by the mouse
// within kTrefferPixel of its middle.
constexpr int kPunktradius = 2;
constexpr int kTrefferPixel = 4;

// A few cities as marks for orientation; longitude and latitude of their
// centres in degrees (WGS84, rounded to a hundredth).
struct Stadt {
  const char* name;
  double laenge;
  double breite;
};
constexpr Stadt kStaedte[] = {
    {"Hamburg", 9.99, 53.55},   {"Berlin", 13.40, 52.52},  {"Köln", 6.96, 50.94},
    {"Frankfurt", 8.68, 50.11}, {"München", 11.58, 48.14}, {"Dresden", 13.74, 51.05},
};

bool Endlich(const Geographisch& lage) {
  return std::isfinite(lage.laenge) && std::isfinite(lage.breite);
}

bool Enthaelt(const Kartenausschnitt& a, double laenge, double breite) {
  return laenge >= a.west && laenge <= a.ost && breite >= a.sued && breite <= a.nord;
}

// How a view of `a` lands on `groesse` pixels: pixels of one degree of
// latitude, so that the view fits whole, and the margins that centre it.
class Abbildung {
 public:
  Abbildung(const Kartenausschnitt& a, const wxSize& groesse)
      : a_(a), laengenmass_(std::cos((a.sued + a.nord) / 2 / kGradJeRadiant)) {
    massstab_ =
        std::min(groesse.x / ((a.ost - a.west) * laengenmass_), groesse.y / (a.nord - a.sued));
    rand_x_ = (groesse.x - (a.ost - a.west) * laengenmass_ * massstab_) / 2;
    rand_y_ = (groesse.y - (a.nord - a.sued) * massstab_) / 2;
  }
  // Where a place lands, also beyond the view.
  wxPoint ort(double laenge, double breite) const {
    return {static_cast<int>(std::lround(rand_x_ + (laenge - a_.west) * laengenmass_ * massstab_)),
            static_cast<int>(std::lround(rand_y_ + (a_.nord - breite) * massstab_))};
  }
  // The same, moved onto the view's edge from beyond it.
  wxPoint am_rand(const Geographisch& lage) const {
    return ort(std::clamp(lage.laenge, a_.west, a_.ost), std::clamp(lage.breite, a_.sued, a_.nord));
  }

 private:
  Kartenausschnitt a_;
  double laengenmass_;
  double massstab_ = 0;
  double rand_x_ = 0;
  double rand_y_ = 0;
};

// The extent of the points with endlich positions, those near Germany only
// where `nur_bei_deutschland`; none where there are none.
std::optional<Kartenausschnitt> Umfang(const std::vector<Kartenpunkt>& punkte,
                                       bool nur_bei_deutschland) {
  std::optional<Kartenausschnitt> umfang;
  for (const Kartenpunkt& p : punkte) {
    if (!Endlich(p.lage) || (nur_bei_deutschland && !p.bei_deutschland)) continue;
    if (!umfang)
      umfang = Kartenausschnitt{p.lage.laenge, p.lage.laenge, p.lage.breite, p.lage.breite};
    umfang->west = std::min(umfang->west, p.lage.laenge);
    umfang->ost = std::max(umfang->ost, p.lage.laenge);
    umfang->sued = std::min(umfang->sued, p.lage.breite);
    umfang->nord = std::max(umfang->nord, p.lage.breite);
  }
  return umfang;
}

// An extent at least kKleinsteSpanneGrad high and as wide on the ground,
// with a margin of kRandAnteil.
Kartenausschnitt MitRand(Kartenausschnitt a) {
  const double laengenmass = std::cos((a.sued + a.nord) / 2 / kGradJeRadiant);
  const double rand_breite =
      std::max(kKleinsteSpanneGrad - (a.nord - a.sued), 0.0) / 2 + kRandAnteil * (a.nord - a.sued);
  const double rand_laenge =
      std::max(kKleinsteSpanneGrad / laengenmass - (a.ost - a.west), 0.0) / 2 +
      kRandAnteil * (a.ost - a.west);
  return {a.west - rand_laenge, a.ost + rand_laenge, a.sued - rand_breite, a.nord + rand_breite};
}

Kartenausschnitt Vereinigt(const Kartenausschnitt& a, const Kartenausschnitt& b) {
  return {std::min(a.west, b.west), std::max(a.ost, b.ost), std::min(a.sued, b.sued),
          std::max(a.nord, b.nord)};
}

Kartenausschnitt InEuropa(const Kartenausschnitt& a) {
  return {std::max(a.west, kEuropa.west), std::min(a.ost, kEuropa.ost),
          std::max(a.sued, kEuropa.sued), std::min(a.nord, kEuropa.nord)};
}

// A number with a decimal comma, as Formatiere writes it with a point.
wxString MitKomma(const char* format, double wert) {
  std::string text = Formatiere(format, wert);
  std::replace(text.begin(), text.end(), '.', ',');
  return Text(text.c_str());
}

// An angle in degrees with six decimals and its direction: `positiv` for
// north or east, `negativ` for south or west; an angle that shows as zero
// takes the positive one.
wxString MitRichtung(double grad, const char* positiv, const char* negativ) {
  const wxString betrag = MitKomma("%.6f", std::fabs(grad));
  const bool null = betrag == "0,000000";
  return betrag + Text("° ") + (grad < 0 && !null ? negativ : positiv);
}

}  // namespace

Kartenausschnitt AusschnittFuer(const std::vector<Kartenpunkt>& punkte, Karte::Ansicht ansicht) {
  if (ansicht == Karte::Ansicht::GanzDeutschland) {
    const std::optional<Kartenausschnitt> umfang = Umfang(punkte, false);
    return InEuropa(umfang ? Vereinigt(kDeutschland, MitRand(*umfang)) : kDeutschland);
  }
  std::optional<Kartenausschnitt> umfang = Umfang(punkte, true);
  if (!umfang) umfang = Umfang(punkte, false);
  return umfang ? InEuropa(MitRand(*umfang)) : kDeutschland;
}

Karte::Karte(wxWindow* eltern, wxWindowID id, const wxSize& groesse)
    : wxWindow(eltern, id, wxDefaultPosition, groesse, wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE),
      ausschnitt_(kDeutschland) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    zeichne(dc, GetClientSize());
  });
  Bind(wxEVT_MOTION, &Karte::zeige_hinweis, this);
}

void Karte::zeige(std::vector<Kartenpunkt> punkte) {
  punkte_ = std::move(punkte);
  std::stable_partition(punkte_.begin(), punkte_.end(),
                        [](const Kartenpunkt& p) { return p.bei_deutschland; });
  ausschnitt_ = AusschnittFuer(punkte_, ansicht_);
  Refresh();
}

void Karte::setze_ansicht(Ansicht ansicht) {
  ansicht_ = ansicht;
  ausschnitt_ = AusschnittFuer(punkte_, ansicht_);
  Refresh();
}

wxPoint Karte::bildpunkt(const Geographisch& lage, const wxSize& groesse) const {
  return Abbildung(ausschnitt_, groesse).am_rand(lage);
}

const Kartenpunkt* Karte::punkt_bei(wxPoint pixel, const wxSize& groesse) const {
  const Abbildung abbildung(ausschnitt_, groesse);
  const Kartenpunkt* naechster = nullptr;
  int naechste = kTrefferPixel * kTrefferPixel;
  for (const Kartenpunkt& p : punkte_) {
    if (!Endlich(p.lage)) continue;
    const wxPoint d = abbildung.am_rand(p.lage) - pixel;
    const int abstand = d.x * d.x + d.y * d.y;
    if (abstand > naechste) continue;
    naechste = abstand;
    naechster = &p;
  }
  return naechster;
}

wxColour Karte::Punktfarbe(bool bei_deutschland) {
  return bei_deutschland ? wxColour(0, 0, 139) : wxColour(220, 0, 0);
}
wxColour Karte::Landfarbe() { return wxColour(236, 236, 220); }
wxColour Karte::Grenzfarbe() { return wxColour(175, 175, 160); }
wxColour Karte::Zonenfarbe() { return wxColour(150, 150, 150); }

void Karte::zeichne(wxDC& dc, const wxSize& groesse) const {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetClippingRegion(wxPoint(0, 0), groesse);
  zeichne_land(dc, groesse);
  zeichne_meridiane(dc, groesse);
  // The points over everything but the cities' names, which stand beside
  // their marks and stay readable on a light halo.
  zeichne_staedte(dc, groesse, false);
  zeichne_punkte(dc, groesse);
  zeichne_staedte(dc, groesse, true);
  dc.DestroyClippingRegion();
}

// The outline, its rings filled by the even-odd rule, and the states'
// borders.
void Karte::zeichne_land(wxDC& dc, const wxSize& groesse) const {
  const Abbildung abbildung(ausschnitt_, groesse);
  std::vector<wxPoint> ecken;
  std::vector<int> anzahlen;
  for (const Umrissring& ring : Umrissringe()) {
    for (std::size_t i = 0; i < ring.anzahl; ++i)
      ecken.push_back(abbildung.ort(ring.punkte[i].laenge, ring.punkte[i].breite));
    anzahlen.push_back(static_cast<int>(ring.anzahl));
  }
  dc.SetPen(wxPen(wxColour(90, 90, 90)));
  dc.SetBrush(wxBrush(Landfarbe()));
  dc.DrawPolyPolygon(static_cast<int>(anzahlen.size()), anzahlen.data(), ecken.data(), 0, 0,
                     wxODDEVEN_RULE);
  // The states' borders inside it, lighter.
  dc.SetPen(wxPen(Grenzfarbe()));
  for (const Grenzlinie& linie : Landesgrenzen()) {
    ecken.clear();
    for (std::size_t i = 0; i < linie.anzahl; ++i)
      ecken.push_back(abbildung.ort(linie.punkte[i].laenge, linie.punkte[i].breite));
    dc.DrawLines(static_cast<int>(ecken.size()), ecken.data());
  }
}

// Zone k has its central meridian at 3·k degrees east; its number stands
// at the line's northern end.
void Karte::zeichne_meridiane(wxDC& dc, const wxSize& groesse) const {
  const Abbildung abbildung(ausschnitt_, groesse);
  dc.SetPen(wxPen(Zonenfarbe()));
  dc.SetFont(GetFont().Smaller());
  dc.SetTextForeground(Zonenfarbe());
  for (int zone = 2; zone <= 5; ++zone) {
    const double laenge = 3.0 * zone;
    if (laenge < ausschnitt_.west || laenge > ausschnitt_.ost) continue;
    const wxPoint nord = abbildung.ort(laenge, ausschnitt_.nord);
    dc.DrawLine(nord, abbildung.ort(laenge, ausschnitt_.sued));
    dc.DrawText(wxString::Format("%d", zone), nord + wxPoint(3, 1));
  }
}

// Hundreds of thousands of discs: set pixel by pixel into a transparent
// image and drawn at once, which a drawing call per point would not do
// within a tenth of a second.
void Karte::zeichne_punkte(wxDC& dc, const wxSize& groesse) const {
  if (punkte_.empty() || groesse.x <= 0 || groesse.y <= 0) return;
  const Abbildung abbildung(ausschnitt_, groesse);
  wxImage bild(groesse);
  bild.InitAlpha();
  unsigned char* const rgb = bild.GetData();
  unsigned char* const alpha = bild.GetAlpha();
  std::memset(alpha, 0, static_cast<std::size_t>(groesse.x) * groesse.y);
  for (const Kartenpunkt& p : punkte_) {
    if (!Endlich(p.lage)) continue;
    const wxColour farbe = Punktfarbe(p.bei_deutschland);
    const wxPoint mitte = abbildung.am_rand(p.lage);
    for (int dy = -kPunktradius; dy <= kPunktradius; ++dy)
      for (int dx = -kPunktradius; dx <= kPunktradius; ++dx) {
        const int x = mitte.x + dx;
        const int y = mitte.y + dy;
        if (dx * dx + dy * dy > kPunktradius * kPunktradius + 1 || x < 0 || y < 0 ||
            x >= groesse.x || y >= groesse.y)
          continue;
        const std::size_t i = static_cast<std::size_t>(y) * groesse.x + x;
        rgb[3 * i] = farbe.Red();
        rgb[3 * i + 1] = farbe.Green();
        rgb[3 * i + 2] = farbe.Blue();
        alpha[i] = 255;
      }
  }
  dc.DrawBitmap(wxBitmap(bild), 0, 0, true);
}

void Karte::zeichne_staedte(wxDC& dc, const wxSize& groesse, bool namen) const {
  const Abbildung abbildung(ausschnitt_, groesse);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  for (const Stadt& stadt : kStaedte) {
    if (!Enthaelt(ausschnitt_, stadt.laenge, stadt.breite)) continue;
    const wxPoint ort = abbildung.ort(stadt.laenge, stadt.breite);
    if (!namen) {
      dc.DrawRectangle(ort - wxPoint(1, 1), wxSize(3, 3));
      continue;
    }
    const wxString name = Text(stadt.name);
    const wxPoint text = ort + wxPoint(4, -dc.GetTextExtent(name).y / 2);
    dc.SetTextForeground(*wxWHITE);
    for (const wxPoint schritt : {wxPoint(-1, 0), wxPoint(1, 0), wxPoint(0, -1), wxPoint(0, 1)})
      dc.DrawText(name, text + schritt);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(name, text);
  }
}

void Karte::zeige_hinweis(wxMouseEvent& ereignis) {
  ereignis.Skip();
  if (!eigener_hinweis_) eigener_hinweis_ = GetToolTipText();
  const Kartenpunkt* punkt = punkt_bei(ereignis.GetPosition(), GetClientSize());
  const wxString hinweis = punkt != nullptr ? Punkthinweis(*punkt) : *eigener_hinweis_;
  if (hinweis != GetToolTipText()) SetToolTip(hinweis);
}

wxString Kartentext(const std::optional<Kartenpunkte>& karte) {
  if (!karte) return Text("Rechtswert und Hochwert zuweisen, um die Punkte zu sehen.");
  const std::int64_t alle = karte->alle;
  const std::int64_t ausserhalb = karte->ausserhalb;
  const auto gezeigt = static_cast<std::int64_t>(karte->punkte.size());
  if (alle == 0)
    return Text(karte->aus_lauf ? "Keine Punkte umgerechnet."
                                : "Keine Punkte in den ersten Datenzeilen.");
  if (ausserhalb > 0)
    return Zahl(ausserhalb) + " von " + Zahl(alle) + (alle == 1 ? " Punkt" : " Punkten") +
           Text(ausserhalb == 1 ? " liegt außerhalb Deutschlands."
                                : " liegen außerhalb Deutschlands.");
  if (gezeigt < alle)
    return Zahl(gezeigt) + " von " + Zahl(alle) + " Punkten gezeigt, alle in Deutschland.";
  return alle == 1 ? Text("1 Punkt gezeigt, in Deutschland.")
                   : Zahl(alle) + " Punkte gezeigt, alle in Deutschland.";
}

wxString Punkthinweis(const Kartenpunkt& punkt) {
  return "Zeile " + Zahl(punkt.zeile) + ": Rechtswert " + MitKomma("%.15g", punkt.rechtswert) +
         ", Hochwert " + MitKomma("%.15g", punkt.hochwert) + "\n" +
         MitRichtung(punkt.lage.breite, "N", "S") + ", " + MitRichtung(punkt.lage.laenge, "O", "W");
}

}  // namespace zekomat::app
