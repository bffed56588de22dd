/*
 * Turns blocks of GK text into BL text on several threads and hands the results back in file
 * order. The blocks sit in a ring, indexed by running counters modulo its size: kopf_ marks where
 * the next filled block enters, vergeben_ the next one to convert, schwanz_ the oldest result. The
 * caller fills zu_fuellen(), passes it on with gib_ab() and later takes aeltestes_ergebnis(),
 * converting blocks itself while it waits. The mutex covers handing out and marking blocks, not
 * their conversion.
 */
#include "file/stapel.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "table/zeile.h"

namespace zekomat {
namespace {

// Two threads already reach this cap (4 * 2 = 8), so further threads share the same eight slots.
constexpr unsigned kHoechstensStapel = 8;  // blocks in flight, about 2 MiB each

void HaengeAn(std::string& ziel, std::int64_t zahl) {
  // Room for the longest value, 19 digits and a sign; to_chars adds no terminating NUL, hence the
  // append up to ptr.
  char text[24];
  const auto ergebnis = std::to_chars(text, text + sizeof text, zahl);
  ziel.append(text, ergebnis.ptr);
}

// "GK-Zeile=%d xwert=%s ywert=%s\n" and its BL-Zeile twin.
void TraceZeile(std::string& ziel, const char* art, std::int64_t zeile,
                std::string_view xwert, std::string_view ywert) {
  ziel += art;
  HaengeAn(ziel, zeile);
  ziel += " xwert=";
  ziel += xwert;
  ziel += " ywert=";
  ziel += ywert;
  ziel += '\n';
}

// Counts a point in `anzahl` and keeps the line number of the first.
void Zaehle(std::int64_t& anzahl, std::int64_t& erste, std::int64_t zeile) {
  // `zeile` counts from 0, the stored number from 1: index 41 is kept as 42.
  if (anzahl++ == 0) erste = zeile + 1;
}

}  // namespace

void WandleUm(Stapel& stapel, const Umrechnungsauftrag& auftrag) {
  stapel.bl.clear();
  stapel.trace.clear();
  stapel.datenzeilen = stapel.ungueltige = stapel.erste_ungueltige = 0;
  stapel.ausserhalb = stapel.erste_ausserhalb = 0;
  // Decided once per block, so a flag set midway cannot leave a GK-Zeile without its BL-Zeile.
  // Relaxed order is enough: a late look only produces trace text that the run drops.
  const bool mit_trace = auftrag.mit_trace && !(auftrag.protokoll_voll != nullptr &&
                                                 auftrag.protokoll_voll->load(std::memory_order_relaxed));

  // Data lines are converted kGruppe at a time and written in their order.
  char xwert[kGruppe][kMaxZeilenlaenge + 1];
  char ywert[kGruppe][kMaxZeilenlaenge + 1];
  std::string_view x[kGruppe];
  std::string_view y[kGruppe];
  std::int64_t zeilen[kGruppe];
  Gradtext breite[kGruppe];
  Gradtext laenge[kGruppe];
  bool gueltig[kGruppe];
  bool im_netz[kGruppe];
  std::size_t n = 0;
  const auto wandle_gruppe_um = [&] {
    Umrechnungen(x, y, n, auftrag.ellipsoid, breite, laenge, gueltig, im_netz);
    for (std::size_t i = 0; i < n; ++i) {
      if (mit_trace) TraceZeile(stapel.trace, "GK-Zeile=", zeilen[i], x[i], y[i]);
      if (!gueltig[i]) Zaehle(stapel.ungueltige, stapel.erste_ungueltige, zeilen[i]);
      // Only valid points count as outside, so no line is in both counts.
      if (gueltig[i] && !im_netz[i]) Zaehle(stapel.ausserhalb, stapel.erste_ausserhalb, zeilen[i]);
      if (mit_trace)
        TraceZeile(stapel.trace, "BL-Zeile=", zeilen[i], breite[i].sicht(), laenge[i].sicht());
      stapel.bl += laenge[i].sicht();
      stapel.bl += ' ';
      stapel.bl += breite[i].sicht();
      stapel.bl += '\n';
    }
    stapel.datenzeilen += static_cast<std::int64_t>(n);
    n = 0;
  };

  const FeldTabelle& tabelle = *auftrag.tabelle;
  Feldschneider schneider(tabelle.trennung(), tabelle.feld_liste());
  const char* const anfang = stapel.gk.data();
  const std::size_t groesse = stapel.gk.size();
  const bool mit_nul = std::memchr(anfang, '\0', groesse) != nullptr;
  std::int64_t zeile = stapel.erste_zeile;
  for (std::size_t pos = 0; pos < groesse; ++zeile) {
    const void* lf = std::memchr(anfang + pos, '\n', groesse - pos);
    // One past the LF, or the block's end for a last line without one: "a\nb" gives 2, then 3.
    const std::size_t ende = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - anfang) + 1 : groesse;
    std::string_view c_zeile(anfang + pos, ende - pos);
    pos = ende;
    if (mit_nul) c_zeile = c_zeile.substr(0, std::min(c_zeile.find('\0'), c_zeile.size()));
    // Skipped lines still advance `zeile`, which keeps the numbers those of the file.
    if (!IstDatenzeile(c_zeile, tabelle.trennung()) || zeile + 1 == tabelle.kopfzeile()) continue;

    schneider.nimm(c_zeile);
    x[n] = schneider.text(auftrag.rechtswert, xwert[n]);
    y[n] = schneider.text(auftrag.hochwert, ywert[n]);
    zeilen[n] = zeile;
    if (++n == kGruppe) wandle_gruppe_um();
  }
  // The last group is usually not full.
  if (n > 0) wandle_gruppe_um();
}

