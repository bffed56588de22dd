#include "app/zekomatdlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "app/fenster.h"
#include "app/karte.h"
#include "app/statuszeile.h"
#include "plattform/dateien.h"

#if defined(__WXMSW__)
// wx/app.h includes windows.h on Windows: the dialog's own MessageBox, not
// its macro for MessageBoxW.
#undef MessageBox
#endif

namespace zekomat::app {
namespace {

constexpr int IDM_ABOUTBOX = 0x0010;

// The separated files (CSV, text, TSV) that spreadsheets and instruments
// export; "Alle" shows every file, also one without an extension.
const char kGkFilter[] =
    "pp (*.pp)|*.PP |CSV, Text (*.csv, *.txt, *.tsv)|*.csv;*.txt;*.tsv|DAT (*.dat)|*.dat |"
    "Text (*.txt)|*.txt|Alle (*.*)|*.*||";
// The BL text, then the files for GIS programs: the BL file's extension
// chooses its format.
// A program without them offers only the BL text.
const char kBlFilter[] = "BL (*.bl)|*.bl |Alle (*.*)|*.*|";
const char kGisFilter[] =
    "GeoPackage (*.gpkg)|*.gpkg|GeoJSON (*.geojson)|*.geojson|"
    "KML (*.kml)|*.kml|GPX (*.gpx)|*.gpx|CSV (*.csv)|*.csv|Shapefile (*.shp)|*.shp|";

std::string BlFilter() {
  return std::string(kBlFilter) + (GisDateienEnthalten() ? kGisFilter : "");
}

// The assignments of the box's entries: the hyphens, "Rechtswert",
// "Hochwert", "Punktnummer".
Kennzeichen KennzeichenDesEintrags(int format_nr) {
  switch (format_nr) {
    case 1: return Kennzeichen::Rechtswert;
    case 2: return Kennzeichen::Hochwert;
    case 3: return Kennzeichen::Punktnummer;
    default: return Kennzeichen::Keins;
  }
}

// The assignment that a key pressed in the field list gives the row: X or R
// the Rechtswert, Y or H the Hochwert, N or P the Punktnummer, Delete none;
// nothing for any other key, nor with Ctrl or Alt (Alt+A is the mnemonic
// of "Analyse").
std::optional<Kennzeichen> TastenKennzeichen(const wxKeyEvent& taste) {
  if (taste.HasAnyModifiers()) return std::nullopt;
  switch (taste.GetKeyCode()) {
    case 'X':
    case 'R': return Kennzeichen::Rechtswert;
    case 'Y':
    case 'H': return Kennzeichen::Hochwert;
    case 'N':
    case 'P': return Kennzeichen::Punktnummer;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: return Kennzeichen::Keins;
    default: return std::nullopt;
  }
}

// Paths go to the engine as the file system spells them: UTF-8 on Linux,
// with bytes that are no UTF-8 kept as they came from the file chooser; on
// Windows, whose names are Unicode, as UTF-8 (the engine's file calls make
// wide strings of them).
#if defined(__WXMSW__)
std::string Pfad(const wxString& pfad) { return std::string(pfad.utf8_str()); }
#else
std::string Pfad(const wxString& pfad) { return std::string(pfad.fn_str()); }
#endif

// The length of the valid UTF-8 sequence that `bytes` begins with, with its
// character in `zeichen`; 0 if it begins with none (no overlong forms, no
// surrogates, nothing above U+10FFFF).
std::size_t Utf8Zeichen(std::string_view bytes, char32_t& zeichen) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char erstes = byte(0);
  if (erstes < 0x80) {
    zeichen = erstes;
    return 1;
  }
  std::size_t laenge = 0;
  unsigned char zweites_min = 0x80, zweites_max = 0xBF;
  if (erstes >= 0xC2 && erstes <= 0xDF) {
    laenge = 2;
    zeichen = erstes & 0x1Fu;
  } else if (erstes >= 0xE0 && erstes <= 0xEF) {
    laenge = 3;
    zeichen = erstes & 0x0Fu;
    if (erstes == 0xE0) zweites_min = 0xA0;
    if (erstes == 0xED) zweites_max = 0x9F;
  } else if (erstes >= 0xF0 && erstes <= 0xF4) {
    laenge = 4;
    zeichen = erstes & 0x07u;
    if (erstes == 0xF0) zweites_min = 0x90;
    if (erstes == 0xF4) zweites_max = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < laenge || byte(1) < zweites_min || byte(1) > zweites_max) return 0;
  for (std::size_t k = 1; k < laenge; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    zeichen = (zeichen << 6) | (byte(k) & 0x3Fu);
  }
  return laenge;
}

// Bytes of a file or of a path as text: UTF-8 where they are valid UTF-8,
// every other byte as the Latin-1 character of its value, so that no byte
// is lost.
wxString Utf8OderLatin1(std::string_view bytes) {
  wxString text;
  while (!bytes.empty()) {
    char32_t zeichen = 0;
    std::size_t laenge = Utf8Zeichen(bytes, zeichen);
    if (laenge == 0) {
      zeichen = static_cast<unsigned char>(bytes.front());
      laenge = 1;
    }
    text += wxUniChar(static_cast<wxUint32>(zeichen));
    bytes.remove_prefix(laenge);
  }
  return text;
}

// A field's text or name as the file holds it; the line end of a first data
// line that ends inside the field is not shown.
wxString Feldtext(std::string_view feld) {
  while (!feld.empty() && (feld.back() == '\n' || feld.back() == '\r')) feld.remove_suffix(1);
  return Utf8OderLatin1(feld);
}

// The selected entry of a combo box, -1 when none is selected or a text of
// its own has been typed into its edit field.
int Auswahl(const wxComboBox& box) {
  const int auswahl = box.GetSelection();
  if (auswahl == wxNOT_FOUND || box.GetValue() != box.GetString(auswahl)) return -1;
  return auswahl;
}

long Stil(Symbol symbol) {
  switch (symbol) {
    case Symbol::Fehler: return wxOK | wxICON_ERROR;
    case Symbol::Information: return wxOK | wxICON_INFORMATION;
    case Symbol::Warnung: return wxOK | wxICON_WARNING;
    case Symbol::Keins: break;
  }
  return wxOK | wxICON_NONE;
}

// A file dropped onto the dialog or the "GK-File:" field becomes the GK file.
class GkDateiAblage : public wxFileDropTarget {
 public:
  explicit GkDateiAblage(CZEKOMATDlg& dialog) : dialog_(dialog) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& namen) override {
    if (namen.empty()) return false;
    dialog_.GkDateiGewaehlt(namen[0]);
    return true;
  }

