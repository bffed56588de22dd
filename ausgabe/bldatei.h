// The BL file of a run. It is written to a temporary file beside it and
// takes its place only when the run has completed, so that a run that fails
// or is cancelled leaves an existing BL file as it was. A link is followed
// to the file it points to, and that file keeps its permissions. Where the
// BL path names no regular file (a device such as /dev/null, a pipe), and
// for a stream of the caller's, the lines go there directly.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plattform/konsole.h"

namespace zekomat {

// The file a path names, through any chain of links.
std::filesystem::path FolgeVerweisen(std::filesystem::path pfad);
// Gives a new file that is to take the place of `alt` the permissions of
// `alt`, and its owner and group where the process may give them; where it
// may not, the new file stays the writer's, as a copy would.
void GibRechteWeiter(const std::filesystem::path& alt, const std::filesystem::path& neu);

class BlDatei {
 public:
  BlDatei() = default;
  BlDatei(const BlDatei&) = delete;
  BlDatei& operator=(const BlDatei&) = delete;
  ~BlDatei() { schliesse(false); }

  // Refuses a file the user may not write; writes in place where no new
  // file can be made beside the BL file; writes to the descriptor itself for
  // /dev/stdout, /dev/stderr and /dev/fd/N.
  bool oeffne(const std::string& pfad);
  // A stream the caller keeps open, written directly.
  void nimm(std::FILE* strom);

  bool schreibe(const char* text, std::size_t laenge) {
    errno = 0;
    // Lines on a console of Windows reach it as UTF-16 (plattform/).
    if (SchreibeText(strom_, std::string_view(text, laenge))) return true;
    merke_fehler(errno);
    return false;
  }
  // Ends the writing: with `uebernehmen`, the new lines take the BL file's
  // place; without, a temporary file is removed. False if written lines were
  // lost.
  bool schliesse(bool uebernehmen);
  // Whether the lines go straight to their target, so that a run that stops
  // leaves them there in part.
  bool direkt() const { return direkt_; }
  // The stream the lines go to while the file is open, for a writer that
  // fills it itself; schliesse notices what it failed to take.
  std::FILE* strom() const { return strom_; }
  // Why the file could not be opened or written: an errno value, or
  // kKeinDateiname.
  int fehlernummer() const { return fehlernummer_; }

 private:
  void oeffne_temporaer(const std::filesystem::file_status& status);
  // After an open: the stream buffered, or the reason why there is none.
  bool beginne();
  void merke_fehler(int fehlernummer) {
    if (fehlernummer_ == 0) fehlernummer_ = fehlernummer != 0 ? fehlernummer : EIO;
  }

  std::FILE* strom_ = nullptr;
  bool eigen_ = false;
  bool direkt_ = true;
  std::filesystem::path ziel_;
  std::filesystem::path temporaer_;
  int fehlernummer_ = 0;  // the first failure's
};

}  // namespace zekomat
