// The rules of the column analysis, pass by pass: which passes it runs in
// which order, what it makes of their findings and what it says.
//
// Fixed columns: field by field a bounds pass and a check pass, then the
// field texts and the proposal. Separated fields: a separator that splits
// every data line into the same number of fields wins over fixed columns
// unless those read the file without a word and find the same fields.
#include "file/analyseregeln.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <variant>

#include "core/core.h"
#include "file/formatiere.h"

namespace zekomat {
namespace {

// The one field marked in `felder` other than `ausser`, or 0.
int EinzigesFeld(const std::vector<bool>& felder, int ausser) {
  int gefunden = 0;
  for (int i = 1; i < static_cast<int>(felder.size()); ++i) {
    if (i == ausser || !felder[static_cast<std::size_t>(i)]) continue;
    if (gefunden != 0) return 0;
    gefunden = i;
  }
  return gefunden;
}

// The passes of one analysis; behind the first, the warning that a Ctrl-Z
// ended the text before more of it.
class Durchgaenge {
 public:
  Durchgaenge(Laeufer& laeufer, Reporter& reporter) : laeufer_(laeufer), reporter_(reporter) {}

  template <class Pass>
  Schritt alle(Pass& pass) {
    const Schritt schritt = laeufer_.durchlaufe(pass);
    if (erster_ && schritt == Schritt::Durch && laeufer_.strg_z_zeile() > 0)
      reporter_.melde(StrgZMeldung(laeufer_.strg_z_zeile()));
    erster_ = false;
    return schritt;
  }
  Schritt anfang(Anfangslauf& pass) { return laeufer_.anfang(pass); }

 private:
  Laeufer& laeufer_;
  Reporter& reporter_;
  bool erster_ = true;
};

// What the fixed-column analysis says, held back until it is known whether
// its reading of the file counts: messages and trace lines in their order.
class Aufzeichnung {
 public:
  void melde(Meldung meldung) { eintraege_.emplace_back(std::move(meldung)); }
  void zeile(std::string text) { eintraege_.emplace_back(std::move(text)); }
  bool hat_meldungen() const {
    return std::any_of(eintraege_.begin(), eintraege_.end(),
                       [](const auto& e) { return std::holds_alternative<Meldung>(e); });
  }
  // Says it all, the last message with `zusatz` behind its text.
  void gib_weiter(Reporter& reporter, TraceLog& log, const std::string& zusatz) {
    std::size_t letzte = eintraege_.size();
    for (std::size_t i = 0; i < eintraege_.size(); ++i)
      if (std::holds_alternative<Meldung>(eintraege_[i])) letzte = i;
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
      if (const auto* text = std::get_if<std::string>(&eintraege_[i])) {
        log.schreibe(text->data(), text->size());
        continue;
      }
      Meldung meldung = std::get<Meldung>(eintraege_[i]);
      if (i == letzte) meldung.text += zusatz;
      reporter.melde(meldung);
    }
  }

 private:
  std::vector<std::variant<Meldung, std::string>> eintraege_;
};

// Fixed columns.
class Spaltenanalyse {
 public:
  Spaltenanalyse(Durchgaenge& durchgaenge, Aufzeichnung& ausgabe)
      : durchgaenge_(durchgaenge), ausgabe_(ausgabe) {}

  // Field search, field texts and the new records; Durch when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  const std::optional<Vorschlag>& vorschlag() const { return vorschlag_; }
  // Whether the lines hold more than the 20 fields that are found.
  bool mehr_felder() const { return mehr_felder_; }

 private:
  Schritt grenzlauf(int k);
  // A bounds pass behind field 20, without a trace line.
  Schritt suche_weiter();
  Schritt pruefe_trenner(int k);
  Schritt lies_feldtexte(std::vector<FeldSatz>& saetze);
  // Field i as found so far, without its text.
  FeldSatz satz(int i) const {
    return {"", "", feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i], ""};
  }

  Durchgaenge& durchgaenge_;
  Aufzeichnung& ausgabe_;

  // Working arrays, indexed by field number; entry 0 stands for no field.
  std::array<int, kMaxFelder + 1> feld_amin_{};
  std::array<int, kMaxFelder + 1> feld_emax_{};
  std::array<int, kMaxFelder + 1> feld_tr_{};
  std::array<int, kMaxFelder + 1> feld_err_{};
  int anzahl_ = 0;
  std::optional<Vorschlag> vorschlag_;
  bool mehr_felder_ = false;
};