 private:
  CZEKOMATDlg& dialog_;
};

// The controls of the main dialog; a label names the field or box after it.
struct Steuerelemente {
  wxStaticText* gk_beschriftung;
  wxTextCtrl* gk_datei;
  wxButton* select_gk;
  wxButton* analyse;
  wxListCtrl* feldliste;
  wxStaticText* zuweisung_beschriftung;
  wxComboBox* zuweisung;
  wxStaticText* ellipsoid_beschriftung;
  wxComboBox* ellipsoid;
  wxCheckBox* zonenkennung;
  wxStaticText* bl_beschriftung;
  wxTextCtrl* bl_datei;
  wxButton* select_bl;
  wxButton* start;
  wxButton* beenden;
  wxStaticText* status;
  Karte* karte;
  wxStaticText* kartentext;
  wxButton* kartenansicht;
};

wxStaticText* Beschriftung(wxWindow& d, const res::Steuertext& text) {
  return MitHinweis(new wxStaticText(&d, wxID_STATIC, Text(text.text)), text);
}

wxButton* Knopf(wxWindow& d, int id, const res::Steuertext& text) {
  return MitHinweis(new wxButton(&d, id, Text(text.text)), text);
}

// Enter in a path field is its own (wxEVT_TEXT_ENTER).
wxTextCtrl* Pfadfeld(wxWindow& d, int id, const res::Steuertext& text) {
  return MitHinweis(new wxTextCtrl(&d, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER),
                    text);
}

// An unsorted combo box: with an edit field (wxCB_DROPDOWN) or a choice
// from its list alone (wxCB_READONLY).
wxComboBox* Kombi(wxWindow& d, int id, const res::Steuertext& text, long stil) {
  return MitHinweis(new wxComboBox(&d, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, stil),
                    text);
}

// The assignment box, its first entry ("----", nothing) selected.
wxComboBox* Zuweisungswahl(wxWindow& d) {
  wxComboBox* box = Kombi(d, res::IDC_ZUWEISUNG, res::kZuweisung, wxCB_DROPDOWN);
  for (const char* eintrag : res::kZuweisungEintraege) box->Append(Text(eintrag));
  box->SetSelection(0);
  return box;
}

