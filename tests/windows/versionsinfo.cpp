// versionsinfo: the version resources of the two Windows programs as Explorer
// reads them (GetFileVersionInfoW, VerQueryValueW): the fixed version numbers,
// the translation (German, Unicode) and the texts in it. The version must be
// the CMake project's, which names the zip too.
//
//   versionsinfo ZEKOMAT.EXE ZEKOMAT-CLI.EXE
//
// Prints every value that differs from what it should be, in UTF-8, and ends
// with exit code 1 then.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/utf8.h"

namespace {

std::wstring Breit(const char* text) {
  const int laenge = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring breit(static_cast<std::size_t>(laenge), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, breit.data(), laenge);
  breit.resize(breit.size() - 1);  // the terminating null
  return breit;
}

struct Programm {
  const wchar_t* name;  // InternalName, and OriginalFilename with ".exe"
  const wchar_t* beschreibung;
};
constexpr Programm kProgramme[] = {
    {L"zekomat", L"ZEKOMAT – Gauß-Krüger-Koordinaten umrechnen (Dialog)"},
    {L"zekomat-cli", L"ZEKOMAT – Gauß-Krüger-Koordinaten umrechnen (Kommandozeile)"}};

// Compares and, where they differ, says so; false then.
bool Gleich(const std::wstring& datei, const std::wstring& was, const std::wstring& ist,
            const std::wstring& soll) {
  if (ist == soll) return true;
  std::fprintf(stderr, "%s: %s is \"%s\", not \"%s\"\n", Utf8(datei).c_str(), Utf8(was).c_str(),
               Utf8(ist).c_str(), Utf8(soll).c_str());
  return false;
}

// The four numbers of a version in VS_FIXEDFILEINFO, as "1.0.0.1".
std::wstring Zahlen(DWORD hoch, DWORD tief) {
  return std::to_wstring(HIWORD(hoch)) + L"." + std::to_wstring(LOWORD(hoch)) + L"." +
         std::to_wstring(HIWORD(tief)) + L"." + std::to_wstring(LOWORD(tief));
}

bool PruefeProgramm(const std::wstring& datei, const Programm& programm) {
  DWORD griff = 0;
  const DWORD groesse = GetFileVersionInfoSizeW(datei.c_str(), &griff);
  std::vector<unsigned char> daten(groesse);
  if (groesse == 0 || !GetFileVersionInfoW(datei.c_str(), 0, groesse, daten.data())) {
    std::fprintf(stderr, "%s: no version resource (error %lu)\n", Utf8(datei).c_str(),
                 GetLastError());
    return false;
  }
  const std::wstring version = Breit(ZEKOMAT_PROJEKTVERSION);
  bool gut = true;
  VS_FIXEDFILEINFO* fest = nullptr;
  UINT laenge = 0;
  if (!VerQueryValueW(daten.data(), L"\\", reinterpret_cast<void**>(&fest), &laenge) ||
      laenge < sizeof *fest) {
    std::fprintf(stderr, "%s: no VS_FIXEDFILEINFO\n", Utf8(datei).c_str());
    return false;
  }
  gut &=
      Gleich(datei, L"FILEVERSION", Zahlen(fest->dwFileVersionMS, fest->dwFileVersionLS), version);
  gut &= Gleich(datei, L"PRODUCTVERSION",
                Zahlen(fest->dwProductVersionMS, fest->dwProductVersionLS), version);

  // The first translation names the block of the texts, as Explorer takes it.
  WORD* uebersetzung = nullptr;
  if (!VerQueryValueW(daten.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&uebersetzung), &laenge) ||
      laenge < 2 * sizeof(WORD)) {
    std::fprintf(stderr, "%s: no translation\n", Utf8(datei).c_str());
    return false;
  }
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", uebersetzung[0], uebersetzung[1]);
  gut &= Gleich(datei, L"Translation", block, L"\\StringFileInfo\\040704b0\\");

  const std::wstring dateiname = std::wstring(programm.name) + L".exe";
  const struct {
    const wchar_t* name;
    std::wstring soll;
  } texte[] = {{L"FileVersion", version},
               {L"ProductVersion", version},
               {L"ProductName", L"ZEKOMAT"},
               {L"FileDescription", programm.beschreibung},
               {L"InternalName", programm.name},
               {L"OriginalFilename", dateiname},
               {L"CompanyName", L"ZEKOMAT-Entwicklerteam"},
               {L"LegalCopyright", L"© 2026 ZEKOMAT-Entwicklerteam"}};
  for (const auto& text : texte) {
    wchar_t* wert = nullptr;
    const std::wstring pfad = block + std::wstring(text.name);
    const bool da =
        VerQueryValueW(daten.data(), pfad.c_str(), reinterpret_cast<void**>(&wert), &laenge);
    // The length counts the terminating null.
    const std::wstring ist = da && laenge > 0 ? std::wstring(wert, laenge - 1) : L"(missing)";
    gut &= Gleich(datei, text.name, ist, text.soll);
  }
  return gut;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: versionsinfo ZEKOMAT.EXE ZEKOMAT-CLI.EXE\n");
    return 2;
  }
  bool gut = true;
  for (int i = 0; i < 2; ++i) gut &= PruefeProgramm(Breit(argv[i + 1]), kProgramme[i]);
  return gut ? 0 : 1;
}
