// Files as the engine, the trace log and the front ends meet them by their
// paths: the one place that knows the operating system's calls for them.
// Paths are UTF-8 text on Windows, handed to the system as wide strings only
// here; elsewhere they are the file system's bytes. dateien.cpp holds the
// POSIX calls, dateien_windows.cpp those of Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zekomat {

// Opens the file at `pfad` as std::fopen does with `modus`; with "x" behind
// the "w" it fails if the file is there already. Every file of the user's
// is opened through here.
std::FILE* OeffneDatei(const std::string& pfad, const char* modus);

// For a path that stands for a descriptor of this process (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N): a stream of its own onto that
// descriptor, which writes where the descriptor writes and truncates
// nothing; null where none can be made (errno says why). None for every
// other path, and on Windows, which has no such paths.
std::optional<std::FILE*> StromAufDeskriptor(const std::string& pfad);

// What a path names, for a reader that reads a file more than once from its
// start: a folder, or a pipe or a socket (whose bytes pass only once; opening
// a pipe would even wait for a writer). Anything else, also nothing, is left
// to the opening, and so is everything on Windows, which opens none of them
// as a file.
enum class Eintragsart { Ordner, PipeOderSocket, Anderes };
Eintragsart EintragsartVon(const std::string& pfad);

// fseek to the offset `pos` from the file's start, also beyond 2 GiB.
bool Suche(std::FILE* datei, std::uint64_t pos);
// The bytes of the open file, also beyond 2 GiB, found at its end (where
// the file position is left); 0 where it cannot be told.
std::uint64_t Groesse(std::FILE* datei);

// This process's id, and whether a process of that id runs on this
// computer (one that may not be asked counts as running).
std::uint64_t ProzessNummer();
bool ProzessLaeuft(std::uint64_t nummer);
// The computer's name, as the system gives it; empty if it gives none.
std::string Rechnername();

// Whether two paths name the same file: the same text, or the same file
// reached through links or another relative path.
bool IstDieselbeDatei(const std::string& a, const std::string& b);

// Whether the lines for `ziel` are written where it stands, not into a new
// file beside it: a device, a pipe, anything but a regular file or none.
bool IstGeraet(const std::filesystem::path& ziel, const std::filesystem::file_status& status);

// Whether the user may write the file that is there; if not, errno says why.
bool DarfSchreiben(const std::filesystem::path& datei);

// Gives the file `neu` the owner and group of the file `alt` where the
// process may give them; where it may not, `neu` stays the writer's, as a
// copy would. Windows files keep their owner.
void GibEigentuemerWeiter(const std::filesystem::path& alt, const std::filesystem::path& neu);

// Puts the file `neu` in the place of `ziel` in one step, replacing the file
// that is there.
void ErsetzeDatei(const std::filesystem::path& neu, const std::filesystem::path& ziel,
                  std::error_code& fehler);

// Removes a file or an empty folder; safe in a signal handler.
void EntferneImSignal(const char* pfad);

// The value of the environment variable `name`, such as a folder's path,
// in the form the calls here take: on Windows read as wide text and given
// as UTF-8 (the C library's getenv would give it in the ANSI code page);
// none where the variable is not set.
std::optional<std::string> Umgebungsvariable(const char* name);

#if defined(_WIN32)
// The program's arguments as UTF-8.
std::vector<std::string> Utf8Argumente(int argc, wchar_t** argv);
#endif

}  // namespace zekomat