// The ellipsoid box: every route this build contains, by its entry, each
// entry holding its route; the first selected.
wxComboBox* Routenwahl(wxWindow& d) {
  wxComboBox* box = Kombi(d, res::IDC_ELLIPSOID, res::kEllipsoid, wxCB_READONLY);
  for (const Route& route : kRouten)
    if (route.enthalten()) box->Append(Text(route.eintrag), const_cast<Route*>(&route));
  box->SetSelection(0);
  return box;
}

// Creates the controls in tab order, which follows the screen from top to
// bottom and left to right; the braces create them in the order they list
// them. The field list shows eight rows; the status line keeps its size, five
// lines (a run to a long BL name with every warning takes four), and GTK
// breaks its text into lines at its width. The map and its line of two come
// last: they take no focus; the button of the map's view after them is the
// last stop of the tab order.
Steuerelemente ErzeugeFenster(wxWindow& d) {
  return {Beschriftung(d, res::kGkDatei),
          Pfadfeld(d, res::IDC_GK_FILE, res::kGkDatei),
          Knopf(d, res::IDC_SELECT_GK, res::kSelectGk),
          Knopf(d, res::IDC_ANALYSE, res::kAnalyse),
          MitHinweis(new wxListCtrl(&d, res::IDC_FELDLISTE, wxDefaultPosition,
                                    d.ConvertDialogToPixels(wxSize(230, 112)),
                                    wxLC_REPORT | wxBORDER_SUNKEN),
                     res::kFeldliste),
          Beschriftung(d, res::kZuweisung),
          Zuweisungswahl(d),
          Beschriftung(d, res::kEllipsoid),
          Routenwahl(d),
          MitHinweis(new wxCheckBox(&d, res::IDC_ZONENKENNUNG, Text(res::kZonenkennung.text)),
                     res::kZonenkennung),
          Beschriftung(d, res::kBlDatei),
          Pfadfeld(d, res::IDC_BL_FILE, res::kBlDatei),
          Knopf(d, res::IDC_SELECT_BL, res::kSelectBl),
          Knopf(d, res::IDC_START, res::kStart),
          Knopf(d, wxID_OK, res::kBeenden),
          MitHinweis(new wxStaticText(&d, res::IDC_STATUS, wxEmptyString, wxDefaultPosition,
                                      d.ConvertDialogToPixels(wxSize(230, 42)),
                                      wxST_NO_AUTORESIZE),
                     res::kStatus),
          MitHinweis(new Karte(&d, res::IDC_KARTE, d.ConvertDialogToPixels(wxSize(120, 92))),
                     res::kKarte),
          MitHinweis(new wxStaticText(&d, res::IDC_KARTENTEXT, Kartentext(std::nullopt),
                                      wxDefaultPosition, d.ConvertDialogToPixels(wxSize(120, 17)),
                                      wxST_NO_AUTORESIZE),
                     res::kKartentext),
          Knopf(d, res::IDC_KARTENANSICHT, res::kKartenansicht)};
}

// The buttons and boxes of the right-hand column, in dialog units.
const wxSize kRechterKnopf(57, 14);

// A label left of its field and level with its middle; the field takes
// `anteil` of the room the line gives.
wxSizer* Beschriftet(wxWindow& d, wxWindow* beschriftung, wxWindow* feld, int anteil) {
  auto* zeile = new wxBoxSizer(wxHORIZONTAL);
  zeile->Add(Mindestens(beschriftung, wxSize(44, -1)), wxSizerFlags().CentreVertical());
  zeile->AddSpacer(Breite(d, 3));
  zeile->Add(feld, wxSizerFlags(anteil).CentreVertical());
  return zeile;
}

// "GK-File:" or "Ausgabe BL:", the path field, which grows, and its
// "Select".
wxSizer* Pfadzeile(wxWindow& d, wxWindow* beschriftung, wxWindow* feld, wxWindow* select) {
  auto* zeile = new wxBoxSizer(wxHORIZONTAL);
  zeile->Add(Beschriftet(d, beschriftung, Mindestens(feld, wxSize(140, 14)), 1),
             wxSizerFlags(1));
  zeile->AddSpacer(Breite(d, 3));
  zeile->Add(Mindestens(select, wxSize(40, 14)));
  return zeile;
}

// "Ellipsoid:", its box and, beside it, whether a UTM easting has the zone
// in front.
wxSizer* Routenzeile(wxWindow& d, const Steuerelemente& s) {
  wxSizer* zeile = Beschriftet(d, s.ellipsoid_beschriftung,
                               Mindestens(s.ellipsoid, wxSize(100, -1)), 0);
  zeile->AddSpacer(Breite(d, 7));
  zeile->Add(s.zonenkennung, wxSizerFlags().CentreVertical());
  return zeile;
}