Schritt Spaltenanalyse::grenzlauf(int k) {
  Grenzlauf lauf(k, k == 1 ? 0 : feld_tr_[k - 1], k == 2 ? feld_tr_[1] : 0);
  const Schritt schritt = durchgaenge_.alle(lauf);
  if (schritt != Schritt::Durch) return schritt;
  feld_amin_[k] = lauf.amin();
  feld_emax_[k] = lauf.emax();
  feld_tr_[k] = lauf.emax() + 1;
  ausgabe_.zeile(Formatiere("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k,
                            feld_amin_[k], k, feld_emax_[k], k, feld_tr_[k]));
  return Schritt::Durch;
}

Schritt Spaltenanalyse::suche_weiter() {
  Grenzlauf lauf(kMaxFelder + 1, feld_tr_[kMaxFelder], 0);
  const Schritt schritt = durchgaenge_.alle(lauf);
  mehr_felder_ = schritt == Schritt::Durch && lauf.amin() <= lauf.emax();
  return schritt;
}

// The separator inside the field is reported once, and the first line
// without a separator stops the analysis.
Schritt Spaltenanalyse::pruefe_trenner(int k) {
  Trennerpruefung pruefung(k, feld_amin_[k], feld_emax_[k]);
  const Schritt schritt = durchgaenge_.alle(pruefung);
  if (schritt != Schritt::Durch) return schritt;
  if (pruefung.innen() != 0) {
    // "Feldes%d" without a blank and the two blanks before "steht" are
    // kept as users and their scripts have always seen them.
    ausgabe_.melde({Formatiere("Innerhalb des Feldes%d von %d bis %d  steht "
                               "in Zeile %lld ein Trennzeichen!",
                               k, feld_amin_[k] + 1, feld_emax_[k] + 1,
                               static_cast<long long>(pruefung.innen())),
                    "Trennzeichen im Feld", Symbol::Fehler});
    feld_err_[k] = 1;
  }
  if (pruefung.ohne() != 0) {
    ausgabe_.melde({Formatiere("Nach Feld%d von %d bis %d  steht in Zeile "
                               "%lld kein Trennzeichen!\nAbbruch erfolgt!",
                               k, feld_amin_[k] + 1, feld_emax_[k] + 1,
                               static_cast<long long>(pruefung.ohne())),
                    "Kein Trennzeichen", Symbol::Fehler});
    return Schritt::Abbruch;
  }
  return Schritt::Durch;
}

// Field texts from the first data line, as they stand in its columns
// amin..emax; then the numbers of the first data lines for the proposal.
Schritt Spaltenanalyse::lies_feldtexte(std::vector<FeldSatz>& saetze) {
  std::vector<FeldSatz> felder;
  for (int i = 1; i <= anzahl_; ++i) felder.push_back(satz(i));
  Anfangslauf lauf(Trennung::Spalten, felder);
  const Schritt schritt = durchgaenge_.anfang(lauf);
  saetze.clear();
  if (lauf.erste()) {
    const std::string& zeile = *lauf.erste();
    for (int i = 1; i <= anzahl_; ++i) {
      if (feld_emax_[i] - feld_amin_[i] > kMaxFeldbreite - 1) {
        ausgabe_.melde({Formatiere("Größe des Feldes %d überschreitet die "
                                   "maximale Länge von 50!", i),
                        "Überlauf", Symbol::Fehler});
        return Schritt::Abbruch;
      }
      const auto amin = static_cast<std::size_t>(feld_amin_[i]);
      const auto breite = static_cast<std::size_t>(feld_emax_[i] - feld_amin_[i] + 1);
      FeldSatz feld = satz(i);
      feld.feld = amin < zeile.size() ? zeile.substr(amin, breite) : std::string();
      ausgabe_.zeile(Formatiere("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i,
                                feld.amin, feld.emax, feld.tr, feld.err, feld.feld.c_str()));
      saetze.push_back(std::move(feld));
    }
    vorschlag_ = lauf.vorschlag();
  }
  return schritt;
}

Schritt Spaltenanalyse::fuehre_aus(std::vector<FeldSatz>& saetze) {
  for (int k = 1; k <= kMaxFelder; ++k) {
    Schritt schritt = grenzlauf(k);
    if (schritt != Schritt::Durch) return schritt;
    if (feld_amin_[k] > feld_emax_[k]) break;
    schritt = pruefe_trenner(k);
    if (schritt != Schritt::Durch) return schritt;
    anzahl_ = k;
  }
  if (anzahl_ == kMaxFelder) {
    const Schritt schritt = suche_weiter();
    if (schritt != Schritt::Durch) return schritt;
  }
  return lies_feldtexte(saetze);
}

