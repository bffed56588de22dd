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

// fseek to the offset `pos` from the file's start, also beyond 2 GiB.
bool Suche(std::FILE* datei, std::uint64_t pos);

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