// "Analyse", and the box that says what a click on a row assigns.
wxSizer* Feldknoepfe(wxWindow& d, const Steuerelemente& s) {
  auto* spalte = new wxBoxSizer(wxVERTICAL);
  spalte->Add(Zeile(d, 25, Mindestens(s.analyse, kRechterKnopf)));
  spalte->Add(Zeile(d, 11, Mindestens(s.zuweisung_beschriftung, wxSize(57, 10))));
  spalte->Add(Mindestens(s.zuweisung, wxSize(57, -1)));
  // The map's view at the foot of the map.
  spalte->AddStretchSpacer();
  spalte->Add(Mindestens(s.kartenansicht, kRechterKnopf),
              wxSizerFlags().Border(wxBOTTOM, Hoehe(d, 7)));
  return spalte;
}

// Two columns: the files, the field list with the map, and the status line
// at the left, which grow with the dialog's width, the buttons at the
// right, which keep to its right edge, 10 dialog units from the "Select"
// buttons. The field list and the map grow with the dialog's height, the
// lines below keep to its bottom edge.
wxSizer* Anordnung(wxWindow& d, const Steuerelemente& s) {
  auto* raster = new wxFlexGridSizer(2, 0, Breite(d, 10));
  raster->AddGrowableCol(0);
  raster->AddGrowableRow(1);
  raster->Add(Zeile(d, 20, Pfadzeile(d, s.gk_beschriftung, s.gk_datei, s.select_gk),
                    wxSizerFlags(1)),
              wxSizerFlags().Expand());
  raster->Add(0, 0);
  // The map beside the list, its line under it. List and map share the
  // width in the ratio of their smallest widths (230 and 120 dialog units),
  // so that both grow from where they open.
  auto* karte = new wxBoxSizer(wxVERTICAL);
  karte->Add(s.karte, wxSizerFlags(1).Expand());
  karte->AddSpacer(Hoehe(d, 3));
  karte->Add(s.kartentext, wxSizerFlags().Expand());
  auto* felder = new wxBoxSizer(wxHORIZONTAL);
  felder->Add(s.feldliste, wxSizerFlags(23).Expand());
  felder->AddSpacer(Breite(d, 7));
  felder->Add(karte, wxSizerFlags(12).Expand());
  raster->Add(felder, wxSizerFlags().Expand().Border(wxBOTTOM, Hoehe(d, 7)));
  raster->Add(Feldknoepfe(d, s), wxSizerFlags().Expand());
  raster->Add(Zeile(d, 19, Routenzeile(d, s)));
  raster->Add(0, 0);
  raster->Add(Zeile(d, 21, Pfadzeile(d, s.bl_beschriftung, s.bl_datei, s.select_bl),
                    wxSizerFlags(1)),
              wxSizerFlags().Expand());
  raster->Add(Mindestens(s.start, kRechterKnopf));
  raster->Add(s.status, wxSizerFlags().Expand());
  // "Beenden" a little lower than the status line's top.
  raster->Add(Mindestens(s.beenden, kRechterKnopf), wxSizerFlags().Border(wxTOP, Hoehe(d, 2)));
  return MitRand(d, raster, wxSize(7, 7));
}

}  // namespace

CZEKOMATDlg::CZEKOMATDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      engine_(*this),
      dateiwaehler_(PlattformDateiwahl) {
  // An analysis labels the fields it finds to hold Rechtswert and Hochwert.
  engine_.setze_vorbelegen(true);
  ErzeugeSteuerelemente();

#if defined(__WXMSW__)
  // The about box's entry in the system menu, through wxWidgets' own copy of
  // that menu: only its items become menu events of the dialog (an item
  // appended to the menu's handle would be a WM_SYSCOMMAND that nobody
  // takes).
  if (wxMenu* menue = MSWGetSystemMenu()) {
    const wxString eintrag = Text(res::IDS_ABOUTBOX);
    if (!eintrag.empty()) {
      menue->AppendSeparator();
      menue->Append(IDM_ABOUTBOX, eintrag);
      Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZeigeInfo(); }, IDM_ABOUTBOX);
    }
  }
#endif

  wxIcon symbol;
  symbol.CopyFromBitmap(Programmsymbol(256));
  SetIcon(symbol);

  OeffneProtokoll();
  // The work begins with the GK file.
  gk_datei_->SetFocus();
}

CZEKOMATDlg::~CZEKOMATDlg() { BeendeFortschritt(); }

