// Conversion run: every data line of the GK file gives one BL line,
// longitude then latitude in decimal degrees.
#include <filesystem>
#include <string>

#include "file/engine.h"
#include "file/formatiere.h"
#include "file/fortschritt.h"
#include "file/gkleser.h"

namespace zekomat {
namespace {

constexpr std::size_t kAusgabepuffer = 1 << 20;

bool IstLeerraum(char c) {  // isspace of the "C" locale
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The records that carry the Rechtswert ("X") and the Hochwert ("Y"); when
// several carry the same label, the last one in field order counts.
struct Zuweisung {
  const FeldSatz* rechtswert = nullptr;
  const FeldSatz* hochwert = nullptr;
};

Zuweisung FindeZuweisung(const FeldTabelle& tabelle) {
  Zuweisung z;
  for (const FeldSatz& satz : tabelle.feld_liste()) {
    if (satz.format == "X") z.rechtswert = &satz;
    if (satz.format == "Y") z.hochwert = &satz;
  }
  return z;
}

// A field's text in the line (the bytes before its NUL), columns amin..emax,
// with every white-space character removed. `text` has room for a whole line.
std::size_t SchneideFeld(std::string_view zeile, const FeldSatz& satz, char* text) {
  std::size_t n = 0;
  const std::size_t ende = std::min(zeile.size(), static_cast<std::size_t>(satz.emax) + 1);
  for (std::size_t c = static_cast<std::size_t>(satz.amin); c < ende; ++c)
    if (!IstLeerraum(zeile[c])) text[n++] = zeile[c];
  text[n] = '\0';
  return n;
}

// The BL stream: a file opened here, or a stream the caller keeps.
class BlDatei {
 public:
  bool oeffne(const LaufZiel& ziel) {
    if (ziel.bl_strom != nullptr) {
      strom_ = ziel.bl_strom;
      eigen_ = false;
      return true;
    }
    strom_ = std::fopen(ziel.bl_pfad.c_str(), "w");
    if (strom_ != nullptr) std::setvbuf(strom_, nullptr, _IOFBF, kAusgabepuffer);
    return strom_ != nullptr;
  }
  bool schreibe(const char* text, std::size_t laenge) {
    return std::fwrite(text, 1, laenge, strom_) == laenge;
  }
  // False if anything written was lost.
  bool schliesse() {
    bool ok = std::fflush(strom_) == 0 && !std::ferror(strom_);
    if (eigen_) ok = std::fclose(strom_) == 0 && ok;
    strom_ = nullptr;
    return ok;
  }

 private:
  std::FILE* strom_ = nullptr;
  bool eigen_ = true;
};

}  // namespace

bool IstDieselbeDatei(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code fehler;
  return std::filesystem::equivalent(a, b, fehler) && !fehler;
}

LaufErgebnis Engine::starte(const std::string& gk_pfad,
                            const std::function<LaufZiel()>& datenaustausch) {
  LaufErgebnis ergebnis;
  const Zuweisung zuweisung = FindeZuweisung(tabelle_);
  if (zuweisung.rechtswert == nullptr || zuweisung.hochwert == nullptr) {
    reporter_.melde({"Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem "
                     "Feld zuweisen!",
                     "Zuweisung fehlt", Symbol::Fehler});
    ergebnis.status = LaufStatus::ZuweisungFehlt;
    return ergebnis;
  }

  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  GkLeser leser(&zeilenpuffer_);
  if (!leser.oeffne(gk_pfad)) {
    reporter_.melde(NichtEroeffnet());
    ergebnis.status = LaufStatus::GkNichtGeoeffnet;
    return ergebnis;
  }

  const LaufZiel ziel = datenaustausch();
  log_.zeile("m_sBL=%s\n", ziel.bl_pfad.c_str());
  if (ziel.bl_strom == nullptr && IstDieselbeDatei(gk_pfad, ziel.bl_pfad)) {
    reporter_.melde({"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch",
                     Symbol::Fehler});
    ergebnis.status = LaufStatus::BlIstGk;
    return ergebnis;
  }
  BlDatei bl;
  if (!bl.oeffne(ziel)) {
    reporter_.melde(NichtEroeffnet());
    ergebnis.status = LaufStatus::BlNichtGeoeffnet;
    return ergebnis;
  }

  char xwert[kZeilenpufferGroesse];
  char ywert[kZeilenpufferGroesse];
  Gradtext breite;
  Gradtext laenge;
  char blzeile[2 * sizeof breite.zeichen + 2];
  bool schreibfehler = false;
  bool abgebrochen = false;
  Fortschrittszaehler fortschritt(reporter_, leser, 0);
  std::int64_t zeilenzaehler = 0;
  std::string_view stueck;
  for (; !schreibfehler && leser.naechste_zeile(stueck); ++zeilenzaehler) {
    if (!fortschritt.zeile()) {
      abgebrochen = true;
      break;
    }
    const std::string_view zeile = leser.c_zeile();
    if (IstKommentar(zeile)) continue;

    SchneideFeld(zeile, *zuweisung.rechtswert, xwert);
    SchneideFeld(zeile, *zuweisung.hochwert, ywert);
    log_.zeile("GK-Zeile=%lld xwert=%s ywert=%s\n",
               static_cast<long long>(zeilenzaehler), xwert, ywert);
    if (!Umrechnung(xwert, ywert, ziel.ellipsoid, breite, laenge)) {
      if (ergebnis.ungueltige_zeilen++ == 0) ergebnis.erste_ungueltige = zeilenzaehler + 1;
    }
    log_.zeile("BL-Zeile=%lld xwert=%.*s ywert=%.*s\n",
               static_cast<long long>(zeilenzaehler), static_cast<int>(breite.laenge),
               breite.zeichen, static_cast<int>(laenge.laenge), laenge.zeichen);

    std::size_t n = 0;
    for (const std::string_view teil : {laenge.sicht(), std::string_view(" "),
                                        breite.sicht(), std::string_view("\n")}) {
      teil.copy(blzeile + n, teil.size());
      n += teil.size();
    }
    schreibfehler = !bl.schreibe(blzeile, n);
    ++ergebnis.datenzeilen;
  }

  const bool lesefehler = leser.lesefehler();
  leser.schliesse();
  schreibfehler = !bl.schliesse() || schreibfehler;
  log_.flush();

  if (abgebrochen) {
    reporter_.melde({Formatiere("Die Umrechnung wurde nach Zeile %lld abgebrochen.\n"
                                "Die BL-Datei ist unvollständig.",
                                static_cast<long long>(zeilenzaehler)),
                     "Abbruch", Symbol::Warnung});
    ergebnis.status = LaufStatus::Abgebrochen;
  } else if (lesefehler) {
    reporter_.melde({"Die GK-Datei konnte nicht vollständig gelesen werden!",
                     "Lesefehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Lesefehler;
  } else if (schreibfehler) {
    reporter_.melde({"Die BL-Datei konnte nicht vollständig geschrieben werden!",
                     "Schreibfehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Schreibfehler;
  } else if (ergebnis.ungueltige_zeilen > 0) {
    reporter_.melde({Formatiere("Zeilen ohne gültige Koordinaten: %lld (erste: "
                                "Zeile %lld).\nSie sind in der BL-Datei mit * "
                                "markiert.",
                                static_cast<long long>(ergebnis.ungueltige_zeilen),
                                static_cast<long long>(ergebnis.erste_ungueltige)),
                     "Umrechnung", Symbol::Warnung});
  }
  return ergebnis;
}

}  // namespace zekomat
