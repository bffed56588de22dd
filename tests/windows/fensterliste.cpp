// fensterliste: what a user of the Windows desktop sees, for a test that
// drives the dialog from outside with the mouse and the keyboard. Prints one
// line per visible window, tab-separated, in UTF-8 (line breaks and tabs in
// a text as \n and \t):
//
//   fenster <level> <class> <control id> <left> <top> <right> <bottom> <text>
//
// level 0 for a top-level window, 1 for its child controls, 2 for theirs,
// and so on; the rectangle in screen pixels, right and bottom exclusive.
// Below a list view come its rows, below the open list of a combo box its
// entries, with the same rectangle:
//
//   zeile <row, from 1> <left> <top> <right> <bottom> <column 1>|<column 2>|...
//   eintrag <index, from 0> <left> <top> <right> <bottom> <text>
//
// A list view's rows lie in the dialog's process: the messages that give
// their rectangles and texts write into memory taken in that process.
#include <windows.h>
#include <commctrl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "tests/windows/utf8.h"

namespace {

// The text through WM_GETTEXT, which Windows carries between processes
// (GetWindowText would not ask a control of another process); a window
// that does not answer within a second has none.
std::wstring Fenstertext(HWND fenster) {
  wchar_t text[1024] = {};
  DWORD_PTR laenge = 0;
  if (!SendMessageTimeoutW(fenster, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 1000, &laenge))
    return std::wstring();
  return std::wstring(text, laenge);
}

std::wstring Klasse(HWND fenster) {
  wchar_t name[256] = {};
  GetClassNameW(fenster, name, static_cast<int>(std::size(name)));
  return name;
}

// A text on one line of the output.
std::wstring Einzeilig(const std::wstring& text) {
  std::wstring zeile;
  for (const wchar_t zeichen : text) {
    if (zeichen == L'\n') zeile += L"\\n";
    else if (zeichen == L'\t') zeile += L"\\t";
    else if (zeichen != L'\r') zeile += zeichen;
  }
  return zeile;
}

void Zeile(const char* art, long nummer, const RECT& r, const std::wstring& text) {
  std::printf("%s\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n", art, nummer, r.left, r.top, r.right, r.bottom,
              Utf8(Einzeilig(text)).c_str());
}

// A rectangle in the client coordinates of `fenster`, on the screen.
RECT AufBildschirm(HWND fenster, RECT r) {
  MapWindowPoints(fenster, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A page of memory in the process of a window, for the messages of its
// controls that take a pointer; freed with the object.
class FremderSpeicher {
 public:
  explicit FremderSpeicher(HWND fenster) {
    DWORD pid = 0;
    GetWindowThreadProcessId(fenster, &pid);
    prozess_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (prozess_ != nullptr)
      seite_ = VirtualAllocEx(prozess_, nullptr, kGroesse, MEM_COMMIT, PAGE_READWRITE);
  }
  ~FremderSpeicher() {
    if (seite_ != nullptr) VirtualFreeEx(prozess_, seite_, 0, MEM_RELEASE);
    if (prozess_ != nullptr) CloseHandle(prozess_);
  }
  FremderSpeicher(const FremderSpeicher&) = delete;
  FremderSpeicher& operator=(const FremderSpeicher&) = delete;

  bool bereit() const { return seite_ != nullptr; }
  char* adresse(std::size_t versatz) const { return static_cast<char*>(seite_) + versatz; }
  bool schreibe(std::size_t versatz, const void* daten, std::size_t laenge) const {
    return WriteProcessMemory(prozess_, adresse(versatz), daten, laenge, nullptr) != 0;
  }
  bool lies(std::size_t versatz, void* daten, std::size_t laenge) const {
    return ReadProcessMemory(prozess_, adresse(versatz), daten, laenge, nullptr) != 0;
  }

  static constexpr std::size_t kGroesse = 4096;

 private:
  HANDLE prozess_ = nullptr;
  void* seite_ = nullptr;
};

// The text of a list view's cell, through LVM_GETITEMTEXTW: the item
// structure at the page's start, the text behind it.
std::wstring Zelltext(HWND liste, const FremderSpeicher& speicher, int zeile, int spalte) {
  constexpr std::size_t kTextVersatz = 256;
  constexpr int kZeichen = static_cast<int>((FremderSpeicher::kGroesse - kTextVersatz) / 2);
  LVITEMW eintrag = {};
  eintrag.mask = LVIF_TEXT;
  eintrag.iSubItem = spalte;
  eintrag.pszText = reinterpret_cast<wchar_t*>(speicher.adresse(kTextVersatz));
  eintrag.cchTextMax = kZeichen;
  if (!speicher.schreibe(0, &eintrag, sizeof eintrag)) return std::wstring();
  const LRESULT laenge = SendMessageW(liste, LVM_GETITEMTEXTW, static_cast<WPARAM>(zeile),
                                      reinterpret_cast<LPARAM>(speicher.adresse(0)));
  std::wstring text(static_cast<std::size_t>(laenge > 0 ? laenge : 0), L'\0');
  if (!text.empty() && !speicher.lies(kTextVersatz, text.data(), text.size() * sizeof(wchar_t)))
    return std::wstring();
  return text;
}

void ListeZeilen(HWND liste) {
  const FremderSpeicher speicher(liste);
  if (!speicher.bereit()) return;
  const HWND kopf = reinterpret_cast<HWND>(SendMessageW(liste, LVM_GETHEADER, 0, 0));
  const int spalten =
      kopf != nullptr ? static_cast<int>(SendMessageW(kopf, HDM_GETITEMCOUNT, 0, 0)) : 1;
  const int zeilen = static_cast<int>(SendMessageW(liste, LVM_GETITEMCOUNT, 0, 0));
  for (int zeile = 0; zeile < zeilen; ++zeile) {
    RECT rahmen = {};
    rahmen.left = LVIR_BOUNDS;
    if (!speicher.schreibe(0, &rahmen, sizeof rahmen) ||
        !SendMessageW(liste, LVM_GETITEMRECT, static_cast<WPARAM>(zeile),
                      reinterpret_cast<LPARAM>(speicher.adresse(0))) ||
        !speicher.lies(0, &rahmen, sizeof rahmen))
      continue;
    std::wstring texte;
    for (int spalte = 0; spalte < spalten; ++spalte)
      texte += (spalte > 0 ? L"|" : L"") + Zelltext(liste, speicher, zeile, spalte);
    Zeile("zeile", zeile + 1, AufBildschirm(liste, rahmen), texte);
  }
}

// An entry's text, which Windows carries between processes as it does a
// window's.
std::wstring Eintragstext(HWND liste, LRESULT index) {
  const LRESULT laenge = SendMessageW(liste, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (laenge == LB_ERR || laenge <= 0) return std::wstring();
  std::wstring text(static_cast<std::size_t>(laenge) + 1, L'\0');
  SendMessageW(liste, LB_GETTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(laenge));
  return text;
}

// The entries of a combo box's open list, each as high as LB_GETITEMHEIGHT
// says, from the first one shown.
void ListenEintraege(HWND liste) {
  RECT innen = {};
  GetClientRect(liste, &innen);
  const LRESULT anzahl = SendMessageW(liste, LB_GETCOUNT, 0, 0);
  const LRESULT oben = SendMessageW(liste, LB_GETTOPINDEX, 0, 0);
  const LRESULT hoehe = SendMessageW(liste, LB_GETITEMHEIGHT, 0, 0);
  if (anzahl == LB_ERR || oben == LB_ERR || hoehe == LB_ERR || hoehe <= 0) return;
  for (LRESULT i = oben; i < anzahl; ++i) {
    RECT r = innen;
    r.top = innen.top + static_cast<LONG>((i - oben) * hoehe);
    r.bottom = r.top + static_cast<LONG>(hoehe);
    if (r.top >= innen.bottom) break;
    Zeile("eintrag", static_cast<long>(i), AufBildschirm(liste, r), Eintragstext(liste, i));
  }
}

void Zeige(HWND fenster, int ebene) {
  RECT r = {};
  GetWindowRect(fenster, &r);
  const std::wstring klasse = Klasse(fenster);
  std::printf("fenster\t%d\t%s\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", ebene, Utf8(klasse).c_str(),
              GetDlgCtrlID(fenster), r.left, r.top, r.right, r.bottom,
              Utf8(Einzeilig(Fenstertext(fenster))).c_str());
  if (klasse == WC_LISTVIEWW) ListeZeilen(fenster);
  if (klasse == L"ComboLBox") ListenEintraege(fenster);
}

struct Kinder {
  HWND eltern;
  int ebene;
};

BOOL CALLBACK ZeigeKind(HWND fenster, LPARAM daten);

void ZeigeMitKindern(HWND fenster, int ebene) {
  Zeige(fenster, ebene);
  Kinder kinder{fenster, ebene + 1};
  EnumChildWindows(fenster, ZeigeKind, reinterpret_cast<LPARAM>(&kinder));
}

// EnumChildWindows walks all descendants: each is shown from its parent.
BOOL CALLBACK ZeigeKind(HWND fenster, LPARAM daten) {
  const auto& kinder = *reinterpret_cast<const Kinder*>(daten);
  if (GetParent(fenster) == kinder.eltern && IsWindowVisible(fenster))
    ZeigeMitKindern(fenster, kinder.ebene);
  return TRUE;
}

BOOL CALLBACK ZeigeOberstes(HWND fenster, LPARAM) {
  if (IsWindowVisible(fenster)) ZeigeMitKindern(fenster, 0);
  return TRUE;
}

}  // namespace

int main() {
  // Lines end in LF alone, for the shell script that reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  EnumWindows(ZeigeOberstes, 0);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