void CZEKOMATDlg::ErzeugeSteuerelemente() {
  SetTitle(Text(res::kHaupttitel));
  const Steuerelemente s = ErzeugeFenster(*this);
  gk_datei_ = s.gk_datei;
  m_listFelder = s.feldliste;
  zuweisung_ = s.zuweisung;
  bl_datei_ = s.bl_datei;
  ellipsoid_ = s.ellipsoid;
  zonenkennung_ = s.zonenkennung;
  status_ = s.status;
  karte_ = s.karte;
  kartentext_ = s.kartentext;
  kartenansicht_ = s.kartenansicht;
  // The size it opens with is the smallest.
  SetSizerAndFit(Anordnung(*this, s));
  ZeigeZonenkennung();
  VerbindeEreignisse();
}

const Route& CZEKOMATDlg::GewaehlteRoute() const {
  const int eintrag = Auswahl(*ellipsoid_);
  return eintrag >= 0 ? *static_cast<const Route*>(ellipsoid_->GetClientData(eintrag))
                      : OhneDatumsuebergang();
}

void CZEKOMATDlg::ZeigeZonenkennung() { zonenkennung_->Enable(GewaehlteRoute().utm()); }

void CZEKOMATDlg::VerbindeEreignisse() {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedSelectGk(); }, res::IDC_SELECT_GK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAnalyse(); }, res::IDC_ANALYSE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedSelectBl(); }, res::IDC_SELECT_BL);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedStart(); }, res::IDC_START);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { WechsleKartenansicht(); },
       res::IDC_KARTENANSICHT);
  ellipsoid_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ZeigeZonenkennung(); });
  // Enter in a path field does that field's next step.
  gk_datei_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnBnClickedAnalyse(); });
  bl_datei_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnBnClickedStart(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Beende(wxID_OK); }, wxID_OK);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Beende(wxID_CANCEL); });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& taste) {
    if (taste.GetKeyCode() == WXK_ESCAPE) Beende(wxID_CANCEL);
    else taste.Skip();
  });

  // A click on a row, also on one already selected: the list has settled its
  // selection and focus only after the mouse event.
  m_listFelder->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& maus) {
    maus.Skip();
    CallAfter(&CZEKOMATDlg::OnNMClickFeldliste);
  });

  // The columns share the list's width, also when it grows.
  m_listFelder->Bind(wxEVT_SIZE, [this](wxSizeEvent& ereignis) {
    ereignis.Skip();
    CallAfter(&CZEKOMATDlg::VerteileSpalten);
  });

  // The keyboard's way to the same assignment. The generic list passes its
  // keys to the list control first; a key taken here types nothing into the
  // list's search.
  m_listFelder->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& taste) {
    const std::optional<Kennzeichen> kennzeichen = TastenKennzeichen(taste);
    if (kennzeichen) BeschrifteFokuszeile(*kennzeichen);
    else taste.Skip();
  });

  // GTK has no system menu: the about box sits in a context menu.
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    wxMenu menue;
    menue.Append(IDM_ABOUTBOX, Text(res::IDS_ABOUTBOX));
    if (GetPopupMenuSelectionFromUser(menue) == IDM_ABOUTBOX) ZeigeInfo();
  });

  SetDropTarget(new GkDateiAblage(*this));
  gk_datei_->SetDropTarget(new GkDateiAblage(*this));
}

void CZEKOMATDlg::OeffneProtokoll() {
  TraceLog& log = engine_.log();
  if (log.offen() || !log.oeffne_im_profil()) return;
  log.schreibe_banner(Ortszeit());
}

