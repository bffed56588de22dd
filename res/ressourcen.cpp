#include "res/ressourcen.h"

#include <array>
#include <iterator>
#include <utility>

#include "umrechnung/route.h"

namespace zekomat::res {
namespace {

// Dialog-init data of the combo boxes, in the order the boxes list them.
constexpr const char* kZuweisungEintraege[] = {"\"----\"", "Rechtswert", "Hochwert",
                                               "Punktnummer"};
// The ellipsoid box lists the routes, each by its entry.
template <std::size_t... i>
constexpr std::array<const char*, sizeof...(i)> RoutenEintraege(std::index_sequence<i...>) {
  return {kRouten[i].eintrag...};
}
constexpr auto kEllipsoidEintraege =
    RoutenEintraege(std::make_index_sequence<std::size(kRouten)>());

// Tooltips, one sentence each; a label has its field's.
constexpr const char kHinweisGk[] =
    "Die GK-Datei mit den Gauß-Krüger-Koordinaten; Enter startet die Analyse.";
constexpr const char kHinweisZuweisung[] =
    "Was ein Klick auf eine Zeile der Feldliste dem Feld zuweist.";
constexpr const char kHinweisEllipsoid[] =
    "Das Ellipsoid, auf dem Länge und Breite berechnet werden.";
constexpr const char kHinweisBl[] =
    "Die BL-Datei, in die Länge und Breite geschrieben werden; Enter startet die Umrechnung.";

// In tab order, which follows the screen from top to bottom and left to
// right; "&" marks the mnemonic of a button. The field list and the path
// fields grow with the dialog, the buttons keep to its right edge.
constexpr Steuerelement kHauptElemente[] = {
    {IDC_STATIC, Art::Beschriftung, "GK-File:", 7, 7, 44, 14, 0, kHinweisGk},
    {IDC_GK_FILE, Art::Eingabe, "", 54, 7, 140, 14, kBreiter, kHinweisGk},
    {IDC_SELECT_GK, Art::Knopf, "Select", 197, 7, 40, 14, kRechts,
     "Die GK-Datei in einem Dateidialog auswählen."},
    {IDC_ANALYSE, Art::Knopf, "&Analyse", 250, 27, 57, 14, kRechts,
     "Die Felder der GK-Datei suchen und in der Feldliste zeigen."},
    {IDC_FELDLISTE, Art::Liste, "", 7, 27, 230, 112, kBreiter | kHoeher,
     "Die Felder der ersten Datenzeile; Klick oder Taste X, Y, N weist sie zu, Entf nimmt "
     "die Zuweisung zurück."},
    {IDC_STATIC, Art::Text, "Zuweisung X, Y:", 250, 52, 57, 10, kRechts, kHinweisZuweisung},
    {IDC_ZUWEISUNG, Art::Kombi, "", 250, 63, 57, 14, kRechts, kHinweisZuweisung,
     kZuweisungEintraege, std::size(kZuweisungEintraege)},
    {IDC_STATIC, Art::Beschriftung, "Ellipsoid:", 7, 146, 44, 14, kUnten, kHinweisEllipsoid},
    {IDC_ELLIPSOID, Art::KombiListe, "", 54, 146, 100, 14, kUnten, kHinweisEllipsoid,
     kEllipsoidEintraege.data(), kEllipsoidEintraege.size()},
    {IDC_STATIC, Art::Beschriftung, "Ausgabe BL:", 7, 165, 44, 14, kUnten, kHinweisBl},
    {IDC_BL_FILE, Art::Eingabe, "", 54, 165, 140, 14, kBreiter | kUnten, kHinweisBl},
    {IDC_SELECT_BL, Art::Knopf, "Select", 197, 165, 40, 14, kRechts | kUnten,
     "Die BL-Datei in einem Dateidialog wählen."},
    {IDC_START, Art::Knopf, "&Start", 250, 165, 57, 14, kRechts | kUnten,
     "Die GK-Datei in die BL-Datei umrechnen."},
    {IDOK, Art::Knopf, "&Beenden", 250, 188, 57, 14, kRechts | kUnten, "ZEKOMAT beenden."},
    // Five lines: a run to a long BL name with every warning takes four.
    {IDC_STATUS, Art::Statuszeile, "", 7, 186, 236, 42, kBreiter | kUnten,
     "Was die letzte Analyse oder Umrechnung ergeben hat."},
};

constexpr Steuerelement kInfoElemente[] = {
    {IDC_STATIC, Art::Symbol, "", 14, 14, 20, 20},
    {IDC_STATIC, Art::Text, "ZEKOMAT, Version 1.0", 42, 14, 114, 8},
    {IDC_STATIC, Art::Text, "© 2026 ZEKOMAT-Entwicklerteam", 42, 26, 133, 8},
    {IDOK, Art::StandardKnopf, "OK", 171, 124, 50, 14},
    {IDC_STATIC, Art::Text,
     "Umrechnung Gauß-Krüger in Längen- und Breitengrade. Eine Koordinatendatei "
     "mit maximal 20 Spalten wird selektiert. Die Spalten sind durch "
     "Leerzeichen bzw. Tabulator sauber getrennt.",
     7, 42, 212, 25},
    {IDC_STATIC, Art::Text,
     "Eine falsche Kennzeichnung kann durch Zuordnung von '--------' mit "
     "Mausklick auf die Position rückgängig gemacht werden.",
     7, 108, 204, 16},
    {IDC_STATIC, Art::Text,
     "Mit dem Umschalter wird der jeweilige Wert eingestellt und mit Mausklick "
     "auf die Position in der Listbox erfolgt die Zuordnung der Spalte. ",
     7, 84, 214, 25},
    {IDC_STATIC, Art::Text,
     "Nach Drücken des Analyse-Button wird in der Listbox die erste Zeile für "
     "die Auswahl von Rechtswert und Hochwert angezeigt.",
     7, 67, 214, 16},
};

}  // namespace

const Dialogvorlage kHauptdialog{"ZEKOMAT", 314, 235, kHauptElemente,
                                 std::size(kHauptElemente)};
const Dialogvorlage kInfodialog{"Info über ZEKOMAT", 228, 145, kInfoElemente,
                                std::size(kInfoElemente)};

const char* const IDS_ABOUTBOX = "&Info über ZEKOMAT...";

}  // namespace zekomat::res
