// The rules of the column analysis, pass by pass: which passes it runs in
// which order, what it makes of their findings and what it says.
//
// First one pass for both ways of finding the fields. Fixed columns: field
// by field the bounds and the checks over the line patterns it kept (over
// the file where they did not find room), then the field texts and the
// proposal. Separated fields: a separator that splits every data line into
// the same number of fields wins over fixed columns unless those read the
// file without a word and find the same fields.
#include "analyse/analyseregeln.h"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

#include "core/core.h"
#include "gebiet/deutschland.h"
#include "meldung/formatiere.h"

namespace zekomat {
namespace {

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
  std::size_t musterplatz() const { return laeufer_.musterplatz(); }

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

// Fixed columns, their bounds and checks over the data lines' patterns
// `muster`, or over the file where it is null.
class Spaltenanalyse {
 public:
  Spaltenanalyse(Durchgaenge& durchgaenge, const Zeilenmuster* muster, Aufzeichnung& ausgabe)
      : durchgaenge_(durchgaenge), muster_(muster), ausgabe_(ausgabe) {}

  // Field search, field texts and the new records; Durch when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  // What the numbers of the first data lines show, where there is one.
  const std::optional<Wertebild>& bild() const { return bild_; }
  // Whether the lines hold more than the 20 fields that are found.
  bool mehr_felder() const { return mehr_felder_; }

 private:
  template <class Pass>
  Schritt durchlaufe(Pass& pass) {
    if (muster_ == nullptr) return durchgaenge_.alle(pass);
    GibMuster(*muster_, pass);
    return Schritt::Durch;
  }
  Schritt grenzlauf(int k);
  // A bounds pass behind field 20, without a trace line.
  Schritt suche_weiter();
  Schritt pruefe_trenner(int k);
  Schritt lies_feldtexte(std::vector<FeldSatz>& saetze);
  // Field i as found so far, without its text.
  FeldSatz satz(int i) const {
    return {Kennzeichen::Keins, "", feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_luecke_[i], ""};
  }

  Durchgaenge& durchgaenge_;
  const Zeilenmuster* muster_;
  Aufzeichnung& ausgabe_;