// The texts of a line's fields, quotes resolved, blanks around them left
// out, as many as `trennung` splits it into (at most 20).
std::vector<std::string> Feldtexte(std::string_view zeile, Trennung trennung) {
  Feldstueck felder[kMaxFelder];
  const std::size_t anzahl = std::min(TeileZeile(zeile, trennung, felder, kMaxFelder),
                                      std::size_t{kMaxFelder});
  std::vector<std::string> texte;
  char text[kMaxZeilenlaenge + 1];
  for (std::size_t i = 0; i < anzahl; ++i) texte.emplace_back(Feldtext(zeile, felder[i], false, text));
  return texte;
}

// The fields of a separated file, from its first data line, and the
// proposal its first data lines make.
Schritt LiesGetrennteFelder(Durchgaenge& durchgaenge, Trennung trennung, std::size_t anzahl,
                            std::vector<FeldSatz>& saetze, std::optional<Vorschlag>& vorschlag) {
  Anfangslauf lauf(trennung, std::vector<FeldSatz>(anzahl));
  const Schritt schritt = durchgaenge.anfang(lauf);
  saetze.clear();
  if (lauf.erste()) {
    std::vector<std::string> texte = Feldtexte(*lauf.erste(), trennung);
    texte.resize(anzahl);
    for (std::string& text : texte) saetze.push_back({"", std::move(text), 0, 0, 0, 0, ""});
    vorschlag = lauf.vorschlag();
  }
  return schritt;
}

// The header's texts become the fields' names where it holds as many.
void Benenne(std::vector<FeldSatz>& saetze, const Kopfsuche& kopf, Trennung trennung) {
  if (kopf.zeile() == 0) return;
  const std::vector<std::string> namen =
      Feldtexte(kopf.text(), trennung == Trennung::Spalten ? Trennung::Leerzeichen : trennung);
  if (namen.size() != saetze.size()) return;
  for (std::size_t i = 0; i < saetze.size(); ++i) saetze[i].name = namen[i];
}

// Whether a field's name is one of `namen` (lower case), in any letter case.
bool HeisstWie(const std::string& name, std::initializer_list<const char*> namen) {
  std::string klein = name;
  for (char& c : klein)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::any_of(namen.begin(), namen.end(), [&](const char* n) { return klein == n; });
}

// The proposal that the header names make: one Rechtswert and one Hochwert.
std::optional<Vorschlag> VorschlagDerNamen(const std::vector<FeldSatz>& saetze) {
  Vorschlag v;
  for (std::size_t i = 0; i < saetze.size(); ++i) {
    const int feld = static_cast<int>(i) + 1;
    if (HeisstWie(saetze[i].name, {"rechtswert", "rw", "rechts", "east", "x"})) {
      if (v.rechtswert_feld != 0) return std::nullopt;
      v.rechtswert_feld = feld;
    }
    if (HeisstWie(saetze[i].name, {"hochwert", "hw", "hoch", "north", "y"})) {
      if (v.hochwert_feld != 0) return std::nullopt;
      v.hochwert_feld = feld;
    }
  }
  if (v.rechtswert_feld == 0 || v.hochwert_feld == 0) return std::nullopt;
  return v;
}

const char* Wort(Trennung trennung) {
  switch (trennung) {
    case Trennung::Tabulator: return "Tabulator";
    case Trennung::Semikolon: return "Semikolon";
    case Trennung::Komma:
    case Trennung::JedesKomma: return "Komma";
    case Trennung::Leerzeichen: return "Leerzeichen";
    case Trennung::Spalten: break;
  }
  return "Spalten";
}

// "1, 3, 5" for the fields with a separator inside.
std::string MarkierteFelder(const std::vector<FeldSatz>& saetze, int& anzahl) {
  std::string liste;
  anzahl = 0;
  for (std::size_t i = 0; i < saetze.size(); ++i) {
    if (saetze[i].err != 1) continue;
    if (anzahl++ > 0) liste += ", ";
    liste += std::to_string(i + 1);
  }
  return liste;
}

