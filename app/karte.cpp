#include "app/karte.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "meldung/formatiere.h"

namespace zekomat::app {
namespace {

// The view: all of Germany with a margin.
constexpr double kWestGrad = 5.5;
constexpr double kOstGrad = 15.5;
constexpr double kSuedGrad = 47.0;
constexpr double kNordGrad = 55.3;
// A degree of longitude against one of latitude at 51° N, Germany's middle.
const double kLaengenmass = std::cos(51.0 * 3.14159265358979323846 / 180.0);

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

// Pixels of one degree of latitude on a map of `groesse`: the view fits
// whole.
double Massstab(const wxSize& groesse) {
  return std::min(groesse.x / ((kOstGrad - kWestGrad) * kLaengenmass),
                  groesse.y / (kNordGrad - kSuedGrad));
}

wxString Zahl(std::size_t n) {
  return wxString::FromUTF8(Tausender(static_cast<std::int64_t>(n)).c_str());
}

}  // namespace

Karte::Karte(wxWindow* eltern, wxWindowID id, const wxSize& groesse)
    : wxWindow(eltern, id, wxDefaultPosition, groesse, wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    zeichne(dc, GetClientSize());
  });
}

void Karte::zeige(std::vector<Anfangspunkt> punkte) {
  punkte_ = std::move(punkte);
  Refresh();
}

wxPoint Karte::Bildpunkt(double laenge, double breite, const wxSize& groesse) {
  const double m = Massstab(groesse);
  const double rand_x = (groesse.x - (kOstGrad - kWestGrad) * kLaengenmass * m) / 2;
  const double rand_y = (groesse.y - (kNordGrad - kSuedGrad) * m) / 2;
  return {static_cast<int>(std::lround(rand_x + (laenge - kWestGrad) * kLaengenmass * m)),
          static_cast<int>(std::lround(rand_y + (kNordGrad - breite) * m))};
}

wxColour Karte::Punktfarbe(bool bei_deutschland) {
  return bei_deutschland ? wxColour(0, 0, 139) : wxColour(220, 0, 0);
}
wxColour Karte::Landfarbe() { return wxColour(236, 236, 220); }
wxColour Karte::Zonenfarbe() { return wxColour(150, 150, 150); }

void Karte::zeichne(wxDC& dc, const wxSize& groesse) const {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  // The outline, its rings filled by the even-odd rule.
  std::vector<wxPoint> ecken;
  std::vector<int> anzahlen;
  for (const Umrissring& ring : Umrissringe()) {
    for (std::size_t i = 0; i < ring.anzahl; ++i)
      ecken.push_back(Bildpunkt(ring.punkte[i].laenge, ring.punkte[i].breite, groesse));
    anzahlen.push_back(static_cast<int>(ring.anzahl));
  }
  dc.SetPen(wxPen(wxColour(90, 90, 90)));
  dc.SetBrush(wxBrush(Landfarbe()));
  dc.DrawPolyPolygon(static_cast<int>(anzahlen.size()), anzahlen.data(), ecken.data(), 0, 0,
                     wxODDEVEN_RULE);
  zeichne_meridiane(dc, groesse);
  zeichne_staedte(dc, groesse);
  // The points last, so that nothing hides them.
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const Anfangspunkt& punkt : punkte_) {
    if (!std::isfinite(punkt.lage.laenge) || !std::isfinite(punkt.lage.breite)) continue;
    dc.SetBrush(wxBrush(Punktfarbe(punkt.bei_deutschland)));
    dc.DrawCircle(Bildpunkt(punkt.lage.laenge, punkt.lage.breite, groesse), 2);
  }
}

// Zone k has its central meridian at 3·k degrees east; its number stands
// at the line's northern end.
void Karte::zeichne_meridiane(wxDC& dc, const wxSize& groesse) const {
  dc.SetPen(wxPen(Zonenfarbe()));
  dc.SetFont(GetFont().Smaller());
  dc.SetTextForeground(Zonenfarbe());
  for (int zone = 2; zone <= 5; ++zone) {
    const wxPoint nord = Bildpunkt(3.0 * zone, kNordGrad, groesse);
    const wxPoint sued = Bildpunkt(3.0 * zone, kSuedGrad, groesse);
    dc.DrawLine(nord, sued);
    dc.DrawText(wxString::Format("%d", zone), nord + wxPoint(3, 1));
  }
}

void Karte::zeichne_staedte(wxDC& dc, const wxSize& groesse) const {
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.SetTextForeground(*wxBLACK);
  for (const Stadt& stadt : kStaedte) {
    const wxPoint ort = Bildpunkt(stadt.laenge, stadt.breite, groesse);
    dc.DrawRectangle(ort - wxPoint(1, 1), wxSize(3, 3));
    const wxString name = wxString::FromUTF8(stadt.name);
    dc.DrawText(name, ort + wxPoint(4, -dc.GetTextExtent(name).y / 2));
  }
}

wxString Kartentext(const std::optional<std::vector<Anfangspunkt>>& punkte) {
  if (!punkte)
    return wxString::FromUTF8("Rechtswert und Hochwert zuweisen, um die Punkte zu sehen.");
  const std::size_t alle = punkte->size();
  const auto ausserhalb = static_cast<std::size_t>(std::count_if(
      punkte->begin(), punkte->end(), [](const Anfangspunkt& p) { return !p.bei_deutschland; }));
  if (alle == 0) return wxString::FromUTF8("Keine Punkte in den ersten Datenzeilen.");
  if (ausserhalb > 0)
    return Zahl(ausserhalb) + " von " + Zahl(alle) + (alle == 1 ? " Punkt" : " Punkten") +
           wxString::FromUTF8(ausserhalb == 1 ? " liegt außerhalb Deutschlands."
                                               : " liegen außerhalb Deutschlands.");
  return alle == 1 ? wxString::FromUTF8("1 Punkt gezeigt, in Deutschland.")
                   : Zahl(alle) + " Punkte gezeigt, alle in Deutschland.";
}

}  // namespace zekomat::app
