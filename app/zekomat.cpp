// The ZEKOMAT program: one modal dialog, then the end. "zekomat DATEI" puts
// the GK file DATEI into the dialog and analyses it at once.
#include <wx/app.h>
#include <wx/filename.h>

#include "app/fenster.h"
#include "app/zekomatdlg.h"
#include "engine/engine.h"

namespace zekomat::app {

class CZEKOMATApp : public wxApp {
 public:
  // The program's name, the caption of message boxes without a caption of
  // their own, is the executable's file name without extension.
  // wxWidgets keeps GTK from taking the user's locale at its start, so
  // every category is still "C" here.
  bool OnInit() override {
    WaehleMeldungssprache();
    WaehleDeutscheWxTexte();
    return true;
  }

  int OnRun() override {
    CZEKOMATDlg dlg(nullptr);
    if (argc > 1 && !argv[1].empty())
      dlg.AnalysiereBeimZeigen(wxFileName(argv[1]).GetAbsolutePath());
    SetTopWindow(&dlg);
    dlg.ShowModal();
    SetTopWindow(nullptr);
    return 0;
  }
};

}  // namespace zekomat::app

wxIMPLEMENT_APP(zekomat::app::CZEKOMATApp);