// The result of a completed analysis, as its message says it. For fixed
// columns, "Punkteatei" and "aus %d Felder" are kept as users and their
// scripts have always seen them; the newer text for separated fields is
// written correctly.
Meldung Ergebnismeldung(const std::vector<FeldSatz>& saetze, Trennung trennung) {
  const int anzahl = static_cast<int>(saetze.size());
  const char* const titel = "Ergebnis der Analyse";
  if (trennung != Trennung::Spalten)
    return {Formatiere("Die Punktdatei besteht aus %d Feldern, getrennt durch %s.", anzahl,
                       Wort(trennung)),
            titel, Symbol::Information};
  int markiert = 0;
  const std::string liste = MarkierteFelder(saetze, markiert);
  if (markiert == 0)
    return {Formatiere("Die Punkteatei besteht aus %d Felder.", anzahl), titel, Symbol::Information};
  if (markiert == 1)
    return {Formatiere("Die Punkteatei besteht aus %d Felder.\nFeld %s enthält ein "
                       "Trennzeichen.\nEs ist nur als Bemerkung geeignet!",
                       anzahl, liste.c_str()),
            titel, Symbol::Fehler};
  return {Formatiere("Die Punkteatei besteht aus %d Felder.\nDie Felder %s enthalten "
                     "Trennzeichen.\nSie sind nur als Bemerkung geeignet!",
                     anzahl, liste.c_str()),
          titel, Symbol::Fehler};
}

// The way the fields are found, when it is not forced: a separator that
// splits every data line alike, unless fixed columns read the file without
// a word and find as many fields or more (tabs between aligned columns, a
// comma in a remark); else fixed columns when they read it without a word,
// else runs of blanks when they split every line alike.
Trennung WaehleTrennung(const Lesartenzaehlung& lesarten, bool spalten_ohne_wort,
                        std::size_t spalten) {
  for (std::size_t i = 0; i < kErsteTrenner; ++i) {
    if (!lesarten.gleichmaessig(i)) continue;
    return spalten_ohne_wort && lesarten.meiste(i) <= spalten ? Trennung::Spalten : kTrennungen[i];
  }
  if (!spalten_ohne_wort && lesarten.gleichmaessig(kLeerzeichen)) return Trennung::Leerzeichen;
  return Trennung::Spalten;
}

const char kHinweis[] =
    "\nDie Felder müssen spaltenbündig stehen oder durch Tabulator, Semikolon, Komma oder "
    "Leerzeichen getrennt sein.";

// What an analysis that did not complete says, and its result.
AnalyseErgebnis Misslungen(Schritt schritt, const Laeufer& laeufer, const std::string& gk_pfad,
                           Reporter& reporter) {
  if (schritt == Schritt::Lesefehler) {
    // A file that cannot be read through (a folder, say) is no GK file.
    reporter.melde(NichtEroeffnet(Dateiart::Gk, gk_pfad, laeufer.fehlernummer()));
    return AnalyseErgebnis::NichtGeoeffnet;
  }
  if (schritt != Schritt::Benutzerabbruch) return AnalyseErgebnis::Fehlgeschlagen;
  reporter.melde({Formatiere("Die Analyse wurde in Zeile %lld abgebrochen.\n"
                             "Die Feldliste bleibt unverändert.",
                             static_cast<long long>(laeufer.abbruchzeile())),
                  "Abbruch", Symbol::Warnung});
  return AnalyseErgebnis::Benutzerabbruch;
}

}  // namespace

void Wertebild::sieh(const Feldschneider& schneider) {
  char text[kMaxZeilenlaenge + 1];
  for (std::size_t i = 1; i < rechtswerte_.size(); ++i) {
    const std::optional<double> wert = LeseKoordinate(schneider.text(i - 1, text));
    rechtswerte_[i] = rechtswerte_[i] && wert && IstGkRechtswert(*wert);
    hochwerte_[i] = hochwerte_[i] && wert && IstGkHochwert(*wert);
  }
  ++zeilen_;
}

// The Hochwert first: its values also look like Rechtswerte of zone 5 in
// much of Germany, a Rechtswert never like a Hochwert.
std::optional<Vorschlag> Wertebild::vorschlag() const {
  if (zeilen_ == 0) return std::nullopt;
  const int hochwert = EinzigesFeld(hochwerte_, 0);
  if (hochwert == 0) return std::nullopt;
  const int rechtswert = EinzigesFeld(rechtswerte_, hochwert);
  if (rechtswert == 0) return std::nullopt;
  return Vorschlag{rechtswert, hochwert};
}

bool Anfangslauf::nimm(std::string_view zeile, std::int64_t /*nummer*/) {
  if (!IstDatenzeile(zeile, trennung_)) return true;
  if (!erste_) erste_.emplace(zeile);
  Feldschneider schneider(trennung_, saetze_);
  schneider.nimm(zeile);
  bild_.sieh(schneider);
  return bild_.zeilen() < kVorschlagszeilen;
}

