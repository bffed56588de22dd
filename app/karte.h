// The map beside the field list: Germany's outline, the central meridians
// of the GK zones 2 to 5 with their numbers, a few cities, and the points
// of the first data lines as the fields labelled "X" and "Y" give them, in
// a warning colour where they lie far from Germany. It shows all of Germany
// in an equirectangular projection (a degree of longitude cos 51° of one of
// latitude) and takes no focus.
#pragma once

#include <wx/colour.h>
#include <wx/window.h>

#include <optional>
#include <vector>

#include "engine/engine.h"

class wxDC;

namespace zekomat::app {

class Karte : public wxWindow {
 public:
  Karte(wxWindow* eltern, wxWindowID id, const wxSize& groesse);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

  // The points to show; the map is drawn anew.
  void zeige(std::vector<Anfangspunkt> punkte);
  // Draws the whole map into `dc`, over an area of `groesse` pixels.
  void zeichne(wxDC& dc, const wxSize& groesse) const;

  // Where longitude and latitude (degrees) land on a map of `groesse`.
  static wxPoint Bildpunkt(double laenge, double breite, const wxSize& groesse);
  // The colour of a point: dark blue in Germany or near it, else red.
  static wxColour Punktfarbe(bool bei_deutschland);
  static wxColour Landfarbe();
  static wxColour Zonenfarbe();

 private:
  void zeichne_meridiane(wxDC& dc, const wxSize& groesse) const;
  void zeichne_staedte(wxDC& dc, const wxSize& groesse) const;

  std::vector<Anfangspunkt> punkte_;
};

// The line under the map: how many points it shows and how many of them lie
// outside Germany, or that Rechtswert and Hochwert are to be assigned first
// (nothing given).
wxString Kartentext(const std::optional<std::vector<Anfangspunkt>>& punkte);

}  // namespace zekomat::app
