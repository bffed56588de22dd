/*
 * Holds the German texts of the dialogs as constants that are set before any code runs and do not
 * change afterwards. A control's label and its tooltip go together in one Steuertext; tooltips
 * with a name of their own stand apart in the unnamed namespace. The umlauts come out as UTF-8
 * only if the compiler reads and stores these literals as UTF-8.
 */
#include "res/ressourcen.h"

#include "res/version.h"

namespace zekomat::res {
namespace {

constexpr const char kHinweisGk[] =
    "Die GK-Datei mit den Gauß-Krüger-Koordinaten; Enter startet die Analyse.";
constexpr const char kHinweisZuweisung[] =
    "Was ein Klick auf eine Zeile der Feldliste dem Feld zuweist.";
constexpr const char kHinweisEllipsoid[] =
    "Das Ellipsoid, auf dem Länge und Breite berechnet werden.";
constexpr const char kHinweisBl[] =
    "Die BL-Datei, in die Länge und Breite geschrieben werden; Enter startet die Umrechnung.";

}  // namespace

// A const at namespace scope would have internal linkage; the extern declarations in the header,
// which must be seen first, make these definitions visible to other files.
const char* const kHaupttitel = "ZEKOMAT";
const Steuertext kGkDatei{"GK-File:", kHinweisGk};
const Steuertext kSelectGk{"Select", "Die GK-Datei in einem Dateidialog auswählen."};
// The mnemonics of the main dialog's buttons are A, S and B; another button needs a letter of its
// own.
const Steuertext kAnalyse{"&Analyse",
                          "Die Felder der GK-Datei suchen und in der Feldliste zeigen."};
const Steuertext kFeldliste{"",
                            "Die Felder der ersten Datenzeile; Klick oder Taste X, Y, N weist "
                            "sie zu, Entf nimmt die Zuweisung zurück."};
const Steuertext kZuweisung{"Zuweisung X, Y:", kHinweisZuweisung};
const Steuertext kEllipsoid{"Ellipsoid:", kHinweisEllipsoid};
const Steuertext kZonenkennung{"mit Zonenkennung",
                               "UTM: den Ostwert mit der Zonennummer davor schreiben "
                               "(32512345.678 statt 512345.678)."};
const Steuertext kBlDatei{"Ausgabe BL:", kHinweisBl};
const Steuertext kSelectBl{"Select", "Die BL-Datei in einem Dateidialog wählen."};
const Steuertext kStart{"&Start", "Die GK-Datei in die BL-Datei umrechnen."};
const Steuertext kBeenden{"&Beenden", "ZEKOMAT beenden."};
const Steuertext kStatus{"", "Was die letzte Analyse oder Umrechnung ergeben hat."};
const Steuertext kKarte{"",
                        "Die Punkte nach X und Y, nach einer Umrechnung die umgerechneten; rot, "
                        "was weit außerhalb Deutschlands liegt."};
const Steuertext kKartentext{"", "Wie viele der gezeigten Punkte außerhalb Deutschlands liegen."};
const Steuertext kKartenansicht{"Ausschnitt",
                                "Die Karte zwischen ganz Deutschland und dem Ausschnitt der "
                                "Punkte wechseln."};
const char* const kGanzDeutschland = "ganz Deutschland";

// The order is that of the enumerators of Kennzeichen, so entry 2, Hochwert, has the value 2 there
// too.
const std::array<const char*, 4> kZuweisungEintraege = {"\"----\"", "Rechtswert", "Hochwert",
                                                        "Punktnummer"};

const char* const kInfotitel = "Info über ZEKOMAT";
// The two literals are joined at compile time, so ZEKOMAT_VERSION must itself be a string literal.
const char* const kInfoVersion = "ZEKOMAT, Version " ZEKOMAT_VERSION;
const char* const kInfoRechte = ZEKOMAT_RECHTE;
// Only the commas part the paragraphs: without one, two would merge and the last pointer would be
// null.
const std::array<const char*, 4> kInfoAbsaetze = {
    "Umrechnung Gauß-Krüger in Längen- und Breitengrade. Eine Koordinatendatei "
    "mit maximal 20 Spalten wird selektiert. Die Spalten sind durch "
    "Leerzeichen bzw. Tabulator sauber getrennt.",
    "Nach Drücken des Analyse-Button wird in der Listbox die erste Zeile für "
    "die Auswahl von Rechtswert und Hochwert angezeigt.",
    "Mit dem Umschalter wird der jeweilige Wert eingestellt und mit Mausklick "
    "auf die Position in der Listbox erfolgt die Zuordnung der Spalte. ",
    "Eine falsche Kennzeichnung kann durch Zuordnung von '--------' mit "
    "Mausklick auf die Position rückgängig gemacht werden."};
const char* const kInfoOk = "OK";

const char* const IDS_ABOUTBOX = "&Info über ZEKOMAT...";

}  // namespace zekomat::res
