// Files on Windows: UTF-8 paths become wide strings for the system's calls.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <optional>
#include <tuple>

#include "plattform/dateien.h"
#include "plattform/utf16.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

// The wide string of a path; empty for one that is no UTF-8.
std::wstring Breit(std::string_view utf8) { return Utf16(utf8, true); }

// A path of the engine: UTF-8 text.
fs::path Pfad(const std::string& utf8) { return fs::u8path(utf8); }

// What tells a file from every other: the volume's serial number and the
// file's index on it; none for a file that cannot be opened.
using Kennung = std::tuple<DWORD, DWORD, DWORD>;
std::optional<Kennung> KennungVon(const fs::path& pfad) {
  // Without access rights, and with FILE_FLAG_BACKUP_SEMANTICS, so that a
  // folder or a file opened elsewhere can be asked too.
  const HANDLE datei = CreateFileW(pfad.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (datei == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool gelesen = GetFileInformationByHandle(datei, &info) != 0;
  CloseHandle(datei);
  if (!gelesen) return std::nullopt;
  return Kennung{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether the name is one of the devices that Windows has in every folder
// (CON, NUL, PRN, AUX, COM1 to COM9, LPT1 to LPT9), also with an extension.
bool IstGeraetename(const fs::path& pfad) {
  std::wstring stamm = pfad.filename().wstring();
  stamm = stamm.substr(0, stamm.find(L'.'));
  while (!stamm.empty() && (stamm.back() == L' ' || stamm.back() == L':')) stamm.pop_back();
  for (const wchar_t* name : {L"CON", L"NUL", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"})
    if (_wcsicmp(stamm.c_str(), name) == 0) return true;
  return stamm.size() == 4 && (_wcsnicmp(stamm.c_str(), L"COM", 3) == 0 ||
                               _wcsnicmp(stamm.c_str(), L"LPT", 3) == 0) &&
         stamm[3] >= L'1' && stamm[3] <= L'9';
}

// A stream on the file; with "x", on a new file only: the C runtime's fopen
// does not know "x".
std::FILE* NeuerStrom(const std::wstring& pfad, const char* modus) {
  const bool binaer = std::strchr(modus, 'b') != nullptr;
  if (std::strchr(modus, 'x') == nullptr) return _wfopen(pfad.c_str(), Breit(modus).c_str());
  const int fd = _wopen(pfad.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | (binaer ? _O_BINARY : _O_TEXT),
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* strom = _fdopen(fd, binaer ? "wb" : "w");
  if (strom == nullptr) _close(fd);
  return strom;
}

// The errno value for why a file could not take its place, so that the
// message names the reason as everywhere else.
int Fehlernummer(DWORD grund) {
  switch (grund) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace

bool IstDieselbeDatei(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::optional<Kennung> ka = KennungVon(Pfad(a));
  if (ka && ka == KennungVon(Pfad(b))) return true;
  // A file that is not there yet: the same path once spelled out, in any
  // letter case, as Windows finds its files.
  std::error_code fehler;
  const fs::path pa = fs::weakly_canonical(fs::absolute(Pfad(a), fehler), fehler);
  const fs::path pb = fs::weakly_canonical(fs::absolute(Pfad(b), fehler), fehler);
  return !fehler && _wcsicmp(pa.c_str(), pb.c_str()) == 0;
}

std::optional<std::FILE*> StromAufDeskriptor(const std::string&) { return std::nullopt; }

// Windows opens no folder, pipe or socket as a file, and says why.
Eintragsart EintragsartVon(const std::string&) { return Eintragsart::Anderes; }

bool Suche(std::FILE* datei, std::uint64_t pos) {
  return _fseeki64(datei, static_cast<__int64>(pos), SEEK_SET) == 0;
}

std::uint64_t Groesse(std::FILE* datei) {
  if (_fseeki64(datei, 0, SEEK_END) != 0) return 0;
  const __int64 ende = _ftelli64(datei);
  return ende > 0 ? static_cast<std::uint64_t>(ende) : 0;
}

std::uint64_t ProzessNummer() { return GetCurrentProcessId(); }

bool ProzessLaeuft(std::uint64_t nummer) {
  if (nummer > 0xFFFFFFFFu) return true;
  HANDLE prozess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(nummer));
  if (prozess == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool laeuft = GetExitCodeProcess(prozess, &code) == 0 || code == STILL_ACTIVE;
  CloseHandle(prozess);
  return laeuft;
}

std::string Rechnername() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD laenge = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(name, &laenge) == 0) return "";
  return Utf8(name);
}

std::FILE* OeffneDatei(const std::string& pfad, const char* modus) {
  const std::wstring breit = Breit(pfad);
  if (breit.empty()) {
    errno = pfad.empty() ? ENOENT : EILSEQ;
    return nullptr;
  }
  std::FILE* strom = NeuerStrom(breit, modus);
  // Windows refuses to open a folder as a file: it says why, as POSIX does.
  if (strom == nullptr && errno == EACCES) {
    const DWORD attribute = GetFileAttributesW(breit.c_str());
    if (attribute != INVALID_FILE_ATTRIBUTES && (attribute & FILE_ATTRIBUTE_DIRECTORY) != 0)
      errno = EISDIR;
  }
  return strom;
}

bool IstGeraet(const fs::path& ziel, const fs::file_status& status) {
  return IstGeraetename(ziel) || (fs::exists(status) && !fs::is_regular_file(status));
}

bool DarfSchreiben(const fs::path& datei) {
  const DWORD attribute = GetFileAttributesW(datei.c_str());
  if (attribute == INVALID_FILE_ATTRIBUTES || (attribute & FILE_ATTRIBUTE_READONLY) == 0) return true;
  errno = EACCES;
  return false;
}

void GibEigentuemerWeiter(const fs::path&, const fs::path&) {}

void ErsetzeDatei(const fs::path& neu, const fs::path& ziel, std::error_code& fehler) {
  fehler.clear();
  if (MoveFileExW(neu.c_str(), ziel.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    fehler = std::error_code(Fehlernummer(GetLastError()), std::generic_category());
}

// Windows runs a signal handler on a thread of its own: the conversion and
// the calls are safe there.
void EntferneImSignal(const char* pfad) {
  wchar_t breit[MAX_PATH * 4];
  if (MultiByteToWideChar(CP_UTF8, 0, pfad, -1, breit, sizeof breit / sizeof breit[0]) == 0) return;
  if (DeleteFileW(breit) == 0) RemoveDirectoryW(breit);
}

std::optional<std::string> Umgebungsvariable(const char* name) {
  const std::wstring breiter_name = Breit(name);
  std::wstring wert(GetEnvironmentVariableW(breiter_name.c_str(), nullptr, 0), L'\0');
  if (wert.empty()) return std::nullopt;
  // The length asked for first counts the NUL; the value itself does not.
  const DWORD laenge = GetEnvironmentVariableW(breiter_name.c_str(), wert.data(),
                                               static_cast<DWORD>(wert.size()));
  if (laenge == 0 || laenge >= wert.size()) return std::nullopt;
  return Utf8(wert.c_str());
}

std::vector<std::string> Utf8Argumente(int argc, wchar_t** argv) {
  std::vector<std::string> argumente;
  for (int i = 0; i < argc; ++i) argumente.push_back(Utf8(argv[i]));
  return argumente;
}

}  // namespace zekomat