void CZEKOMATDlg::Beende(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

wxString CZEKOMATDlg::Dateiordner() const {
  const wxString gk = gk_datei_->GetValue();
  if (!gk.empty()) {
    wxFileName datei(gk);
    datei.MakeAbsolute();
    if (datei.DirExists()) return datei.GetPath();
  }
  return wxGetHomeDir();
}

void CZEKOMATDlg::OnBnClickedSelectGk() {
  // The chooser selects the GK file shown, where it is there.
  const wxString gk = gk_datei_->GetValue();
  const wxString name = wxFileName::FileExists(gk) ? wxFileName(gk).GetFullName() : wxString();
  const std::optional<Gewaehlt> gewaehlt = dateiwaehler_(
      this, {false, FilterFuerPlattform(kGkFilter), Text("GK-Datei auswählen"), Dateiordner(),
             name});
  if (gewaehlt) GkDateiGewaehlt(gewaehlt->pfad);
}

void CZEKOMATDlg::GkDateiGewaehlt(const wxString& pfad) {
  FolgeBlDemGk(pfad);
  gk_datei_->ChangeValue(pfad);
}

void CZEKOMATDlg::BestaetigeBl(const wxString& bl) { bl_bestaetigt_ = {bl, gk_datei_->GetValue()}; }

void CZEKOMATDlg::FolgeBlDemGk(const wxString& neu) {
  const wxFileName alt_gk(gk_datei_->GetValue());
  const wxFileName bl(bl_datei_->GetValue());
  if (!alt_gk.HasName() || !bl.HasExt() || bl.GetPath() != alt_gk.GetPath() ||
      bl.GetName() != alt_gk.GetName())
    return;
  wxFileName neu_bl(neu);
  neu_bl.SetExt(bl.GetExt());
  bl_datei_->ChangeValue(neu_bl.GetFullPath());
}

void CZEKOMATDlg::AnalysiereBeimZeigen(const wxString& pfad) {
  GkDateiGewaehlt(pfad);
  CallAfter(&CZEKOMATDlg::OnBnClickedAnalyse);
}

void CZEKOMATDlg::OnBnClickedSelectBl() {
  // Proposed: the GK file's name with the extension ".bl".
  wxFileName vorschlag(gk_datei_->GetValue());
  if (vorschlag.HasName()) vorschlag.SetExt("bl");
  const wxString name = vorschlag.GetFullName();
  const std::optional<Gewaehlt> gewaehlt = dateiwaehler_(
      this, {true, FilterFuerPlattform(BlFilter().c_str()), Text("BL-Datei auswählen"), Dateiordner(),
             name});
  if (gewaehlt) {
    // The chooser has asked before a file of that name is replaced; the
    // filter shown decides the extension (".bl" under "Alle" for a name
    // without one), and with it a name the chooser may not have asked about.
    BestaetigeBl(gewaehlt->pfad);
    wxString bl = NameFuerFilter(gewaehlt->pfad, gewaehlt->filterendung);
    if (!wxFileName(bl).HasExt()) bl += ".bl";
    bl_datei_->ChangeValue(bl);
  }
}

bool CZEKOMATDlg::DarfBlErsetzen() {
  // Not where the engine refuses the run for its files: the GK file shown
  // is not the one analysed, or the BL file is the GK file.
  const wxString bl = bl_datei_->GetValue();
  const std::string gk = Pfad(gk_datei_->GetValue());
  const bool bestaetigt =
      bl == bl_bestaetigt_.bl && IstDieselbeDatei(Pfad(bl_bestaetigt_.gk), gk);
  if (bestaetigt || !wxFileName::FileExists(bl) ||
      !IstDieselbeDatei(engine_.tabelle().gk_datei(), gk) || IstDieselbeDatei(gk, Pfad(bl)))
    return true;
  // A GeoPackage keeps its other layers: only the run's layer is replaced.
  wxString frage = wxString::Format(Text("Die BL-Datei %s gibt es schon. Ersetzen?"), bl);
  if (FormatNachDateiname(Pfad(bl)) == Ausgabeformat::GeoPackage) {
    const GeoPackageInhalt inhalt = Inhalt(Pfad(bl));
    if (inhalt.ist_geopackage && !inhalt.ebene) return true;  // a layer more, nothing replaced
    if (inhalt.ebene)
      frage = wxString::Format(Text("Die Ebene %s der GeoPackage-Datei %s gibt es schon. Ersetzen?"),
                               wxString::FromUTF8(*inhalt.ebene), bl);
  }
  if (MessageBox(frage, std::nullopt, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES)
    return false;
  BestaetigeBl(bl);
  return true;
}

void CZEKOMATDlg::OnBnClickedAnalyse() {
  if (engine_.beschaeftigt()) return;
  StarteFortschritt(Text("Analyse"));
  const AnalyseErgebnis ergebnis = engine_.analysiere(Pfad(gk_datei_->GetValue()));
  BeendeFortschritt();
  if (ergebnis == AnalyseErgebnis::Abgeschlossen) {
    FuelleFeldliste();
    ZeigeKarte(engine_.anfangspunkte());
  }
  ZeigeStatus(
      StatusNachAnalyse(ergebnis, engine_.tabelle().feld_anzahl(), engine_.vorschlag()));
}

void CZEKOMATDlg::ZeigeStatus(const wxString& text) {
  // Plain text: an "&" in a file name is no mnemonic.
  status_->SetLabelText(text);
}

void CZEKOMATDlg::FuelleFeldliste() {
  m_listFelder->ClearAll();
  m_listFelder->InsertColumn(0, Text("Position"), wxLIST_FORMAT_LEFT);
  m_listFelder->InsertColumn(1, Text("In Zeile 1"), wxLIST_FORMAT_CENTRE);
  m_listFelder->InsertColumn(2, Text("Feld"), wxLIST_FORMAT_LEFT);
  m_listFelder->InsertColumn(3, Text("Format"), wxLIST_FORMAT_LEFT);
  const FeldTabelle& tabelle = engine_.tabelle();
  for (int r = 0; r < tabelle.feld_anzahl(); ++r) {
    const FeldSatz& satz = tabelle.satz(r);
    const long zeile = m_listFelder->InsertItem(r, wxString::Format("%d", r + 1));
    m_listFelder->SetItem(zeile, 1, Feldtext(satz.feld));
    m_listFelder->SetItem(zeile, 2, Feldtext(Feldname(satz, r + 1)));
  }
  ZeigeKennzeichen();
  VerteileSpalten();
}

int CZEKOMATDlg::Spaltenbreite(int spalte) const {
  wxListItem kopf;
  kopf.SetMask(wxLIST_MASK_TEXT);
  m_listFelder->GetColumn(spalte, kopf);
  int breite = m_listFelder->GetTextExtent(kopf.GetText()).x;
  for (int r = 0; r < m_listFelder->GetItemCount(); ++r)
    breite = std::max(breite, m_listFelder->GetTextExtent(m_listFelder->GetItemText(r, spalte)).x);
  return breite + 2 * m_listFelder->GetCharWidth();
}

void CZEKOMATDlg::VerteileSpalten() {
  if (m_listFelder->GetColumnCount() == 0) return;
  // "Position", "Feld" and "Format" as wide as their texts ("Feld", whose
  // names may be long, a third of the list at most), "In Zeile 1" the rest:
  // every column shows, and nothing scrolls sideways.
  int breite = m_listFelder->GetClientSize().x;
  if (m_listFelder->GetItemCount() > m_listFelder->GetCountPerPage())
    breite -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_listFelder);
  int rest = breite;
  for (const int spalte : {0, 2, 3}) {
    const int spaltenbreite = std::min(Spaltenbreite(spalte), breite / 3);
    m_listFelder->SetColumnWidth(spalte, spaltenbreite);
    rest -= spaltenbreite;
  }
  m_listFelder->SetColumnWidth(1, std::max(rest, 0));
}

void CZEKOMATDlg::ZeigeKennzeichen() {
  // The list holds one row per record: it is filled only from a table that
  // a completed analysis has put in force.
  const FeldTabelle& tabelle = engine_.tabelle();
  for (int r = 0; r < tabelle.feld_anzahl(); ++r)
    m_listFelder->SetItem(r, 3, Text(KennzeichenText(tabelle.satz(r).kennzeichen)));
}

void CZEKOMATDlg::OnNMClickFeldliste() {
  // The selection is read from the box itself.
  BeschrifteFokuszeile(KennzeichenDesEintrags(Auswahl(*zuweisung_)));
}

void CZEKOMATDlg::BeschrifteFokuszeile(Kennzeichen kennzeichen) {
  if (engine_.beschaeftigt()) return;
  // The generic list always shows its selection, also without the focus.
  const int zeilen = m_listFelder->GetItemCount();
  const long beide = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  int zeile = 0;
  while (zeile < zeilen && m_listFelder->GetItemState(zeile, beide) != beide) ++zeile;
  if (zeile == zeilen || zeile >= engine_.tabelle().feld_anzahl()) return;

  // A label that another row carried moves to this one: every row is shown
  // anew.
  engine_.tabelle().setze_kennzeichen(zeile, kennzeichen);
  ZeigeKennzeichen();
  ZeigeKarte(engine_.anfangspunkte());
}

void CZEKOMATDlg::ZeigeKarte(std::optional<Kartenpunkte> karte) {
  kartentext_->SetLabelText(Kartentext(karte));
  karte_->zeige(karte ? std::move(karte->punkte) : std::vector<Kartenpunkt>());
}

void CZEKOMATDlg::WechsleKartenansicht() {
  const bool ganz = karte_->ansicht() == Karte::Ansicht::GanzDeutschland;
  karte_->setze_ansicht(ganz ? Karte::Ansicht::Ausschnitt : Karte::Ansicht::GanzDeutschland);
  kartenansicht_->SetLabel(Text(ganz ? res::kGanzDeutschland : res::kKartenansicht.text));
}

void CZEKOMATDlg::OnBnClickedStart() {
  if (engine_.beschaeftigt()) return;
  if (!DarfBlErsetzen()) {
    ZeigeStatus(Text("Keine Umrechnung: Die BL-Datei bleibt, wie sie ist."));
    return;
  }
  StarteFortschritt(Text("Umrechnung"));
  // The run takes the files and the ellipsoid that the controls show at its
  // start. It converts the file that the "GK-File:" field names; the engine
  // refuses it unless the field list was found in that file.
  const wxString bl = bl_datei_->GetValue();
  const LaufZiel ziel = Umrechnung();
  lauf_uhr_.Start();
  const LaufErgebnis ergebnis = engine_.starte(Pfad(gk_datei_->GetValue()), ziel);
  const double sekunden = static_cast<double>(lauf_uhr_.Time()) / 1000.0;
  BeendeFortschritt();
  ZeigeStatus(StatusNachLauf(ergebnis, wxFileName(bl).GetFullName(), *ziel.route, sekunden));
  if (ergebnis.status == LaufStatus::Fertig) {
    BestaetigeBl(bl);
    ZeigeKarte(engine_.laufpunkte());
  }
}

LaufZiel CZEKOMATDlg::Umrechnung() {
  LaufZiel ziel;
  ziel.bl_pfad = Pfad(bl_datei_->GetValue());
  ziel.format = FormatNachDateiname(ziel.bl_pfad);
  ziel.route = &GewaehlteRoute();
  ziel.zonenkennung = ziel.route->utm() && zonenkennung_->IsChecked();
  return ziel;
}

void CZEKOMATDlg::ZeigeInfo() {
  CAboutDlg dlgAbout(this);
  dlgAbout.ShowModal();
}

int CZEKOMATDlg::MessageBox(const wxString& text, const std::optional<wxString>& caption,
                            long style) {
  wxMessageDialog box(this, text, caption.value_or(wxTheApp->GetAppName()), style);
  // German whatever the system's language: GTK would name its own buttons.
  if (style & wxYES_NO) box.SetYesNoLabels(Text("&Ja"), Text("&Nein"));
  return box.ShowModal();
}

void CZEKOMATDlg::melde(const Meldung& meldung) {
  // A message box replaces the progress dialog; if the work goes on for long,
  // a new one comes up.
  BeendeFortschritt();
  fortschritt_uhr_.Start();
  // The texts name files by the bytes of their paths, which need not be UTF-8.
  std::optional<wxString> titel;
  if (meldung.titel) titel = Utf8OderLatin1(*meldung.titel);
  // The time the box stands is not the run's.
  lauf_uhr_.Pause();
  MessageBox(Utf8OderLatin1(meldung.text), titel, Stil(meldung.symbol));
  lauf_uhr_.Resume();
}

void CZEKOMATDlg::StarteFortschritt(const wxString& titel) {
  fortschritt_titel_ = titel;
  fortschritt_uhr_.Start();
}

void CZEKOMATDlg::BeendeFortschritt() { fortschritt_.reset(); }

bool CZEKOMATDlg::weiter(const Fortschritt& stand) {
  constexpr int kSkala = 1000;
  if (!fortschritt_) {
    if (stand.letzte || fortschritt_uhr_.Time() < fortschritt_ab_ms_) return true;
    fortschritt_ = std::make_unique<wxProgressDialog>(
        fortschritt_titel_, Text("Bitte warten …"), kSkala, this,
        wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_AUTO_HIDE);
  }
  const double anteil =
      stand.groesse > 0 ? static_cast<double>(stand.gelesen) / static_cast<double>(stand.groesse) : 0;
  const int wert = std::min(kSkala - 1, static_cast<int>(anteil * kSkala));
  const wxString text =
      stand.durchgang > 0
          ? wxString::Format(Text("Durchgang %d: Zeile %lld"), stand.durchgang,
                             static_cast<long long>(stand.zeilen))
          : wxString::Format(Text("Zeile %lld"), static_cast<long long>(stand.zeilen));
  if (!fortschritt_->Update(wert, text)) return false;
  // After the run's last question its output takes the BL file's place: the
  // bar at its end finishes the progress dialog, which from then on takes
  // no cancel. Without a text, this update yields to the event loop only
  // before it looks whether "Abbrechen" was pressed (on Windows, where the
  // dialog runs in a thread of its own, under the lock its button takes),
  // so that a click is either a cancel or comes too late.
  return !stand.letzte || fortschritt_->Update(kSkala);
}

}  // namespace zekomat::app
