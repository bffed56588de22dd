#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <iterator>

#include "app/fenster.h"
#include "app/zekomatdlg.h"

namespace zekomat::app {
namespace {

// The paragraphs of res::kInfoAbsaetze in dialog units: each breaks into
// lines at its width and stands at least as high as given, in a line of the
// dialog of its pitch; one that needs more than its pitch pushes what
// follows down, with a gap.
struct Absatzmass {
  int breite, hoehe, zeilenhoehe, abstand;
};
constexpr Absatzmass kAbsatzmasse[] = {
    {212, 25, 25, 0}, {214, 16, 17, 0}, {214, 25, 24, 2}, {204, 16, 16, 2}};
static_assert(std::size(kAbsatzmasse) == res::kInfoAbsaetze.size());

wxStaticText* Textzeile(wxWindow& eltern, const char* text, wxSize dialogeinheiten) {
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
  zeilen->Add(Zeile(d, 12, Textzeile(d, res::kInfoVersion, wxSize(114, 8))));
  zeilen->Add(Textzeile(d, res::kInfoRechte, wxSize(133, 8)));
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
  inhalt->Add(Zeile(*this, 28, Kopf(*this)), wxSizerFlags().Border(wxLEFT, Breite(*this, 7)));
  for (std::size_t i = 0; i < res::kInfoAbsaetze.size(); ++i) {
    const Absatzmass& mass = kAbsatzmasse[i];
    auto* absatz = new wxStaticText(this, wxID_STATIC, Text(res::kInfoAbsaetze[i]));
    absatz->Wrap(Breite(*this, mass.breite));
    inhalt->Add(Zeile(*this, mass.zeilenhoehe, Mindestens(absatz, wxSize(mass.breite, mass.hoehe)),
                      wxSizerFlags().Border(wxBOTTOM, Hoehe(*this, mass.abstand))));
  }
  auto* ok = new wxButton(this, wxID_OK, Text(res::kInfoOk));
  ok->SetDefault();
  inhalt->Add(Mindestens(ok, wxSize(50, 14)), wxSizerFlags().Right());
  SetSizerAndFit(MitRand(*this, inhalt, wxSize(7, 7)));
  CentreOnParent();
}

}  // namespace zekomat::app
