// The ZEKOMAT program: one modal dialog, then the end. It takes no
// command-line arguments.
#include <wx/app.h>

#include "app/vorlage.h"
#include "app/zekomatdlg.h"
#include "file/fehlergrund.h"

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
    SetTopWindow(&dlg);
    dlg.ShowModal();
    SetTopWindow(nullptr);
    return 0;
  }
};

}  // namespace zekomat::app

wxIMPLEMENT_APP(zekomat::app::CZEKOMATApp);
