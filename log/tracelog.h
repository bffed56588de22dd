// Trace log: the diagnostic text file in which the program leaves the values
// it works with. Lines are formatted printf-style and buffered; nothing is
// flushed per line. A log that is not open swallows every line, so callers
// never test for it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace zekomat {

// The local time now, for the banner.
std::tm Ortszeit();

class TraceLog {
 public:
  TraceLog() = default;
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;
  ~TraceLog() { schliesse(); }

  // Creates (or empties) the log file. On failure the log stays closed.
  bool oeffne(const std::string& pfad);
  // Opens "zekomat.txt" in the folder named by USERPROFILE or, where that is
  // not set, HOME. Without either, or when the file cannot be created, the
  // log stays closed and nothing is reported.
  bool oeffne_im_profil();
  static std::string profilpfad();  // empty when no folder is known

  // The two banner lines with the date and time of `start`.
  void schreibe_banner(const std::tm& start);

  // One line, formatted with printf rules; the format carries its "\n".
  void zeile(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  void schreibe(const char* text, std::size_t laenge);

  void flush();
  void schliesse();
  bool offen() const { return datei_ != nullptr; }
  // Whether lines were lost (a full disk, /dev/full), and why: an errno
  // value, 0 while nothing was lost.
  int fehlernummer() const { return fehlernummer_; }
  const std::string& pfad() const { return pfad_; }

 private:
  void pruefe(bool ok);

  std::FILE* datei_ = nullptr;
  std::string pfad_;
  std::string zeile_;  // the line being formatted
  int fehlernummer_ = 0;
};

}  // namespace zekomat
