#include "lesen/gkleser.h"

#include <cerrno>
#include <cstring>

#include "plattform/dateien.h"

namespace zekomat {
namespace {

// Bytes per read. The fuzz build reads smaller blocks, so that files of a
// few lines already cross the end of a block.
#if defined(ZEKOMAT_LESEBLOCK)
constexpr std::size_t kBlockgroesse = ZEKOMAT_LESEBLOCK;
#else
constexpr std::size_t kBlockgroesse = 1 << 20;
#endif
constexpr std::size_t kKleinsterBlock = 1 << 16;  // bytes per read at least
// The start of the file whose text tells whether CRs end its lines.
constexpr std::size_t kZeilenendenprobe = 1 << 20;

std::size_t Aufgerundet(std::uint64_t n, std::size_t vielfaches) {
  return static_cast<std::size_t>((n + vielfaches - 1) / vielfaches * vielfaches);
}
constexpr char kStrgZ = 0x1A;                   // ends a file read as text
constexpr std::uint32_t kErsatzzeichen = 0xFFFD;  // for what UTF-16 cannot say

// Bytes per read for a file (or part) of `bytes`: one block of about its
// size where it is smaller than a block, as a MiB for a few lines would cost
// more than reading them. Should the file grow meanwhile, the rest comes in
// further blocks.
std::size_t Blockgroesse(std::uint64_t bytes) {
  return bytes > 0 && bytes < kBlockgroesse ? Aufgerundet(bytes, kKleinsterBlock) : kBlockgroesse;
}

// What may follow a Ctrl-Z without being text the reader leaves unread.
bool IstFuellzeichen(std::uint32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == kStrgZ;
}

bool IstHohesSurrogat(std::uint32_t einheit) { return einheit >= 0xD800 && einheit < 0xDC00; }
bool IstTiefesSurrogat(std::uint32_t einheit) { return einheit >= 0xDC00 && einheit < 0xE000; }

// Writes the character `zeichen` (below U+110000) in UTF-8; behind it.
char* SchreibeUtf8(std::uint32_t zeichen, char* ziel) {
  const auto byte = [](std::uint32_t b) {
    return static_cast<char>(static_cast<unsigned char>(b));
  };
  if (zeichen < 0x80) {
    *ziel++ = byte(zeichen);
  } else if (zeichen < 0x800) {
    *ziel++ = byte(0xC0 | zeichen >> 6);
    *ziel++ = byte(0x80 | (zeichen & 0x3F));
  } else if (zeichen < 0x10000) {
    *ziel++ = byte(0xE0 | zeichen >> 12);
    *ziel++ = byte(0x80 | ((zeichen >> 6) & 0x3F));
    *ziel++ = byte(0x80 | (zeichen & 0x3F));
  } else {
    *ziel++ = byte(0xF0 | zeichen >> 18);
    *ziel++ = byte(0x80 | ((zeichen >> 12) & 0x3F));
    *ziel++ = byte(0x80 | ((zeichen >> 6) & 0x3F));
    *ziel++ = byte(0x80 | (zeichen & 0x3F));
  }
  return ziel;
}

}  // namespace

GkLeser::GkLeser() { bemesse_puffer(0); }

// The buffer holds the text of a block, the unread rest of a line before
// it, a CR carried over, and room for reading a whole LF window behind the
// last byte. Only that window is cleared: the bytes before it are read into
// first. Two bytes of UTF-16 give three of UTF-8 at most, and the surrogate
// or odd byte left at the end of a block one character more.
void GkLeser::bemesse_puffer(std::size_t blockgroesse) {
  blockgroesse_ = blockgroesse;
  const bool utf16 = kodierung_ != Kodierung::Bytes;
  const std::size_t text = utf16 ? blockgroesse_ / 2 * 3 + 8 : blockgroesse_;
  const std::size_t groesse = text + kMaxZeilenlaenge + 1 + detail::kFenster;
  if (groesse != puffergroesse_) {
    puffer_.reset(new char[groesse]);
    puffergroesse_ = groesse;
  }
  daten_ = puffer_.get();
  std::memset(puffer_.get(), 0, detail::kFenster);
  roh_.reset(utf16 ? new char[blockgroesse_] : nullptr);
}

void GkLeser::erkenne_kodierung() {
  kodierung_ = Kodierung::Bytes;
  unsigned char bom[2];
  if (!Suche(datei_, 0) || std::fread(bom, 1, 2, datei_) != 2) return;
  if (bom[0] == 0xFF && bom[1] == 0xFE) kodierung_ = Kodierung::Utf16Le;
  if (bom[0] == 0xFE && bom[1] == 0xFF) kodierung_ = Kodierung::Utf16Be;
}

std::uint32_t GkLeser::einheit(const char* p) const {
  const auto byte = [p](int i) { return std::uint32_t{static_cast<unsigned char>(p[i])}; };
  switch (kodierung_) {
    case Kodierung::Utf16Le: return byte(0) | byte(1) << 8;
    case Kodierung::Utf16Be: return byte(0) << 8 | byte(1);
    case Kodierung::Bytes: break;
  }
  return byte(0);
}

bool GkLeser::oeffne_datei(const std::string& pfad) {
  schliesse();
  fehlernummer_ = 0;
  if (pfad.empty()) {
    fehlernummer_ = kKeinDateiname;
    return false;
  }
  // A folder, a pipe or a socket is no file that can be read again from its
  // start (opening a pipe would even wait for a writer).
  switch (EintragsartVon(pfad)) {
    case Eintragsart::Ordner: fehlernummer_ = EISDIR; return false;
    case Eintragsart::PipeOderSocket: fehlernummer_ = kKeineRegulaereDatei; return false;
    case Eintragsart::Anderes: break;
  }
  errno = 0;
  datei_ = OeffneDatei(pfad, "rb");
  if (datei_ == nullptr) {
    fehlernummer_ = errno;
    return false;
  }
  groesse_ = Groesse(datei_);
  std::setvbuf(datei_, nullptr, _IONBF, 0);  // reads go straight into puffer_
  return true;
}

bool GkLeser::oeffne(const std::string& pfad) {
  if (!oeffne_datei(pfad)) return false;
  erkenne_kodierung();
  bemesse_puffer(Blockgroesse(groesse_));
  cr_zeilenenden_ = hat_nur_cr_zeilenenden();
  zurueckspulen();
  return true;
}

bool GkLeser::oeffne_teil(const std::string& pfad, const GkLeser& ganzes, std::uint64_t von,
                          std::uint64_t bis) {
  if (!oeffne_datei(pfad)) return false;
  const std::uint64_t ende = std::min(bis, groesse_);
  kodierung_ = ganzes.kodierung_;
  bemesse_puffer(Blockgroesse(ende > von ? ende - von : 1));
  cr_zeilenenden_ = ganzes.cr_zeilenenden_;
  begrenze(von, bis);
  return true;
}

// Only the text of the first MiB of the file counts, up to a Ctrl-Z; it is
// read a block at a time, and UTF-16 a code unit at a time.
bool GkLeser::hat_nur_cr_zeilenenden() {
  if (!Suche(datei_, 0)) return false;
  char* const p = puffer_.get();
  bool cr = false;
  for (std::size_t gelesen = 0; gelesen < kZeilenendenprobe;) {
    std::size_t n = std::fread(p, 1, std::min(blockgroesse_, kZeilenendenprobe - gelesen), datei_);
    if (n == 0) break;
    gelesen += n;
    if (kodierung_ != Kodierung::Bytes) {
      for (std::size_t i = 0; i + 2 <= n; i += 2) {
        const std::uint32_t z = einheit(p + i);
        if (z == kStrgZ) return cr;
        if (z == '\n') return false;
        cr = cr || z == '\r';
      }
      continue;
    }
    const void* z = std::memchr(p, kStrgZ, n);
    if (z != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    if (std::memchr(p, '\n', n) != nullptr) return false;
    cr = cr || std::memchr(p, '\r', n) != nullptr;
    if (z != nullptr) break;
  }
  return cr;
}

void GkLeser::schliesse() {
  if (datei_ != nullptr) std::fclose(datei_);
  datei_ = nullptr;
}

void GkLeser::begrenze(std::uint64_t von, std::uint64_t bis) {
  bereich_von_ = von;
  bereich_bis_ = bis;
  zurueckspulen();
}

// UTF-16 code units begin at even offsets.
std::uint64_t GkLeser::zeilenanfang_ab(std::uint64_t ab) {
  const std::size_t breite = einheitsbreite();
  ab += ab % breite;
  if (datei_ == nullptr || ab == 0 || ab >= groesse_) return ab == 0 ? 0 : groesse_;
  std::clearerr(datei_);
  if (!Suche(datei_, ab)) return groesse_;
  char stueck[4096];
  bool nach_cr = false;  // the last code unit looked at was a CR line end
  for (std::uint64_t pos = ab;;) {
    const std::size_t n = std::fread(stueck, 1, sizeof stueck, datei_);
    if (n < breite) return nach_cr ? pos : groesse_;
    if (!cr_zeilenenden_ && breite == 1) {  // only an LF ends a line
      if (const void* lf = std::memchr(stueck, '\n', n))
        return pos + static_cast<std::size_t>(static_cast<const char*>(lf) - stueck) + 1;
      pos += n;
      continue;
    }
    for (std::size_t i = 0; i + breite <= n; i += breite) {
      // CR LF is one line end; in a file of CR line ends the next line
      // starts behind the CR, or behind an LF that follows it.
      const std::uint32_t z = einheit(stueck + i);
      if (nach_cr) return pos + i + (z == '\n' ? breite : 0);
      if (z == '\n') return pos + i + breite;
      nach_cr = cr_zeilenenden_ && z == '\r';
    }
    pos += n;
  }
}

void GkLeser::zurueckspulen() {
  if (datei_ != nullptr) {
    std::clearerr(datei_);
    Suche(datei_, bereich_von_);
  }
  pos_ = ende_ = 0;
  lf_fenster_ = kKeinFenster;
  zeile_ = {};
  gelesen_ = 0;
  zeilen_ = lange_zeilen_ = erste_lange_zeile_ = 0;
  letzte_mit_lf_ = true;
  cr_offen_ = dateiende_ = lesefehler_ = abgebrochen_ = strg_z_ = false;
  hohes_surrogat_ = 0;
}

// Text-mode translation of puffer_[von, bis) in place: a CR directly before
// an LF is dropped; a lone CR stays, or becomes the LF of a file with CR
// line ends. A CR at the very end of a block waits for the next block to
// tell whether an LF follows it. Returns the end of the translated bytes.
std::size_t GkLeser::uebersetze(std::size_t von, std::size_t bis, bool letzter_block) {
  char* const p = puffer_.get();
  std::size_t lesen = von;
  std::size_t schreiben = von;
  while (lesen < bis) {
    const void* cr = std::memchr(p + lesen, '\r', bis - lesen);
    const std::size_t stueck_ende =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) : bis;
    if (schreiben != lesen) std::memmove(p + schreiben, p + lesen, stueck_ende - lesen);
    schreiben += stueck_ende - lesen;
    lesen = stueck_ende;
    if (lesen == bis) break;
    // p[lesen] is a CR.
    if (lesen + 1 == bis && !letzter_block) {
      cr_offen_ = true;
      break;
    }
    if (lesen + 1 < bis && p[lesen + 1] == '\n') {
      ++lesen;  // CR LF reads as LF
      continue;
    }
    p[schreiben++] = cr_zeilenenden_ ? '\n' : '\r';
    ++lesen;
  }
  return schreiben;
}

// Moves the unread rest to the front and reads the next block behind it.
// False when nothing more can come.
bool GkLeser::fuelle() {
  if (dateiende_ || datei_ == nullptr) return false;
  sammle_bis_hier();  // the bytes before pos_ are about to be overwritten
  char* const p = puffer_.get();
  const std::size_t rest = ende_ - pos_;
  if (rest != 0 && pos_ != 0) std::memmove(p, p + pos_, rest);
  pos_ = 0;
  sammel_anfang_ = 0;
  ende_ = rest;
  zeile_ = {};

  std::size_t neu_ab = rest;
  if (cr_offen_) {
    p[neu_ab++] = '\r';
    cr_offen_ = false;
  }
  const std::uint64_t bereich_rest = bereich_bis_ - bereich_von_ - gelesen_;
  const std::size_t wunsch =
      bereich_rest < blockgroesse_ ? static_cast<std::size_t>(bereich_rest) : blockgroesse_;
  const std::uint64_t stelle = bereich_von_ + gelesen_;  // of the first byte read
  char* const text = p + neu_ab;
  errno = 0;
  const bool utf16 = kodierung_ != Kodierung::Bytes;
  const std::size_t roh = std::fread(utf16 ? roh_.get() : text, 1, wunsch, datei_);
  const int lesefehlernummer = errno;
  gelesen_ += roh;
  if (roh < wunsch || wunsch < blockgroesse_) {
    if (std::ferror(datei_)) {
      lesefehler_ = true;
      fehlernummer_ = lesefehlernummer != 0 ? lesefehlernummer : EIO;
    }
    dateiende_ = true;
  }
  const std::size_t gelesen =
      utf16 ? dekodiere(text, roh, stelle) : text_der_bytes(text, roh, stelle);
  // Most blocks hold no CR at all: one scan tells.
  if (std::memchr(p + rest, '\r', neu_ab + gelesen - rest) != nullptr)
    ende_ = uebersetze(rest, neu_ab + gelesen, dateiende_);
  else
    ende_ = neu_ab + gelesen;
  std::memset(p + ende_, 0, detail::kFenster);  // the LF window behind the last byte
  lf_fenster_ = kKeinFenster;
  return ende_ > rest || !dateiende_;
}

std::size_t GkLeser::text_der_bytes(char* text, std::size_t n, std::uint64_t stelle) {
  std::uint64_t verschoben = 0;  // bytes removed before the first one kept
  // A UTF-8 byte order mark at the start of the file is no part of the first
  // line's columns.
  if (stelle == 0 && n >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    std::memmove(text, text + 3, n - 3);
    n -= 3;
    verschoben = 3;
  }
  if (const void* z = std::memchr(text, kStrgZ, n)) {
    const std::size_t vor_strg_z = static_cast<std::size_t>(static_cast<const char*>(z) - text);
    strg_z_stelle_ = stelle + verschoben + vor_strg_z;
    dateiende_ = strg_z_ = true;
    return vor_strg_z;
  }
  return n;
}

// The byte order mark at the start of the file is no character of the text.
// A high surrogate at the end of a block waits for the next one; at the end
// of the file it is lone. The loop keeps what it needs of the members in
// locals: the bytes it writes could be members, as far as the compiler
// knows, which it would then read again for every code unit.
std::size_t GkLeser::dekodiere(char* text, std::size_t n, std::uint64_t stelle) {
  const char* const roh = roh_.get();
  const int oben = kodierung_ == Kodierung::Utf16Be ? 0 : 1;  // where a unit's high byte stands
  std::uint32_t hoch = hohes_surrogat_;  // a high surrogate waiting for its low one, or 0
  char* ziel = text;
  std::size_t i = stelle == 0 ? std::min<std::size_t>(2, n) : 0;
  for (; i + 2 <= n; i += 2) {
    const auto byte = [&](int k) { return std::uint32_t{static_cast<unsigned char>(roh[i + k])}; };
    const std::uint32_t z = byte(oben) << 8 | byte(1 - oben);
    if (z < 0x80 && z != static_cast<std::uint32_t>(kStrgZ) && hoch == 0) {  // most of them
      *ziel++ = static_cast<char>(z);
      continue;
    }
    if (hoch != 0) {
      const bool paar = IstTiefesSurrogat(z);
      ziel = SchreibeUtf8(paar ? 0x10000 + ((hoch - 0xD800) << 10) + (z - 0xDC00) : kErsatzzeichen,
                          ziel);
      hoch = 0;
      if (paar) continue;
    }
    if (z == static_cast<std::uint32_t>(kStrgZ)) {
      strg_z_stelle_ = stelle + i;
      dateiende_ = strg_z_ = true;
      break;
    }
    if (IstHohesSurrogat(z))
      hoch = z;
    else
      ziel = SchreibeUtf8(IstTiefesSurrogat(z) ? kErsatzzeichen : z, ziel);
  }
  if (dateiende_ && !strg_z_) {
    if (hoch != 0) ziel = SchreibeUtf8(kErsatzzeichen, ziel);
    if (i < n) ziel = SchreibeUtf8(kErsatzzeichen, ziel);  // an odd last byte
    hoch = 0;
  }
  hohes_surrogat_ = hoch;
  return static_cast<std::size_t>(ziel - text);
}

bool GkLeser::lange_zeile(std::string_view& zeile) {
  sammle_bis_hier();
  std::memcpy(lange_zeile_.data(), daten_ + pos_, kMaxZeilenlaenge);
  lange_zeile_[kMaxZeilenlaenge] = '\n';
  const std::string_view kopf(lange_zeile_.data(), kMaxZeilenlaenge);
  pos_ += kMaxZeilenlaenge;
  // The rest up to the line's LF is passed over; whether it holds more than
  // blanks tells whether a line with a blank start holds something. Its
  // first characters are kept for the run.
  Schnitt schnitt;
  bool rest_leer = true;
  bool mit_lf = false;
  for (;;) {
    const std::size_t lf = naechstes_lf(pos_, ende_);
    for (std::size_t i = pos_; i < lf && schnitt.anzahl < schnitt.zeichen.size(); ++i)
      schnitt.zeichen[schnitt.anzahl++] = daten_[i];
    rest_leer = rest_leer && IstLeerzeile({daten_ + pos_, lf - pos_});
    if (lf < ende_) {
      pos_ = lf + 1;
      mit_lf = true;
      break;
    }
    pos_ = sammel_anfang_ = ende_;  // nothing of the rest is collected
    if (!fuelle()) break;
    if (weiter_ && !weiter_()) {
      abgebrochen_ = dateiende_ = true;
      pos_ = ende_;
      break;
    }
  }
  zeile = zeile_ = {lange_zeile_.data(), kMaxZeilenlaenge + 1};
  sammel_anfang_ = pos_;
  if (sammler_ != nullptr) sammler_->insert(sammler_->end(), zeile.begin(), zeile.end());
  ++zeilen_;
  letzte_mit_lf_ = mit_lf;
  schnitt.zeile = zeilen_;
  schnitt.lang = ZaehltAlsLangeZeile(kopf, rest_leer, trennung_);
  if (schnitte_ != nullptr) schnitte_->push_back(schnitt);
  if (schnitt.lang && lange_zeilen_++ == 0) erste_lange_zeile_ = zeilen_;
  return true;
}

// The unread bytes hold no LF at the top of the loop: those before the
// last LF were taken. A rest of more than 499 characters is a line that
// runs on beyond the block; the block's last line is its own, and the
// long one comes first in the next call, cut by lange_zeile.
bool GkLeser::lies_block(std::vector<char>& ziel, std::vector<Schnitt>& schnitte) {
  const std::size_t vorher = ziel.size();
  // Room for a block and a line: blocks that come back for the next fill
  // keep it, never doubling.
  ziel.reserve(vorher + blockgroesse_ + kMaxZeilenlaenge + 1);
  sammler_ = &ziel;
  schnitte_ = &schnitte;
  sammel_anfang_ = pos_;
  for (bool genommen = false; !genommen;) {
    if (ende_ - pos_ > kMaxZeilenlaenge) {
      std::string_view zeile;
      lange_zeile(zeile);
      schnitte.back().zeile = 1;
      bis_letztes_lf();
      break;
    }
    if (!fuelle()) {
      if (pos_ == ende_) break;
      pos_ = ende_;  // the last line, without LF
      letzte_mit_lf_ = false;
      break;
    }
    genommen = bis_letztes_lf();
  }
  sammle_bis_hier();
  sammler_ = nullptr;
  schnitte_ = nullptr;
  return ziel.size() > vorher;
}

bool GkLeser::bis_letztes_lf() {
  for (std::size_t i = ende_; i > pos_; --i) {
    if (daten_[i - 1] != '\n') continue;
    pos_ = i;
    letzte_mit_lf_ = true;
    return true;
  }
  return false;
}

void GkLeser::sammle_bis_hier() {
  if (sammler_ == nullptr) return;
  sammler_->insert(sammler_->end(), daten_ + sammel_anfang_, daten_ + pos_);
  sammel_anfang_ = pos_;
}

// Up to the end of the file, or a block far on a device that has no size;
// of UTF-16 its code units, an odd last byte being text (U+FFFD).
bool GkLeser::text_hinter_strg_z() {
  if (!strg_z_ || datei_ == nullptr) return false;
  const std::size_t breite = einheitsbreite();
  const std::uint64_t ab = strg_z_stelle_ + breite;
  std::clearerr(datei_);
  if (!Suche(datei_, ab)) return false;
  const std::uint64_t bis = std::max(groesse_, ab + kBlockgroesse);
  char stueck[4096];
  for (std::uint64_t pos = ab; pos < bis;) {
    const std::size_t n = std::fread(stueck, 1, sizeof stueck, datei_);
    if (n == 0) break;
    if (n % breite != 0) return true;
    for (std::size_t i = 0; i < n; i += breite)
      if (!IstFuellzeichen(einheit(stueck + i))) return true;
    pos += n;
  }
  return false;
}

}  // namespace zekomat
