// The map beside the field list: Germany's outline and its states'
// borders, the central meridians of the GK zones 2 to 5 with their
// numbers, a few cities, and the points the engine gives (Kartenpunkte):
// those of the first data lines as the fields labelled "X" and "Y" give
// them, or a run's, in a warning colour where they lie far from Germany.
// It shows all of Germany with every point around it, or the points'
// extent alone, in an equirectangular projection (a degree of longitude
// the cosine of the middle latitude of one of latitude). Hovering a point
// shows its line and coordinates; the map takes no focus.
#pragma once

#include <wx/colour.h>
#include <wx/window.h>

#include <optional>
#include <vector>

#include "engine/engine.h"

class wxDC;
class wxMouseEvent;

namespace zekomat::app {

// A view of the map: the longitudes and latitudes (degrees) it spans.
struct Kartenausschnitt {
  double west;
  double ost;
  double sued;
  double nord;
};

class Karte : public wxWindow {
 public:
  enum class Ansicht {
    GanzDeutschland,  // Germany, and as much around it as the points reach
    Ausschnitt,       // the points in and near Germany (or all where none is)
  };

  Karte(wxWindow* eltern, wxWindowID id, const wxSize& groesse);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

  // The points to show; the map is drawn anew.
  void zeige(std::vector<Kartenpunkt> punkte);
  // The points shown, those in Germany first.
  const std::vector<Kartenpunkt>& punkte() const { return punkte_; }
  void setze_ansicht(Ansicht ansicht);
  Ansicht ansicht() const { return ansicht_; }
  // What the map spans now.
  const Kartenausschnitt& ausschnitt() const { return ausschnitt_; }

  // Draws the whole map into `dc`, over an area of `groesse` pixels.
  void zeichne(wxDC& dc, const wxSize& groesse) const;
  // Where a place lands on a map of `groesse`; a point beyond the view
  // lands on its edge.
  wxPoint bildpunkt(const Geographisch& lage, const wxSize& groesse) const;
  // The point drawn at `pixel` or nearest to it within four pixels, the
  // last drawn where several are; none where no point is there.
  const Kartenpunkt* punkt_bei(wxPoint pixel, const wxSize& groesse) const;

  // The colour of a point: dark blue in Germany or near it, else red.
  static wxColour Punktfarbe(bool bei_deutschland);
  static wxColour Landfarbe();
  static wxColour Grenzfarbe();
  static wxColour Zonenfarbe();

 private:
  void zeichne_land(wxDC& dc, const wxSize& groesse) const;
  void zeichne_meridiane(wxDC& dc, const wxSize& groesse) const;
  void zeichne_punkte(wxDC& dc, const wxSize& groesse) const;
  // The cities' marks, or their names.
  void zeichne_staedte(wxDC& dc, const wxSize& groesse, bool namen) const;
  // The hint of the point under the mouse, else the map's own.
  void zeige_hinweis(wxMouseEvent& ereignis);

  std::vector<Kartenpunkt> punkte_;  // those in Germany first: the others are drawn over them
  Ansicht ansicht_ = Ansicht::GanzDeutschland;
  Kartenausschnitt ausschnitt_;
  std::optional<wxString> eigener_hinweis_;  // the map's tooltip, kept while a point's shows
};

// The view that shows `punkte` as `ansicht` asks.
Kartenausschnitt AusschnittFuer(const std::vector<Kartenpunkt>& punkte, Karte::Ansicht ansicht);

// The line under the map: how many points it shows and how many of them lie
// outside Germany, or that Rechtswert and Hochwert are to be assigned first
// (nothing given).
wxString Kartentext(const std::optional<Kartenpunkte>& karte);

// What hovering a point shows: its line, its Rechtswert and Hochwert as
// read, and where it lands.
wxString Punkthinweis(const Kartenpunkt& punkt);

}  // namespace zekomat::app
