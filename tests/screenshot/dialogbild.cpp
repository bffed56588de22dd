// Makes the pictures of the dialog for the documentation: the example file
// analysed, Rechtswert and Hochwert assigned, converted onto WGS84; or,
// with --vertauscht, a file of points around Dresden analysed with
// Rechtswert and Hochwert swapped, as a "Y;X" header read the wrong way
// would have them, before any run. Run under a display (Xvfb will do) in an
// empty folder, which gets the GK file and its BL file, so that the picture
// shows no folder of the machine; writes the PNG named on the command line.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>

#include "app/zekomatdlg.h"
#include "res/ressourcen.h"

namespace {

using zekomat::app::CZEKOMATDlg;

// Closes the analysis's message box at once; it is not part of the picture.
class BoxenSchliessen : public wxModalDialogHook {
 protected:
  int Enter(wxDialog*) override { return wxID_OK; }
  void Exit(wxDialog*) override {}
};

void Zuweisen(CZEKOMATDlg& dlg, int zeile, int eintrag) {
  wxStaticCast(dlg.FindWindow(zekomat::res::IDC_ZUWEISUNG), wxComboBox)->SetSelection(eintrag);
  for (long r = 0; r < dlg.m_listFelder->GetItemCount(); ++r)
    dlg.m_listFelder->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  dlg.m_listFelder->SetItemState(zeile, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  dlg.OnNMClickFeldliste();
}

// 48 points of a survey around Dresden (zone 5) as a "Y;X" file: the
// Rechtswert in the column headed "Y", as German surveying calls it.
bool SchreibeDresden(const char* pfad) {
  std::FILE* datei = std::fopen(pfad, "w");
  if (datei == nullptr) return false;
  std::fprintf(datei, "Nr;Y;X\n");
  for (int i = 0; i < 48; ++i)
    std::fprintf(datei, "%d;%.3f;%.3f\n", 101 + i, 5404000 + (i % 8) * 2150.5,
                 5652000 + (i / 8) * 1730.25);
  return std::fclose(datei) == 0;
}

bool SpeichereBild(wxWindow& fenster, const char* pfad) {
  GdkWindow* gdk = gtk_widget_get_window(fenster.GetHandle());
  if (gdk == nullptr) return false;
  GdkPixbuf* bild = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk),
                                               gdk_window_get_height(gdk));
  if (bild == nullptr) return false;
  const bool ok = gdk_pixbuf_save(bild, pfad, "png", nullptr, nullptr);
  g_object_unref(bild);
  return ok;
}

}  // namespace

class Dialogbild : public wxApp {
 public:
  bool OnInit() override {
    const bool vertauscht = argc == 3 && argv[2] == "--vertauscht";
    if (argc != 2 && !vertauscht) {
      std::fprintf(stderr, "Aufruf: %s BILD.png [--vertauscht]\n", argv[0].utf8_str().data());
      return false;
    }
    ziel_ = argv[1].utf8_string();
    boxen_.Register();
    const char* gk = vertauscht ? "dresden.csv" : "beispiel.pp";
    if (!(vertauscht ? SchreibeDresden(gk) : wxCopyFile(ZEKOMAT_BEISPIEL, gk))) return false;
    auto* dlg = new CZEKOMATDlg(nullptr);
    dlg->GkDateiGewaehlt(gk);
    dlg->Show();
    // The pointer off the dialog: a tooltip would cover part of the picture.
    wxUIActionSimulator().MouseMove(0, 0);
    dlg->OnBnClickedAnalyse();
    if (vertauscht) {
      Zuweisen(*dlg, 1, 2);  // field 2, "Y": Hochwert
      Zuweisen(*dlg, 2, 1);  // field 3, "X": Rechtswert
    } else {
      Zuweisen(*dlg, 1, 1);  // field 2: Rechtswert
      Zuweisen(*dlg, 2, 2);  // field 3: Hochwert
      // "Rechtswert", the longest entry, and WGS84.
      wxStaticCast(dlg->FindWindow(zekomat::res::IDC_ZUWEISUNG), wxComboBox)->SetSelection(1);
      wxStaticCast(dlg->FindWindow(zekomat::res::IDC_ELLIPSOID), wxComboBox)->SetSelection(1);
      wxStaticCast(dlg->FindWindow(zekomat::res::IDC_BL_FILE), wxTextCtrl)
          ->ChangeValue("beispiel.bl");
      dlg->OnBnClickedStart();  // the status line says what the run did
    }
    // Let the window draw itself before its picture is taken.
    zeit_.Bind(wxEVT_TIMER, [this, dlg](wxTimerEvent&) {
      const bool ok = SpeichereBild(*dlg, ziel_.c_str());
      if (!ok) std::fprintf(stderr, "Das Bild konnte nicht gespeichert werden.\n");
      ergebnis_ = ok ? 0 : 1;
      dlg->Destroy();
    });
    zeit_.StartOnce(1500);
    return true;
  }
  int OnExit() override { return ergebnis_; }
  int OnRun() override {
    wxApp::OnRun();
    return ergebnis_;
  }

 private:
  BoxenSchliessen boxen_;
  wxTimer zeit_;
  std::string ziel_;
  int ergebnis_ = 1;
};

wxIMPLEMENT_APP(Dialogbild);
