#include "app/vorlage.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zekomat::app {
namespace {

using res::Art;

wxWindowID FensterId(int id) {
  if (id == res::IDOK) return wxID_OK;
  if (id == res::IDC_STATIC) return wxID_STATIC;
  return id;
}

wxWindow* Erzeuge(wxDialog& d, const res::Steuerelement& e, wxPoint pos, wxSize groesse) {
  const wxWindowID id = FensterId(e.id);
  const wxString text = Text(e.text);
  switch (e.art) {
    case Art::StandardKnopf: {
      auto* knopf = new wxButton(&d, id, text, pos, groesse);
      knopf->SetDefault();
      return knopf;
    }
    case Art::Knopf:
      return new wxButton(&d, id, text, pos, groesse);
    case Art::Text:
    case Art::Beschriftung:
      return new wxStaticText(&d, id, text, pos, groesse);
    case Art::Statuszeile:
      // GTK breaks the text into lines at the control's width.
      return new wxStaticText(&d, id, text, pos, groesse, wxST_NO_AUTORESIZE);
    case Art::Eingabe:
      return new wxTextCtrl(&d, id, text, pos, groesse, wxTE_PROCESS_ENTER);
    case Art::Liste:
      return new wxListCtrl(&d, id, pos, groesse, wxLC_REPORT | wxBORDER_SUNKEN);
    case Art::Kombi:
    case Art::KombiListe: {
      const long stil = e.art == Art::KombiListe ? wxCB_READONLY : wxCB_DROPDOWN;
      auto* box = new wxComboBox(&d, id, text, pos, groesse, 0, nullptr, stil);
      for (std::size_t i = 0; i < e.eintrag_anzahl; ++i) box->Append(Text(e.eintraege[i]));
      return box;
    }
    case Art::Symbol:
      return new wxStaticBitmap(&d, id, Programmsymbol(groesse.y), pos, groesse);
  }
  return nullptr;
}

// The size a control gets: the template's, grown to what the platform needs
// to show its text. A combo box's template height is that of its open list,
// so it takes the height of its edit field instead; a label is as high as
// its line (GTK would measure it broken at its hyphens).
wxSize Wachse(wxWindow& fenster, const res::Steuerelement& e, wxSize groesse) {
  if (e.art == Art::Text) static_cast<wxStaticText&>(fenster).Wrap(groesse.x);
  const wxSize noetig = e.art == Art::Beschriftung
                            ? fenster.GetTextExtent(static_cast<wxStaticText&>(fenster).GetLabelText())
                            : fenster.GetBestSize();
  switch (e.art) {
    case Art::Kombi:
    case Art::KombiListe:
    case Art::Beschriftung:
      return {std::max(groesse.x, noetig.x), noetig.y};
    case Art::Liste:
    case Art::Symbol:
    case Art::Statuszeile:
      return groesse;
    default:
      return {std::max(groesse.x, noetig.x), std::max(groesse.y, noetig.y)};
  }
}

}  // namespace

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

void WaehleDeutscheWxTexte() {
  auto* texte = new wxTranslations;
#if defined(__WXMSW__)
  // Windows has no catalogues of wxWidgets: the program carries its own.
  texte->SetLoader(new wxResourceTranslationsLoader);
#endif
  texte->SetLanguage("de");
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
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
      wxImage::AddHandler(new wxPNGHandler);
    png_bereit = true;
  }
  wxMemoryInputStream daten(res::kSymbolPng, res::kSymbolPngGroesse);
  wxImage bild(daten, wxBITMAP_TYPE_PNG);
  if (!bild.IsOk()) return wxBitmap();
  if (kante != bild.GetWidth()) bild.Rescale(kante, kante, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(bild);
}
#endif

