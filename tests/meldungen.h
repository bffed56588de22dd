// The messages of the analysis and the run as the engine tests expect them,
// each built in one place: texts and captions byte for byte, with the typos
// the user knows ("Punkteatei", "Feld%d von").
#pragma once

#include <optional>
#include <string>

#include "meldung/formatiere.h"
#include "meldung/meldung.h"

namespace zekomat::test {

// --- The analysis ---------------------------------------------------------------

// The result for fields in fixed columns.
inline Meldung Felder(int anzahl) {
  return {Formatiere("Die Punkteatei besteht aus %d Felder.", anzahl), "Ergebnis der Analyse",
          Symbol::Information};
}

// What a stop of the analysis adds when neither fixed columns nor a
// separator read the file.
inline constexpr char kHinweis[] =
    "\nDie Felder müssen spaltenbündig stehen oder durch Tabulator, Semikolon, Komma oder "
    "Leerzeichen getrennt sein.";

inline Meldung KeinTrennzeichen(int feld, int von, int bis, long long zeile) {
  return {Formatiere("Nach Feld%d von %d bis %d  steht in Zeile %lld kein "
                     "Trennzeichen!\nAbbruch erfolgt!%s",
                     feld, von, bis, zeile, kHinweis),
          "Kein Trennzeichen", Symbol::Fehler};
}

inline Meldung Ueberlauf(int feld) {
  return {Formatiere("Größe des Feldes %d überschreitet die maximale Länge von 50!%s", feld,
                     kHinweis),
          "Überlauf", Symbol::Fehler};
}

// A Ctrl-Z with text behind it, from the analysis and from the run.
inline Meldung Dateiende(long long zeile) {
  return {Formatiere("In Zeile %lld steht ein Dateiende-Zeichen (Strg-Z).\nDer Rest der Datei "
                     "wurde nicht gelesen.",
                     zeile),
          "Dateiende", Symbol::Warnung};
}

// A GK file that cannot be opened, and why; a pipe or socket gets no reason
// but why it cannot work.
inline Meldung GkNichtEroeffnet(const std::string& gk, const std::string& grund) {
  if (grund.empty())
    return {"Die GK-Datei muss eine Datei sein; sie wird mehrmals gelesen.\nGK-Datei: " + gk,
            std::nullopt, Symbol::Keins};
  return {"konnte nicht eröffnet werden\nGK-Datei: " + gk + "\n(" + grund + ")", std::nullopt,
          Symbol::Keins};
}

// --- The run ----------------------------------------------------------------------

// A run without a completed analysis of this GK file.
inline Meldung AnalyseFehlt(const std::string& gk) {
  return {"Bitte zuerst die GK-Datei analysieren!\n" + gk, "Analyse fehlt", Symbol::Fehler};
}

inline const Meldung kZuweisungFehlt = {
    "Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem Feld zuweisen!", "Zuweisung fehlt",
    Symbol::Fehler};

// The warnings of a completed run.
inline Meldung Zeilenlaenge(long long anzahl, long long erste) {
  return {Formatiere("Zeilen mit mehr als 499 Zeichen: %lld (erste: Zeile %lld).\nNur die "
                     "ersten 499 Zeichen wurden gelesen.",
                     anzahl, erste),
          "Zeilenlänge", Symbol::Warnung};
}

// The same, where the cut left the Rechtswert or Hochwert of `abgeschnitten`
// lines unfinished, the first in line `erste_abgeschnitten`.
inline Meldung Zeilenlaenge(long long anzahl, long long erste, long long abgeschnitten,
                            long long erste_abgeschnitten) {
  Meldung meldung = Zeilenlaenge(anzahl, erste);
  meldung.text += Formatiere("\nZeilen mit abgeschnittenem Rechts- oder Hochwert: %lld (erste: "
                             "Zeile %lld); sie sind mit * markiert.",
                             abgeschnitten, erste_abgeschnitten);
  return meldung;
}

inline Meldung Ungueltig(long long anzahl, long long erste) {
  return {Formatiere("Zeilen ohne gültige Koordinaten: %lld (erste: Zeile %lld).\nSie sind "
                     "in der BL-Datei mit * markiert.",
                     anzahl, erste),
          "Umrechnung", Symbol::Warnung};
}

inline Meldung Ausserhalb(long long anzahl, long long erste) {
  return {Formatiere("Punkte außerhalb des deutschen Gauß-Krüger-Netzes: %lld (erste: Zeile "
                     "%lld).\nSind Rechtswert und Hochwert vertauscht?",
                     anzahl, erste),
          "Plausibilität", Symbol::Warnung};
}

}  // namespace zekomat::test
