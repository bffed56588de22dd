/*
 * Builds names for temporary output that carry the computer and process that made them, and
 * deletes leftovers by reading those names back. Urheber takes apart what TemporaererPlatz puts
 * together, so a change to the form of the name must be made in both. The computer part comes from
 * Rechner on both sides, and an entry whose name does not parse is left alone.
 */
#include "ausgabe/temporaer.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "plattform/dateien.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVorsilbe = ".zekomat-";

// The computer's name as a name holds it: its letters and digits.
std::string Rechner() {
  // Dropping all other characters, "-" included, keeps the hyphen free as separator: "PC-7"
  // becomes "PC7".
  std::string rechner;
  for (const char c : Rechnername())
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) rechner += c;
  return rechner.empty() ? "rechner" : rechner;
}

bool NurZiffern(std::string_view text) {
  // Any number of 19 digits is below 2^64, so stoull in Urheber cannot throw.
  if (text.empty() || text.size() > 19) return false;  // within 64 bits
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The process that made a temporary file or folder of that name on this
// computer, `rechner`; none where the name is not of that form.
std::optional<std::uint64_t> Urheber(std::string_view name, const std::string& rechner) {
  if (name.substr(0, kVorsilbe.size()) != kVorsilbe) return std::nullopt;
  name.remove_prefix(kVorsilbe.size());
  if (name.size() > 3 && name.substr(name.size() - 3) == ".bl") name.remove_suffix(3);
  // The "-" must follow at once, so "PC7" does not match a name made on "PC71".
  if (name.substr(0, rechner.size()) != rechner || name.size() <= rechner.size() ||
      name[rechner.size()] != '-')
    return std::nullopt;
  name.remove_prefix(rechner.size() + 1);
  const std::size_t strich = name.find('-');
  if (strich == std::string_view::npos || !NurZiffern(name.substr(0, strich)) ||
      !NurZiffern(name.substr(strich + 1)))
    return std::nullopt;
  return std::stoull(std::string(name.substr(0, strich)));
}

}  // namespace

fs::path TemporaererPlatz(const fs::path& ordner, unsigned long long nummer,
                          const std::string& endung) {
  return ordner / (std::string(kVorsilbe) + Rechner() + "-" + std::to_string(ProzessNummer()) +
                   "-" + std::to_string(nummer) + endung);
}

void RaeumeVerwaisteAuf(const fs::path& ordner) {
  const std::string rechner = Rechner();
  std::error_code fehler;
  for (fs::directory_iterator eintrag(ordner.empty() ? fs::path(".") : ordner, fehler), ende;
       !fehler && eintrag != ende; eintrag.increment(fehler)) {
    const std::optional<std::uint64_t> urheber =
        Urheber(eintrag->path().filename().u8string(), rechner);
    if (!urheber || *urheber == ProzessNummer() || ProzessLaeuft(*urheber)) continue;
    // Kept apart from fehler, which ends the loop: a failed removal must not stop the scan.
    std::error_code entfernt;
    fs::remove_all(eintrag->path(), entfernt);
  }
}

}  // namespace zekomat