Analysebefund Analysiere(Laeufer& laeufer, const Analyseauftrag& auftrag, Reporter& reporter,
                         TraceLog& log) {
  log.zeile("m_sIN=%s\n", auftrag.gk_pfad.c_str());
  Analysebefund befund;
  const auto misslungen = [&](Schritt schritt) {
    befund.ergebnis = Misslungen(schritt, laeufer, auftrag.gk_pfad, reporter);
    return befund;
  };
  Kopfsuche kopf;
  Schritt schritt = laeufer.oeffne(auftrag.gk_pfad, kopf);
  if (schritt != Schritt::Durch) return misslungen(schritt);
  Durchgaenge durchgaenge(laeufer, reporter);

  // How many fields each separator finds; not needed where fixed columns
  // are forced.
  Lesartenzaehlung lesarten;
  if (auftrag.trennung != Trennung::Spalten) {
    schritt = durchgaenge.alle(lesarten);
    if (schritt != Schritt::Durch) return misslungen(schritt);
  }

  // Fixed columns, their messages held back.
  std::vector<FeldSatz> saetze;
  Aufzeichnung spalten_ausgabe;
  Schritt spalten_schritt = Schritt::Abbruch;
  std::optional<Vorschlag> vorschlag;
  bool mehr_felder = false;  // than the 20 in the table
  if (!auftrag.trennung || auftrag.trennung == Trennung::Spalten) {
    Spaltenanalyse spalten(durchgaenge, spalten_ausgabe);
    spalten_schritt = spalten.fuehre_aus(saetze);
    if (spalten_schritt == Schritt::Lesefehler || spalten_schritt == Schritt::Benutzerabbruch)
      return misslungen(spalten_schritt);
    vorschlag = spalten.vorschlag();
    mehr_felder = spalten.mehr_felder();
  }
  const bool spalten_ohne_wort =
      spalten_schritt == Schritt::Durch && !spalten_ausgabe.hat_meldungen();
  const Trennung trennung =
      auftrag.trennung.value_or(WaehleTrennung(lesarten, spalten_ohne_wort, saetze.size()));

  if (trennung == Trennung::Spalten) {
    const bool hinweis = !auftrag.trennung && spalten_schritt == Schritt::Abbruch;
    spalten_ausgabe.gib_weiter(reporter, log, hinweis ? kHinweis : "");
    if (spalten_schritt != Schritt::Durch) return misslungen(spalten_schritt);
  } else {
    const std::size_t meiste = lesarten.meiste(Lesart(trennung));
    mehr_felder = meiste > static_cast<std::size_t>(kMaxFelder);
    schritt = LiesGetrennteFelder(durchgaenge, trennung, std::min<std::size_t>(meiste, kMaxFelder),
                                  saetze, vorschlag);
    if (schritt != Schritt::Durch) return misslungen(schritt);
    log.zeile("Trennung=%s\n", Wort(trennung));
    for (std::size_t i = 0; i < saetze.size(); ++i)
      log.zeile("Feld %d feld[i]=%s\n", static_cast<int>(i) + 1, saetze[i].feld.c_str());
  }
  laeufer.schliesse();

  Benenne(saetze, kopf, trennung);
  if (const std::optional<Vorschlag> nach_namen = VorschlagDerNamen(saetze)) vorschlag = nach_namen;
  Meldung meldung = Ergebnismeldung(saetze, trennung);
  if (mehr_felder) meldung.text += "\nNur die ersten 20 Felder werden verwendet.";
  if (vorschlag && auftrag.vorbelegen) {
    saetze[static_cast<std::size_t>(vorschlag->rechtswert_feld - 1)].format =
        KennzeichenText(Kennzeichen::Rechtswert);
    saetze[static_cast<std::size_t>(vorschlag->hochwert_feld - 1)].format =
        KennzeichenText(Kennzeichen::Hochwert);
    meldung.text += Formatiere("\nRechtswert und Hochwert wurden vorbelegt (Feld %d, Feld %d).",
                               vorschlag->rechtswert_feld, vorschlag->hochwert_feld);
  }
  return {AnalyseErgebnis::Abgeschlossen, std::move(saetze), trennung, kopf.zeile(), vorschlag,
          std::move(meldung)};
}

void SageErgebnis(const Analysebefund& befund, Reporter& reporter, TraceLog& log) {
  reporter.melde(befund.ergebnismeldung);
  if (befund.ergebnismeldung.symbol != Symbol::Information) return;
  for (const FeldSatz& satz : befund.saetze) {
    if (befund.trennung == Trennung::Spalten)
      log.zeile("Liste amin=%d emax=%d tr=%d  feld=%s format=%s\n", satz.amin, satz.emax,
                satz.tr, satz.feld.c_str(), satz.format.c_str());
    else
      log.zeile("Liste feld=%s format=%s name=%s\n", satz.feld.c_str(), satz.format.c_str(),
                satz.name.c_str());
  }
}

}  // namespace zekomat
