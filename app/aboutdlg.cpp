/*
 * Builds the about box from its dialog template, then centres it at its final size.
 */
#include "app/vorlage.h"
#include "app/zekomatdlg.h"

namespace zekomat::app {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  BaueVorlage(*this, res::kInfodialog);
  CentreOnParent();
}

}  // namespace zekomat::app
