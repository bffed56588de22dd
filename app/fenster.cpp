/*
 * Helpers that turn the program's texts, counts, icon and dialog-unit sizes into wxWidgets
 * objects. Sizes are converted by the window passed in or by the control's parent, so that window
 * needs its final font beforehand. The sizer helpers only wrap or resize what they get and hand it
 * back for further nesting.
 */
#include "app/fenster.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/translation.h>

#include "meldung/formatiere.h"

namespace zekomat::app {

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

wxString Zahl(std::int64_t anzahl) { return Text(Tausender(anzahl).c_str()); }

void WaehleDeutscheWxTexte() {
  auto* texte = new wxTranslations;
#if defined(__WXMSW__)
  // Windows has no catalogues of wxWidgets: the program carries its own.
  texte->SetLoader(new wxResourceTranslationsLoader);
#endif
  texte->SetLanguage("de");
  // Loads the catalogue for the language, and through the loader, set above; both must come first.
  texte->AddStdCatalog();
  wxTranslations::Set(texte);  // takes ownership
}

#if defined(__WXMSW__)
// The icon resource of the program (res/zekomat.rc); Windows makes the size.
wxBitmap Programmsymbol(int kante) {
  wxIcon symbol;
  if (!symbol.LoadFile("AAA_ZEKOMAT", wxBITMAP_TYPE_ICO_RESOURCE, kante, kante)) return wxBitmap();
  wxBitmap bild;
  bild.CopyFromIcon(symbol);
  return bild;
}
#else
wxBitmap Programmsymbol(int kante) {
  static bool png_bereit = false;
  if (!png_bereit) {
    // A handler registered elsewhere is kept; AddHandler takes ownership of a new one.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
      wxImage::AddHandler(new wxPNGHandler);
    png_bereit = true;
  }
  wxMemoryInputStream daten(res::kSymbolPng, res::kSymbolPngGroesse);
  wxImage bild(daten, wxBITMAP_TYPE_PNG);
  if (!bild.IsOk()) return wxBitmap();
  // Comparing the width alone is enough only for a square picture.
  if (kante != bild.GetWidth()) bild.Rescale(kante, kante, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(bild);
}
#endif

int Breite(const wxWindow& dialog, int dialogeinheiten) {
  return dialog.ConvertDialogToPixels(wxSize(dialogeinheiten, 0)).x;
}

int Hoehe(const wxWindow& dialog, int dialogeinheiten) {
  return dialog.ConvertDialogToPixels(wxSize(0, dialogeinheiten)).y;
}

wxSizer* MitRand(const wxWindow& dialog, wxSizer* inhalt, wxSize dialogeinheiten) {
  auto* rand = new wxBoxSizer(wxVERTICAL);
  rand->AddSpacer(Hoehe(dialog, dialogeinheiten.y));
  // Proportion 1 and Expand give the content all extra room, while the spacers keep their height.
  rand->Add(inhalt, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT,
                                                     Breite(dialog, dialogeinheiten.x)));
  rand->AddSpacer(Hoehe(dialog, dialogeinheiten.y));
  return rand;
}

wxWindow* Mindestens(wxWindow* fenster, wxSize dialogeinheiten) {
  wxSize groesse = fenster->GetParent()->ConvertDialogToPixels(dialogeinheiten);
  // Each axis grows separately: 100x28 pixels with a best size of 85x34 become 100x34.
  groesse.IncTo(fenster->GetBestSize());
  fenster->SetMinSize(groesse);
  return fenster;
}

}  // namespace zekomat::app
