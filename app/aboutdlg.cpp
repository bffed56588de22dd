#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <iterator>

#include "app/fenster.h"
#include "app/zekomatdlg.h"

namespace zekomat::app {
namespace {

// The paragraphs of res::kInfoAbsaetze in dialog units: the gap above each,
// and its size: it breaks into lines at its width and stands at least as
// high as given.
struct Absatzmass {
  int abstand, breite, hoehe;
};
constexpr Absatzmass kAbsatzmasse[] = {
    {8, 212, 25}, {0, 214, 16}, {1, 214, 25}, {2, 204, 16}};
static_assert(std::size(kAbsatzmasse) == res::kInfoAbsaetze.size());

wxStaticText* Zeile(wxWindow& eltern, const char* text, wxSize dialogeinheiten) {
  auto* zeile = new wxStaticText(&eltern, wxID_STATIC, Text(text));
  Mindestens(zeile, dialogeinheiten);
  return zeile;
}

// The icon, and beside it the version and the copyright.
wxSizer* Kopf(wxDialog& d) {
  const wxSize kante = d.ConvertDialogToPixels(wxSize(20, 20));
  auto* symbol = new wxStaticBitmap(&d, wxID_STATIC, Programmsymbol(kante.y),
                                    wxDefaultPosition, kante);
  auto* zeilen = new wxBoxSizer(wxVERTICAL);
  zeilen->Add(Zeile(d, res::kInfoVersion, wxSize(114, 8)));
  zeilen->AddSpacer(Hoehe(d, 4));
  zeilen->Add(Zeile(d, res::kInfoRechte, wxSize(133, 8)));
  auto* kopf = new wxBoxSizer(wxHORIZONTAL);
  kopf->Add(symbol);
  kopf->AddSpacer(Breite(d, 8));
  kopf->Add(zeilen);
  return kopf;
}

}  // namespace

// The icon and its lines stand further in than the paragraphs below them;
// "OK" keeps to the right edge.
CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Text(res::kInfotitel), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* inhalt = new wxBoxSizer(wxVERTICAL);
  inhalt->AddSpacer(Hoehe(*this, 7));
  inhalt->Add(Kopf(*this), wxSizerFlags().Border(wxLEFT, Breite(*this, 7)));
  for (std::size_t i = 0; i < res::kInfoAbsaetze.size(); ++i) {
    const Absatzmass& mass = kAbsatzmasse[i];
    auto* absatz = new wxStaticText(this, wxID_STATIC, Text(res::kInfoAbsaetze[i]));
    absatz->Wrap(Breite(*this, mass.breite));
    inhalt->AddSpacer(Hoehe(*this, mass.abstand));
    inhalt->Add(Mindestens(absatz, wxSize(mass.breite, mass.hoehe)));
  }
  auto* ok = new wxButton(this, wxID_OK, Text(res::kInfoOk));
  ok->SetDefault();
  inhalt->AddSpacer(Hoehe(*this, 2));
  inhalt->Add(Mindestens(ok, wxSize(50, 14)), wxSizerFlags().Right());
  SetSizerAndFit(MitRand(*this, inhalt, wxSize(7, 7)));
  CentreOnParent();
}

}  // namespace zekomat::app