// The caller's thread converts too while it waits, so n threads are the
// caller and n - 1 workers; four blocks per thread keep them all busy.
Stapelband::Stapelband(unsigned threads, const Umrechnungsauftrag& auftrag)
    : auftrag_(auftrag),
      stapel_(threads > 1 ? std::min(4 * threads, kHoechstensStapel) : 1),
      fertig_(stapel_.size(), 0) {
  for (unsigned i = 1; i < threads; ++i) {
    try {
      arbeiter_.emplace_back(&Stapelband::arbeite, this);
    } catch (const std::system_error&) {
      break;  // the others convert all the same
    }
  }
}

Stapelband::~Stapelband() {
  {
    // Set under the mutex, so that a worker about to wait cannot miss it.
    std::lock_guard<std::mutex> sperre(mutex_);
    aufhoeren_ = true;
  }
  arbeit_da_.notify_all();
  for (std::thread& t : arbeiter_) t.join();
}

void Stapelband::gib_ab() {
  if (arbeiter_.empty()) {
    WandleUm(zu_fuellen(), auftrag_);
    ++kopf_;
    return;
  }
  {
    std::lock_guard<std::mutex> sperre(mutex_);
    // Cleared before kopf_ moves on; a mark left from the slot's previous round would pass the
    // block off as converted.
    fertig_[kopf_ % stapel_.size()] = 0;
    ++kopf_;
  }
  arbeit_da_.notify_one();
}

Stapel& Stapelband::aeltestes_ergebnis() {
  const std::size_t platz = schwanz_ % stapel_.size();
  if (!arbeiter_.empty()) {
    std::unique_lock<std::mutex> sperre(mutex_);
    while (fertig_[platz] == 0) {
      // Waits only when every block is handed out; the oldest is then with a worker, whose notify
      // ends the wait.
      if (vergeben_ < kopf_)
        wandle_naechsten_um(sperre);
      else
        ergebnis_da_.wait(sperre);
    }
  }
  return stapel_[platz];
}

void Stapelband::wandle_naechsten_um(std::unique_lock<std::mutex>& sperre) {
  // Taken with the mutex held, so each block goes to one thread: 9 of 8 slots gives slot 1. The
  // mutex is held again on return.
  const std::size_t platz = vergeben_++ % stapel_.size();
  sperre.unlock();
  WandleUm(stapel_[platz], auftrag_);
  sperre.lock();
  fertig_[platz] = 1;
  ergebnis_da_.notify_all();
}

void Stapelband::arbeite() {
  std::unique_lock<std::mutex> sperre(mutex_);
  for (;;) {
    arbeit_da_.wait(sperre, [&] { return aufhoeren_ || vergeben_ < kopf_; });
    // Checked before taking work, so blocks still queued at destruction stay unconverted.
    if (aufhoeren_) return;
    wandle_naechsten_um(sperre);
  }
}

}  // namespace zekomat