namespace {

// A control that has grown into one above it moves down below it, top to
// bottom; the controls keep their template order (the tab order).
void RueckeAuseinander(std::vector<std::pair<int, wxWindow*>> fenster, int abstand) {
  std::stable_sort(fenster.begin(), fenster.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<wxRect> gesetzt;
  for (const auto& [vorlage_y, f] : fenster) {
    wxRect rahmen = f->GetRect();
    for (bool verschoben = true; verschoben;) {
      verschoben = false;
      for (const wxRect& oben : gesetzt) {
        if (!rahmen.Intersects(oben)) continue;
        rahmen.y = oben.GetBottom() + 1 + abstand;
        verschoben = true;
      }
    }
    f->Move(rahmen.GetPosition());
    gesetzt.push_back(rahmen);
  }
}

// A label stands level with the middle of the control it names, the next
// one in the template.
void RichteBeschriftungenAus(const res::Dialogvorlage& vorlage,
                             const std::vector<wxWindow*>& fenster) {
  for (std::size_t i = 0; i + 1 < fenster.size(); ++i) {
    if (vorlage.elemente[i].art != Art::Beschriftung) continue;
    const wxRect feld = fenster[i + 1]->GetRect();
    fenster[i]->Move(fenster[i]->GetPosition().x,
                     feld.y + (feld.height - fenster[i]->GetSize().y) / 2);
  }
}

// Where a control stands when the dialog has grown by `mehr` over its
// smallest size.
wxRect Verankert(wxRect rahmen, unsigned anker, wxSize mehr) {
  if (anker & res::kBreiter) rahmen.width += mehr.x;
  if (anker & res::kHoeher) rahmen.height += mehr.y;
  if (anker & res::kRechts) rahmen.x += mehr.x;
  if (anker & res::kUnten) rahmen.y += mehr.y;
  return rahmen;
}

// The dialog can grow from the size it opens with, and not shrink below it;
// its controls follow as their anchors say.
void VerankereFenster(wxDialog& d, const res::Dialogvorlage& vorlage,
                      const std::vector<wxWindow*>& fenster, wxSize kleinste) {
  std::vector<std::pair<wxWindow*, wxRect>> plaetze;
  for (wxWindow* f : fenster) plaetze.emplace_back(f, f->GetRect());
  d.SetMinClientSize(kleinste);
  d.Bind(wxEVT_SIZE, [&d, &vorlage, plaetze, kleinste](wxSizeEvent& ereignis) {
    const wxSize mehr = d.GetClientSize() - kleinste;
    for (std::size_t i = 0; i < plaetze.size(); ++i) {
      const auto& [f, rahmen] = plaetze[i];
      f->SetSize(Verankert(rahmen, vorlage.elemente[i].anker, mehr));
    }
    ereignis.Skip();
  });
}

}  // namespace

void BaueVorlage(wxDialog& d, const res::Dialogvorlage& vorlage) {
  d.SetTitle(Text(vorlage.titel));
  std::vector<wxWindow*> fenster;
  std::vector<std::pair<int, wxWindow*>> nach_hoehe;
  for (std::size_t i = 0; i < vorlage.anzahl; ++i) {
    const res::Steuerelement& e = vorlage.elemente[i];
    const wxPoint pos = d.ConvertDialogToPixels(wxPoint(e.x, e.y));
    const wxSize groesse = d.ConvertDialogToPixels(wxSize(e.breite, e.hoehe));
    wxWindow* f = Erzeuge(d, e, pos, groesse);
    f->SetSize(Wachse(*f, e, groesse));
    if (e.hinweis != nullptr) f->SetToolTip(Text(e.hinweis));
    fenster.push_back(f);
    nach_hoehe.emplace_back(e.y, f);
  }
  RueckeAuseinander(nach_hoehe, d.ConvertDialogToPixels(wxSize(0, 2)).y);
  RichteBeschriftungenAus(vorlage, fenster);

  // The template's size, grown to hold every control with a margin.
  const wxSize rand = d.ConvertDialogToPixels(wxSize(7, 7));
  wxSize flaeche = d.ConvertDialogToPixels(wxSize(vorlage.breite, vorlage.hoehe));
  for (const wxWindow* f : fenster) {
    const wxRect rahmen = f->GetRect();
    flaeche.x = std::max(flaeche.x, rahmen.GetRight() + 1 + rand.x);
    flaeche.y = std::max(flaeche.y, rahmen.GetBottom() + 1 + rand.y);
  }
  d.SetClientSize(flaeche);
  if (d.HasFlag(wxRESIZE_BORDER)) VerankereFenster(d, vorlage, fenster, flaeche);
}

}  // namespace zekomat::app