  // Working arrays, indexed by field number; entry 0 stands for no field.
  std::array<int, kMaxFelder + 1> feld_amin_{};
  std::array<int, kMaxFelder + 1> feld_emax_{};
  std::array<int, kMaxFelder + 1> feld_tr_{};
  std::array<bool, kMaxFelder + 1> feld_luecke_{};
  int anzahl_ = 0;
  std::optional<Wertebild> bild_;
  bool mehr_felder_ = false;
};

Schritt Spaltenanalyse::grenzlauf(int k) {
  Grenzlauf lauf(k, k == 1 ? 0 : feld_tr_[k - 1], k == 2 ? feld_tr_[1] : 0);
  const Schritt schritt = durchlaufe(lauf);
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
  const Schritt schritt = durchlaufe(lauf);
  mehr_felder_ = schritt == Schritt::Durch && lauf.amin() <= lauf.emax();
  return schritt;
}

// The separator inside the field is reported once, and the first line
// without a separator stops the analysis.
Schritt Spaltenanalyse::pruefe_trenner(int k) {
  Trennerpruefung pruefung(k, feld_amin_[k], feld_emax_[k]);
  const Schritt schritt = durchlaufe(pruefung);
  if (schritt != Schritt::Durch) return schritt;
  if (pruefung.innen() != 0) {
    // "Feldes%d" without a blank and the two blanks before "steht" are
    // kept as users and their scripts have always seen them.
    ausgabe_.melde({Formatiere("Innerhalb des Feldes%d von %d bis %d  steht "
                               "in Zeile %lld ein Trennzeichen!",
                               k, feld_amin_[k] + 1, feld_emax_[k] + 1,
                               static_cast<long long>(pruefung.innen())),
                    "Trennzeichen im Feld", Symbol::Fehler});
    feld_luecke_[k] = true;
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
      ausgabe_.zeile(Formatiere("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i, feld.amin,
                                feld.emax, feld.tr, feld.luecke ? 1 : 0, feld.feld.c_str()));
      saetze.push_back(std::move(feld));
    }
    bild_ = lauf.bild();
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

// The fields of a separated file, from its first data line, and what the
// numbers of its first data lines show.
Schritt LiesGetrennteFelder(Durchgaenge& durchgaenge, Trennung trennung, std::size_t anzahl,
                            std::vector<FeldSatz>& saetze, std::optional<Wertebild>& bild) {
  Anfangslauf lauf(trennung, std::vector<FeldSatz>(anzahl));
  const Schritt schritt = durchgaenge.anfang(lauf);
  lauf.beende();
  saetze.clear();
  if (lauf.erste()) {
    std::vector<std::string> texte = Feldtexte(*lauf.erste(), trennung);
    texte.resize(anzahl);
    for (std::string& text : texte) {
      FeldSatz satz;
      satz.feld = std::move(text);
      saetze.push_back(std::move(satz));
    }
    bild = lauf.bild();
  }
  return schritt;
}

// How a header line is split: fixed columns by their blanks.
Trennung Kopftrennung(Trennung trennung) {
  return trennung == Trennung::Spalten ? Trennung::Leerzeichen : trennung;
}

// The header's texts become the fields' names where it holds as many.
void Benenne(std::vector<FeldSatz>& saetze, const Kopfbefund& kopf, Trennung trennung) {
  if (kopf.kopfzeile == 0) return;
  const std::vector<std::string> namen = Feldtexte(kopf.kopftext, Kopftrennung(trennung));
  if (namen.size() != saetze.size()) return;
  for (std::size_t i = 0; i < saetze.size(); ++i) saetze[i].name = namen[i];
}

// Field names that say without doubt which coordinate a field holds, in
// lower case; a name is one of them, or begins with one and goes on with
// no letter ("RW_2023", "Hochwert [m]"). X and Y are none: in German
// surveying x is the Hochwert and y the Rechtswert, elsewhere X is the
// easting.
constexpr const char* kRechtswertNamen[] = {"rechtswert", "rw", "rechts", "ostwert", "east",
                                            "easting"};
constexpr const char* kHochwertNamen[] = {"hochwert", "hw", "hoch", "nordwert", "north",
                                          "northing"};

// Letters of names, the bytes of UTF-8 letters such as "ö" among them.
bool IstBuchstabe(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

// Whether `name` is `wort` (lower case) in any letter case, or begins with
// it and goes on with no letter.
bool BeginntMitWort(std::string_view name, std::string_view wort) {
  if (name.size() < wort.size()) return false;
  for (std::size_t i = 0; i < wort.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != wort[i]) return false;
  }
  return name.size() == wort.size() || !IstBuchstabe(name[wort.size()]);
}

template <std::size_t N>
bool HeisstWie(const std::string& name, const char* const (&woerter)[N]) {
  return std::any_of(std::begin(woerter), std::end(woerter),
                     [&](const char* wort) { return BeginntMitWort(name, wort); });
}

// "Y", "y", "Y_GK", "y [m]": a name that calls a field y.
bool HeisstY(const std::string& name) { return BeginntMitWort(name, "y"); }

// The fields whose names say Rechtswert and Hochwert, one each.
std::optional<Vorschlag> VorschlagDerNamen(const std::vector<FeldSatz>& saetze) {
  Vorschlag v;
  for (std::size_t i = 0; i < saetze.size(); ++i) {
    const int feld = static_cast<int>(i) + 1;
    if (HeisstWie(saetze[i].name, kRechtswertNamen)) {
      if (v.rechtswert_feld != 0) return std::nullopt;
      v.rechtswert_feld = feld;
    }
    if (HeisstWie(saetze[i].name, kHochwertNamen)) {
      if (v.hochwert_feld != 0) return std::nullopt;
      v.hochwert_feld = feld;
    }
  }
  if (v.rechtswert_feld == 0 || v.hochwert_feld == 0) return std::nullopt;
  return v;
}

const char kNichtSicher[] =
    "\nRechtswert und Hochwert lassen sich nicht sicher erkennen: bitte zuweisen.";

// The one order of two fields whose numbers look like Rechtswerte and
// Hochwerte. Where several do (in zone 5 both look like both), the one
// whose points all lie in Germany; where none or more than one of them
// does, none, and `hinweis` says so.
std::optional<Vorschlag> VorschlagDerZahlen(const Wertebild& bild, std::string& hinweis) {
  std::vector<Vorschlag> paare;
  for (std::size_t r = 0; r < bild.felder(); ++r)
    for (std::size_t h = 0; h < bild.felder(); ++h)
      if (r != h && bild.plausibel(r, h))
        paare.push_back({static_cast<int>(r) + 1, static_cast<int>(h) + 1});
  if (paare.size() > 1) {
    paare.erase(std::remove_if(paare.begin(), paare.end(),
                               [&](const Vorschlag& v) {
                                 return !bild.in_deutschland(
                                     static_cast<std::size_t>(v.rechtswert_feld - 1),
                                     static_cast<std::size_t>(v.hochwert_feld - 1));
                               }),
                paare.end());
    if (paare.size() != 1) {
      hinweis = kNichtSicher;
      return std::nullopt;
    }
  }
  if (paare.empty()) return std::nullopt;
  return paare.front();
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
    if (!saetze[i].luecke) continue;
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

// The first data line's fields, split as `trennung` says.
std::size_t Felderzahl(std::string_view zeile, Trennung trennung) {
  return TeileZeile(zeile, Kopftrennung(trennung), nullptr, 0);
}

// Whether a line before the data has as many fields as the first data
// line, split the same way: a header for that way of finding the fields.
bool HatKopf(const Kopfsuche& kopf, Trennung trennung) {
  if (kopf.datenzeile() == 0) return false;
  const std::size_t felder = Felderzahl(kopf.datentext(), trennung);
  return std::any_of(kopf.vorspann().begin(), kopf.vorspann().end(), [&](const Vorspannzeile& z) {
    return z.gilt(trennung) && Felderzahl(z.text, trennung) == felder;
  });
}

// How many fields separator i gives the table: behind a header as many as
// the first data line holds (rows with more or fewer are read all the
// same), else the most a data line holds; 0 where it parts no fields.
std::size_t GetrennteFelder(const Lesartenzaehlung& lesarten, const Kopfsuche& kopf,
                            const std::array<std::size_t, kLesarten>& erste, std::size_t i) {
  if (erste[i] >= 2 && HatKopf(kopf, kTrennungen[i])) return erste[i];
  return lesarten.meiste(i);
}

// Whether a field in fixed columns holds the separator: then the columns
// are aligned, but the separator parts the fields ("3001, 5400157.556").
bool TrennerInFeldern(const std::vector<FeldSatz>& spalten, Trennung trennung) {
  const char zeichen = Trennzeichen(trennung);
  return std::any_of(spalten.begin(), spalten.end(), [&](const FeldSatz& satz) {
    return satz.feld.find(zeichen) != std::string::npos;
  });
}

// The way the fields are found, when it is not forced: tabs, semicolons or
// commas where they split every data line alike or a header names as many
// fields as the first data line holds; every comma only behind such a
// header (without it, "3500000,5500000" is one number with a decimal
// comma). Fixed columns win where they read the file without a word and
// find more fields, or as many without the separator inside them (tabs
// between aligned columns, a comma in a remark). Else fixed columns when
// they read it without a word, else runs of blanks where they split every
// line alike or a header names as many fields as the first data line
// holds.
Trennung WaehleTrennung(const Lesartenzaehlung& lesarten, const Kopfsuche& kopf,
                        const std::array<std::size_t, kLesarten>& erste, bool spalten_ohne_wort,
                        const std::vector<FeldSatz>& spalten) {
  for (std::size_t i = 0; i < kLesarten; ++i) {
    const Trennung trennung = kTrennungen[i];
    if (trennung == Trennung::Leerzeichen) continue;
    const bool mit_kopf = erste[i] >= 2 && HatKopf(kopf, trennung);
    if (!mit_kopf && (trennung == Trennung::JedesKomma || !lesarten.gleichmaessig(i))) continue;
    const std::size_t felder = GetrennteFelder(lesarten, kopf, erste, i);
    const bool spalten_besser =
        felder < spalten.size() || (felder == spalten.size() && !TrennerInFeldern(spalten, trennung));
    return spalten_ohne_wort && spalten_besser ? Trennung::Spalten : trennung;
  }
  const bool leerzeichen_mit_kopf =
      erste[kLeerzeichen] >= 2 && HatKopf(kopf, Trennung::Leerzeichen);
  if (!spalten_ohne_wort && (lesarten.gleichmaessig(kLeerzeichen) || leerzeichen_mit_kopf))
    return Trennung::Leerzeichen;
  return Trennung::Spalten;
}

// "Zeile 1 wurde …", "Zeilen 1 bis 3 wurden …" for the titles before a
// header, or "Zeilen 1, 3 und 4 wurden …" around it.
std::string Titelhinweis(const Kopfbefund& kopf) {
  const std::vector<std::int64_t>& titel = kopf.titel;
  if (titel.empty()) return "";
  const auto zahl = [](std::int64_t n) { return static_cast<long long>(n); };
  if (titel.size() == 1)
    return Formatiere("\nZeile %lld wurde als Titel übersprungen.", zahl(titel[0]));
  std::string zeilen;
  if (kopf.kopfzeile < titel.front() || kopf.kopfzeile > titel.back()) {
    zeilen = Formatiere("%lld bis %lld", zahl(titel.front()), zahl(titel.back()));
  } else {
    for (std::size_t i = 0; i + 1 < titel.size(); ++i)
      zeilen += Formatiere(i == 0 ? "%lld" : ", %lld", zahl(titel[i]));
    zeilen += Formatiere(" und %lld", zahl(titel.back()));
  }
  return "\nZeilen " + zeilen + " wurden als Titel übersprungen.";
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

bool HatZahlenfeld(std::string_view zeile) {
  const bool nur_semikolon = !zeile.empty() && zeile[0] == ';';
  Feldstueck felder[kMaxFelder];
  char text[kMaxZeilenlaenge + 1];
  for (const Trennung trennung : kTrennzeichenArten) {
    if (nur_semikolon && trennung != Trennung::Semikolon) continue;
    const std::size_t anzahl =
        std::min(TeileZeile(zeile, trennung, felder, kMaxFelder), std::size_t{kMaxFelder});
    for (std::size_t i = 0; i < anzahl; ++i)
      if (LeseKoordinate(Feldtext(zeile, felder[i], true, text))) return true;
  }
  return false;
}

bool Kopfsuche::nimm(std::string_view zeile, std::int64_t nummer) {
  sammler_.nimm(zeile, nummer, [&](std::string_view satz, std::int64_t n, std::int64_t z) {
    nimm_satz(satz, n, z);
  });
  return !genug_;
}

void Kopfsuche::beende() {
  sammler_.beende([&](std::string_view satz, std::int64_t n, std::int64_t z) {
    nimm_satz(satz, n, z);
  });
}

void Kopfsuche::nimm_satz(std::string_view satz, std::int64_t nummer, std::int64_t zeilen) {
  if (genug_ || IstLeerzeile(satz)) return;
  const bool kommentar = IstKommentar(satz);
  if ((!kommentar || satz[0] == ';') && HatZahlenfeld(satz)) {
    datenzeile_ = nummer;
    datentext_ = satz;
    genug_ = true;
    return;
  }
  if (kommentar && satz[0] != ';') return;
  // Lines that begin with ";" are comments in most files: any number of
  // them may stand in front, and the first of them are kept in case
  // semicolons part the fields.
  const auto anzahl = static_cast<std::size_t>(std::count_if(
      vorspann_.begin(), vorspann_.end(),
      [&](const Vorspannzeile& z) { return z.nur_semikolon == kommentar; }));
  if (anzahl == kHoechstensVorspann) {
    genug_ = !kommentar;
    return;
  }
  vorspann_.push_back({nummer, std::string(satz), zeilen, kommentar});
}

Kopfbefund WaehleKopf(const Kopfsuche& kopf, Trennung trennung, std::size_t felder) {
  // Those that are no comment here; without a data record in front only
  // the header.
  std::vector<const Vorspannzeile*> vorspann;
  if (kopf.datenzeile() == 0) {
    if (const Vorspannzeile* ersatz = kopf.ersatzkopf()) vorspann.push_back(ersatz);
  } else {
    for (const Vorspannzeile& zeile : kopf.vorspann())
      if (zeile.gilt(trennung)) vorspann.push_back(&zeile);
  }
  Kopfbefund befund;
  if (vorspann.empty()) return befund;
  std::size_t kopfindex = 0;
  if (kopf.datenzeile() != 0) {
    kopfindex = vorspann.size();
    for (std::size_t i = vorspann.size(); i-- > 0;) {
      if (Felderzahl(vorspann[i]->text, trennung) == felder) {
        kopfindex = i;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < vorspann.size(); ++i) {
    const Vorspannzeile& zeile = *vorspann[i];
    if (i == kopfindex) {
      befund.kopfzeile = zeile.nummer;
      befund.kopftext = zeile.text;
    } else {
      befund.titel.push_back(zeile.nummer);
    }
    for (std::int64_t z = 0; z < zeile.zeilen; ++z) befund.zeilen.push_back(zeile.nummer + z);
  }
  return befund;
}

std::array<std::size_t, kLesarten> Lesarten(const Feldzahlen& zahlen) {
  return {zahlen.tabulator, zahlen.semikolon, zahlen.komma, zahlen.leerzeichen,
          zahlen.jedes_komma};
}

Lesartenzaehlung::Lesartenzaehlung(const std::array<std::size_t, kLesarten>& erste)
    : erste_(erste) {
  wenigste_.fill(SIZE_MAX);
  for (const Trennung trennung : kTrennungen) sammler_.emplace_back(trennung);
}

bool Lesartenzaehlung::nimm(std::string_view zeile, std::int64_t nummer) {
  if (!wartet_ && zeile.find('"') == std::string_view::npos) {
    zaehle_zeilen(zeile, nummer, 1);
    return true;
  }
  // One split of the line by each separator tells its fields and whether
  // it begins a record of more lines; only then, or while one waits, does
  // the record's collector take it.
  wartet_ = false;
  const Datenart art = Art(zeile);
  const Feldzahlen zahlen = ZaehleFelder(zeile);
  const std::array<std::size_t, kLesarten> felder = Lesarten(zahlen);
  for (std::size_t i = 0; i < kLesarten; ++i) {
    if ((zahlen.offen >> i & 1u) == 0 && !sammler_[i].wartet()) {
      if (art.ist_daten(kTrennungen[i])) zaehle_felder(i, felder[i], nummer);
      continue;
    }
    sammler_[i].nimm(zeile, nummer, [&](std::string_view satz, std::int64_t n, std::int64_t z) {
      zaehle_satz(i, satz, n, z);
    });
    wartet_ = wartet_ || sammler_[i].wartet();
  }
  return true;
}

void Lesartenzaehlung::folge(const Lesartenzaehlung& danach, std::int64_t davor) {
  for (std::size_t i = 0; i < kLesarten; ++i) {
    wenigste_[i] = std::min(wenigste_[i], danach.wenigste_[i]);
    meiste_[i] = std::max(meiste_[i], danach.meiste_[i]);
    if (mehr_[i] == 0 && danach.mehr_[i] > 0) erste_mehr_[i] = davor + danach.erste_mehr_[i];
    mehr_[i] += danach.mehr_[i];
    if (mehrzeilige_[i] == 0 && danach.mehrzeilige_[i] > 0)
      erste_mehrzeilige_[i] = davor + danach.erste_mehrzeilige_[i];
    mehrzeilige_[i] += danach.mehrzeilige_[i];
    // No record waits at the end of a part before another (the runner
    // joins such parts): what waits at the end of the text is the last
    // part's that has lines.
    if (danach.sammler_[i].wartet()) {
      sammler_[i] = danach.sammler_[i];
      sammler_[i].verschiebe(davor);
    }
  }
  wartet_ = wartet_ || danach.wartet_;
}

void Lesartenzaehlung::beende() {
  for (std::size_t i = 0; i < kLesarten; ++i)
    sammler_[i].beende([&](std::string_view satz, std::int64_t n, std::int64_t z) {
      zaehle_satz(i, satz, n, z);
    });
  wartet_ = false;
}

void Lesartenzaehlung::zaehle_zeilen(std::string_view zeile, std::int64_t nummer,
                                     std::int64_t anzahl) {
  const Datenart art = Art(zeile);
  if (!art.daten) return;
  const std::array<std::size_t, kLesarten> felder = Lesarten(ZaehleFelder(zeile));
  for (std::size_t i = 0; i < kLesarten; ++i)
    if (art.ist_daten(kTrennungen[i])) zaehle_felder(i, felder[i], nummer, anzahl);
}

Lesartenzaehlung::Datenart Lesartenzaehlung::Art(std::string_view satz) {
  const bool semikolonzeile = !satz.empty() && satz[0] == ';';
  return {semikolonzeile, semikolonzeile ? HatZahlenfeld(satz) : IstDatenzeile(satz)};
}

void Lesartenzaehlung::zaehle_satz(std::size_t i, std::string_view satz, std::int64_t nummer,
                                   std::int64_t zeilen) {
  if (!Art(satz).ist_daten(kTrennungen[i])) return;
  zaehle_felder(i, TeileZeile(satz, kTrennungen[i], nullptr, 0), nummer);
  if (zeilen > 1 && mehrzeilige_[i]++ == 0) erste_mehrzeilige_[i] = nummer;
}

// Lines counted with their patterns come after the others: the first line
// with more fields is the one of the lowest number.
void Lesartenzaehlung::zaehle_felder(std::size_t i, std::size_t felder, std::int64_t nummer,
                                     std::int64_t anzahl) {
  wenigste_[i] = std::min(wenigste_[i], felder);
  meiste_[i] = std::max(meiste_[i], felder);
  if (felder <= erste_[i]) return;
  if (mehr_[i] == 0 || nummer < erste_mehr_[i]) erste_mehr_[i] = nummer;
  mehr_[i] += anzahl;
}

bool Zeilenschau::nimm(std::string_view zeile, std::int64_t nummer) {
  const bool einzeln = lesarten_.wartet() || (!zeile.empty() && zeile[0] == ';') ||
                       zeile.find('"') != std::string_view::npos;
  if (einzeln) {
    lesarten_.nimm(zeile, nummer);
    if (IstDatenzeile(zeile)) muster_.nimm(zeile, nummer, false);
  } else if (IstDatenzeile(zeile) && !muster_.nimm(zeile, nummer, true)) {
    lesarten_.nimm(zeile, nummer);
  }
  return true;
}

void Zeilenschau::beende() {
  lesarten_.beende();
  for (const Zeilenmuster::Muster& m : muster_.muster())
    if (m.gezaehlt > 0) lesarten_.zaehle_zeilen(muster_.text(m), m.erste_gezaehlte, m.gezaehlt);
}

namespace {

// 1 to 4 digits and nothing else: the decimals of "2506200,412" where the
// comma has parted the fields.
bool IstKurzeZiffernfolge(std::string_view text) {
  return !text.empty() && text.size() <= 4 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void Wertebild::sieh(const Feldschneider& schneider, std::int64_t nummer) {
  char text[kMaxZeilenlaenge + 1];
  for (std::size_t i = 0; i < werte_.size(); ++i) {
    const std::string_view feld = schneider.text(i, text);
    werte_[i].push_back(LeseKoordinate(feld).value_or(std::numeric_limits<double>::quiet_NaN()));
    kurz_[i] = kurz_[i] && IstKurzeZiffernfolge(feld);
  }
  zeilen_nummern_.push_back(nummer);
  ++zeilen_;
}

bool Wertebild::plausibel(std::size_t rechts, std::size_t hoch) const {
  if (zeilen_ == 0) return false;
  for (std::size_t z = 0; z < werte_[rechts].size(); ++z)
    if (!IstGkRechtswert(werte_[rechts][z]) || !IstGkHochwert(werte_[hoch][z])) return false;
  return true;
}

bool GkPunktBeiDeutschland(double rechtswert, double hochwert) {
  if (!IstGkRechtswert(rechtswert) || !IstGkHochwert(hochwert)) return false;
  const Geographisch punkt = GKInvers(rechtswert, hochwert);
  return LiegtBeiDeutschland(punkt.laenge, punkt.breite);
}

bool Wertebild::in_deutschland(std::size_t rechts, std::size_t hoch) const {
  if (zeilen_ == 0) return false;
  for (std::size_t z = 0; z < werte_[rechts].size(); ++z)
    if (!GkPunktBeiDeutschland(werte_[rechts][z], werte_[hoch][z])) return false;
  return true;
}

Vorschlagsbefund SchlageVor(const Wertebild& bild, const std::vector<FeldSatz>& saetze,
                            Trennung trennung) {
  Vorschlagsbefund befund;
  std::optional<Vorschlag> v = VorschlagDerNamen(saetze);
  if (v) {
    const auto r = static_cast<std::size_t>(v->rechtswert_feld - 1);
    const auto h = static_cast<std::size_t>(v->hochwert_feld - 1);
    if (bild.in_deutschland(h, r) && !bild.in_deutschland(r, h)) {
      befund.hinweis = Formatiere(
          "\nDie Namen „%s“ (Feld %d) und „%s“ (Feld %d) passen nicht zu ihren Zahlen: "
          "bitte Rechtswert und Hochwert zuweisen.",
          saetze[r].name.c_str(), v->rechtswert_feld, saetze[h].name.c_str(), v->hochwert_feld);
      return befund;
    }
  } else {
    v = VorschlagDerZahlen(bild, befund.hinweis);
    if (!v) return befund;
  }
  // The fields behind both: their short runs of digits may be decimals.
  const auto hinter_r = static_cast<std::size_t>(v->rechtswert_feld);
  const auto hinter_h = static_cast<std::size_t>(v->hochwert_feld);
  if ((trennung == Trennung::Komma || trennung == Trennung::JedesKomma) &&
      bild.nur_kurze_ziffern(hinter_r) && bild.nur_kurze_ziffern(hinter_h)) {
    befund.hinweis =
        "\nDie Kommas können auch Dezimalkommas sein: Werte mit Dezimalkomma müssen in "
        "Anführungszeichen stehen. Bitte Rechtswert und Hochwert zuweisen.";
    return befund;
  }
  const std::string& name = saetze[static_cast<std::size_t>(v->rechtswert_feld - 1)].name;
  if (HeisstY(name))
    befund.hinweis = Formatiere(
        "\nFeld %d heißt „%s“ und enthält den Rechtswert: ZEKOMAT nennt den Rechtswert X "
        "und den Hochwert Y.",
        v->rechtswert_feld, name.c_str());
  befund.vorschlag = v;
  return befund;
}

bool Anfangslauf::nimm(std::string_view zeile, std::int64_t nummer) {
  sammler_.nimm(zeile, nummer,
                [&](std::string_view satz, std::int64_t n, std::int64_t) { nimm_satz(satz, n); });
  return bild_.zeilen() < kVorschlagszeilen;
}

void Anfangslauf::beende() {
  sammler_.beende(
      [&](std::string_view satz, std::int64_t n, std::int64_t) { nimm_satz(satz, n); });
}

void Anfangslauf::nimm_satz(std::string_view satz, std::int64_t nummer) {
  if (!IstDatenzeile(satz, trennung_) || bild_.zeilen() >= kVorschlagszeilen) return;
  if (!erste_) erste_.emplace(satz);
  Feldschneider schneider(trennung_, saetze_);
  schneider.nimm(satz);
  bild_.sieh(schneider, nummer);
}

namespace {

// The fields as found: their records, how, what the numbers of the first
// data lines show, and what the result adds to its count of fields.
struct Felderbefund {
  Trennung trennung = Trennung::Spalten;
  std::vector<FeldSatz> saetze;
  std::optional<Wertebild> bild;
  std::string zusatz;
};

// The fields of a separated file: behind a header as many as the header
// names, lines with more counted.
Schritt FindeGetrennteFelder(Durchgaenge& durchgaenge, const Lesartenzaehlung& lesarten,
                             const Kopfsuche& kopf, const std::array<std::size_t, kLesarten>& erste,
                             Felderbefund& felder, TraceLog& log) {
  const std::size_t i = Lesart(felder.trennung);
  const std::size_t anzahl = GetrennteFelder(lesarten, kopf, erste, i);
  if (anzahl > static_cast<std::size_t>(kMaxFelder))
    felder.zusatz += "\nNur die ersten 20 Felder werden verwendet.";
  if (anzahl == erste[i] && HatKopf(kopf, felder.trennung) && lesarten.mehr(i) > 0)
    felder.zusatz += Formatiere("\nZeilen mit mehr Feldern als der Kopf: %lld (erste: Zeile %lld).",
                                static_cast<long long>(lesarten.mehr(i)),
                                static_cast<long long>(lesarten.erste_mehr(i)));
  if (lesarten.mehrzeilige(i) > 0)
    felder.zusatz += Formatiere(
        "\nDatensätze über mehrere Zeilen (Zeilenumbruch in Anführungszeichen): %lld (erste: "
        "Zeile %lld).",
        static_cast<long long>(lesarten.mehrzeilige(i)),
        static_cast<long long>(lesarten.erste_mehrzeilige(i)));
  const Schritt schritt =
      LiesGetrennteFelder(durchgaenge, felder.trennung,
                          std::min<std::size_t>(anzahl, kMaxFelder), felder.saetze, felder.bild);
  if (schritt != Schritt::Durch) return schritt;
  log.zeile("Trennung=%s\n", Wort(felder.trennung));
  for (std::size_t k = 0; k < felder.saetze.size(); ++k)
    log.zeile("Feld %d feld[i]=%s\n", static_cast<int>(k) + 1, felder.saetze[k].feld.c_str());
  return Schritt::Durch;
}

// Finds the fields, in fixed columns or separated, as the analysis decides
// or as `erzwungen` says. What goes wrong in fixed columns is said only
// where they are the way the fields are found.
Schritt FindeFelder(Durchgaenge& durchgaenge, const Kopfsuche& kopf,
                    std::optional<Trennung> erzwungen, Felderbefund& felder, Reporter& reporter,
                    TraceLog& log) {
  // How many fields each separator finds, and the line patterns.
  const std::array<std::size_t, kLesarten> erste = Lesarten(ZaehleFelder(kopf.datentext()));
  Zeilenschau schau(erste, durchgaenge.musterplatz());
  const Schritt schau_schritt = durchgaenge.alle(schau);
  if (schau_schritt != Schritt::Durch) return schau_schritt;
  schau.beende();
  const Lesartenzaehlung& lesarten = schau.lesarten();

  // Fixed columns, their messages held back.
  Aufzeichnung spalten_ausgabe;
  Schritt spalten_schritt = Schritt::Abbruch;
  if (!erzwungen || erzwungen == Trennung::Spalten) {
    const Zeilenmuster& muster = schau.muster();
    Spaltenanalyse spalten(durchgaenge, muster.vollstaendig() ? &muster : nullptr, spalten_ausgabe);
    spalten_schritt = spalten.fuehre_aus(felder.saetze);
    if (spalten_schritt == Schritt::Lesefehler || spalten_schritt == Schritt::Benutzerabbruch)
      return spalten_schritt;
    felder.bild = spalten.bild();
    if (spalten.mehr_felder()) felder.zusatz = "\nNur die ersten 20 Felder werden verwendet.";
  }
  const bool spalten_ohne_wort =
      spalten_schritt == Schritt::Durch && !spalten_ausgabe.hat_meldungen();
  felder.trennung = erzwungen.value_or(
      WaehleTrennung(lesarten, kopf, erste, spalten_ohne_wort, felder.saetze));

  if (felder.trennung == Trennung::Spalten) {
    const bool hinweis = !erzwungen && spalten_schritt == Schritt::Abbruch;
    spalten_ausgabe.gib_weiter(reporter, log, hinweis ? kHinweis : "");
    return spalten_schritt;
  }
  felder.zusatz.clear();
  felder.bild.reset();
  return FindeGetrennteFelder(durchgaenge, lesarten, kopf, erste, felder, log);
}

// The fields that the first data line has, as the Vorspann's header is
// compared with: fixed columns as many as were found.
std::size_t FelderDerDaten(const Kopfsuche& kopf, const Felderbefund& felder) {
  return felder.trennung == Trennung::Spalten ? felder.saetze.size()
                                              : Felderzahl(kopf.datentext(), felder.trennung);
}

}  // namespace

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
  Felderbefund felder;
  schritt = FindeFelder(durchgaenge, kopf, auftrag.trennung, felder, reporter, log);
  if (schritt != Schritt::Durch) return misslungen(schritt);
  laeufer.schliesse();

  std::vector<FeldSatz>& saetze = felder.saetze;
  const Kopfbefund kopfbefund = WaehleKopf(kopf, felder.trennung, FelderDerDaten(kopf, felder));
  Benenne(saetze, kopfbefund, felder.trennung);
  const Vorschlagsbefund vorschlag =
      felder.bild ? SchlageVor(*felder.bild, saetze, felder.trennung) : Vorschlagsbefund();
  Meldung meldung = Ergebnismeldung(saetze, felder.trennung);
  meldung.text += felder.zusatz + Titelhinweis(kopfbefund) + vorschlag.hinweis;
  if (vorschlag.vorschlag && auftrag.vorbelegen) {
    const Vorschlag& v = *vorschlag.vorschlag;
    saetze[static_cast<std::size_t>(v.rechtswert_feld - 1)].kennzeichen = Kennzeichen::Rechtswert;
    saetze[static_cast<std::size_t>(v.hochwert_feld - 1)].kennzeichen = Kennzeichen::Hochwert;
    meldung.text += Formatiere("\nRechtswert und Hochwert wurden vorbelegt (Feld %d, Feld %d).",
                               v.rechtswert_feld, v.hochwert_feld);
  }
  return {AnalyseErgebnis::Abgeschlossen, std::move(saetze), felder.trennung,
          kopfbefund.kopfzeile, kopfbefund.zeilen, vorschlag.vorschlag, std::move(meldung),
          felder.bild ? felder.bild->werte() : std::vector<std::vector<double>>{},
          felder.bild ? felder.bild->zeilen_nummern() : std::vector<std::int64_t>{}};
}

void SageErgebnis(const Analysebefund& befund, Reporter& reporter, TraceLog& log) {
  reporter.melde(befund.ergebnismeldung);
  if (befund.ergebnismeldung.symbol != Symbol::Information) return;
  for (const FeldSatz& satz : befund.saetze) {
    if (befund.trennung == Trennung::Spalten)
      log.zeile("Liste amin=%d emax=%d tr=%d  feld=%s format=%s\n", satz.amin, satz.emax, satz.tr,
                satz.feld.c_str(), KennzeichenText(satz.kennzeichen));
    else
      log.zeile("Liste feld=%s format=%s name=%s\n", satz.feld.c_str(),
                KennzeichenText(satz.kennzeichen), satz.name.c_str());
  }
}

}  // namespace zekomat
