#include "app/vorlage.h"

#include <wx/button.h>
#include <wx/combobox.h>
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
      return new wxStaticText(&d, id, text, pos, groesse);
    case Art::TextZentriert:
      return new wxStaticText(&d, id, text, pos, groesse, wxALIGN_CENTRE_HORIZONTAL);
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
// so it takes the height of its edit field instead.
wxSize Wachse(wxWindow& fenster, const res::Steuerelement& e, wxSize groesse) {
  if (auto* text = dynamic_cast<wxStaticText*>(&fenster)) text->Wrap(groesse.x);
  const wxSize noetig = fenster.GetBestSize();
  switch (e.art) {
    case Art::Kombi:
    case Art::KombiListe:
      return {std::max(groesse.x, noetig.x), noetig.y};
    case Art::Liste:
    case Art::Symbol:
      return groesse;
    default:
      return {std::max(groesse.x, noetig.x), std::max(groesse.y, noetig.y)};
  }
}

}  // namespace

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

void WaehleDeutscheWxTexte() {
  auto* texte = new wxTranslations;
  texte->SetLanguage("de");
  texte->AddStdCatalog();
  wxTranslations::Set(texte);  // takes ownership
}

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

void BaueVorlage(wxDialog& d, const res::Dialogvorlage& vorlage) {
  d.SetTitle(Text(vorlage.titel));
  std::vector<std::pair<int, wxWindow*>> fenster;
  for (std::size_t i = 0; i < vorlage.anzahl; ++i) {
    const res::Steuerelement& e = vorlage.elemente[i];
    const wxPoint pos = d.ConvertDialogToPixels(wxPoint(e.x, e.y));
    const wxSize groesse = d.ConvertDialogToPixels(wxSize(e.breite, e.hoehe));
    wxWindow* f = Erzeuge(d, e, pos, groesse);
    f->SetSize(Wachse(*f, e, groesse));
    if (e.hinweis != nullptr) f->SetToolTip(Text(e.hinweis));
    fenster.emplace_back(e.y, f);
  }
  RueckeAuseinander(fenster, d.ConvertDialogToPixels(wxSize(0, 2)).y);

  // The template's size, grown to hold every control with a margin.
  const wxSize rand = d.ConvertDialogToPixels(wxSize(7, 7));
  wxSize flaeche = d.ConvertDialogToPixels(wxSize(vorlage.breite, vorlage.hoehe));
  for (const auto& eintrag : fenster) {
    const wxRect rahmen = eintrag.second->GetRect();
    flaeche.x = std::max(flaeche.x, rahmen.GetRight() + 1);
    flaeche.y = std::max(flaeche.y, rahmen.GetBottom() + 1 + rand.y);
  }
  d.SetClientSize(flaeche);
}

}  // namespace zekomat::app
