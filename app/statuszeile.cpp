/*
 * Turns the outcome of an analysis or a run into the German text of the status line, keeping no
 * state and touching no window. Both public functions switch over the outcome: a failure returns a
 * fixed sentence at once, while success assembles its text from the helpers above them. The
 * helpers for the grid and the warnings bring their own leading space and return nothing when
 * there is nothing to say, so the caller appends them without checking.
 */
#include "app/statuszeile.h"

#include <vector>

#include "app/fenster.h"

namespace zekomat::app {
namespace {

// "1 Punkt", "2 Punkte".
wxString Anzahl(std::int64_t n, const char* einer, const char* mehrere) {
  // Only exactly 1 takes the singular; 0 takes the plural.
  return Zahl(n) + " " + Text(n == 1 ? einer : mehrere);
}

// Seconds with one decimal and a decimal comma.
wxString Sekunden(double sekunden) {
  // With LC_NUMERIC at "C" the format writes a point, so 2.345 becomes "2.3" and then "2,3".
  wxString text = wxString::Format("%.1f", sekunden);
  text.Replace(".", ",");
  return text;
}

// " 2 Zeilen ohne gültige Koordinaten, 1 Punkt außerhalb des Netzes." or
// nothing for a run without warnings.
wxString Warnungen(const LaufErgebnis& e) {
  std::vector<wxString> teile;
  if (e.ungueltige_zeilen > 0)
    teile.push_back(Anzahl(e.ungueltige_zeilen, "Zeile", "Zeilen") +
                    Text(" ohne gültige Koordinaten"));
  if (e.ausserhalb > 0)
    teile.push_back(Anzahl(e.ausserhalb, "Punkt", "Punkte") + Text(" außerhalb des Netzes"));
  if (e.ausserhalb_zone > 0)
    teile.push_back(Anzahl(e.ausserhalb_zone, "Punkt", "Punkte") +
                    Text(" weit außerhalb der UTM-Zone"));
  if (e.lange_zeilen > 0)
    teile.push_back(Anzahl(e.lange_zeilen, "Zeile", "Zeilen") + Text(" mit mehr als 499 Zeichen"));
  // This field is a line number, not a count, so it skips the singular and plural choice.
  if (e.strg_z_zeile > 0)
    teile.push_back(Text("Rest hinter Strg-Z in Zeile ") + Zahl(e.strg_z_zeile) +
                    Text(" nicht gelesen"));
  if (teile.empty()) return wxString();
  wxString text;
  // The text is empty only before the first part, so that one gets the space after the preceding
  // sentence and later ones a comma.
  for (const wxString& teil : teile) text << (text.empty() ? " " : ", ") << teil;
  return text + ".";
}

// " Gitter: BeTA2007 12 Punkte." on the official route, or nothing.
wxString Gitter(const LaufErgebnis& e) {
  const std::string zeile = Gitterzeile(e);
  return zeile.empty() ? wxString() : " " + Text(zeile.c_str());
}

}  // namespace

wxString StatusNachAnalyse(AnalyseErgebnis ergebnis, int felder,
                       const std::optional<Vorschlag>& vorschlag) {
  switch (ergebnis) {
    case AnalyseErgebnis::NichtGeoeffnet:
      return Text("Keine Analyse: Die GK-Datei konnte nicht geöffnet werden.");
    case AnalyseErgebnis::Fehlgeschlagen:
    case AnalyseErgebnis::Benutzerabbruch:
      return Text("Analyse abgebrochen.");
    case AnalyseErgebnis::Abgeschlossen:
      break;
  }
  const wxString gefunden = Anzahl(felder, "Feld", "Felder") + Text(" gefunden – ");
  // The proposal is dereferenced below, so this return must come first.
  if (!vorschlag) return gefunden + Text("bitte Rechtswert und Hochwert zuweisen.");
  // The German text is itself the format string: a literal percent sign in it would have to be
  // doubled.
  return gefunden + wxString::Format(Text("Rechtswert und Hochwert vorbelegt (Feld %d, Feld %d)."),
                                     vorschlag->rechtswert_feld, vorschlag->hochwert_feld);
}

wxString StatusNachLauf(const LaufErgebnis& ergebnis, const wxString& bl_name,
                    const Route& route, double sekunden) {
  switch (ergebnis.status) {
    case LaufStatus::Fertig:
      // The file name is joined on, not passed through a format, so a percent sign in it stays as
      // it is. Counts and warnings appear only in this case; an aborted run shows none.
      return Anzahl(ergebnis.datenzeilen, "Punkt", "Punkte") + " umgerechnet nach " + bl_name +
             " (" + Text(route.status_bei(ergebnis.weitere_gitter())) + ") in " +
             Sekunden(sekunden) + " s." + Gitter(ergebnis) + Warnungen(ergebnis);
    case LaufStatus::AnalyseFehlt:
      return Text("Keine Umrechnung: Die GK-Datei ist nicht analysiert.");
    case LaufStatus::ZuweisungFehlt:
      return Text("Keine Umrechnung: Rechtswert und Hochwert sind nicht zugewiesen.");
    case LaufStatus::GkNichtGeoeffnet:
      return Text("Keine Umrechnung: Die GK-Datei konnte nicht geöffnet werden.");
    case LaufStatus::BlIstGk:
      return Text("Keine Umrechnung: Die BL-Datei ist die GK-Datei.");
    case LaufStatus::BlNichtGeoeffnet:
      return Text("Keine Umrechnung: Die BL-Datei konnte nicht angelegt werden.");
    case LaufStatus::Lesefehler:
      return Text("Umrechnung abgebrochen: Die GK-Datei konnte nicht gelesen werden.");
    case LaufStatus::Schreibfehler:
      return Text("Umrechnung abgebrochen: Die BL-Datei konnte nicht geschrieben werden.");
    case LaufStatus::Abgebrochen:
      return Text("Umrechnung abgebrochen.");
    case LaufStatus::GitterFehlt:
      return Text("Keine Umrechnung: Das Gitter BeTA2007 wurde nicht gefunden.");
    case LaufStatus::Wgs84Verlangt:
      return Text("Keine Umrechnung: KML und GPX verlangen WGS84-Koordinaten.");
  }
  // Reached only by a status that no case names; a new one needs its own case or the line stays
  // empty.
  return wxString();
}

}  // namespace zekomat::app
