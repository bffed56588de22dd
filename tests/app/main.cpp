// The dialog tests start wxWidgets themselves: GoogleTest runs inside a
// started wx application with an active event loop, wx log messages go to
// stderr instead of a modal box, and a failed wx assertion fails the current
// test instead of opening a dialog.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "app/fenster.h"
#include "app/zekomatdlg.h"
#include "meldung/fehlergrund.h"

class TestApp : public wxApp {
 public:
  // The base class would parse the command line, which belongs to GoogleTest.
  // The messages of the C library and wxWidgets' texts as the program has
  // them.
  bool OnInit() override {
    zekomat::WaehleMeldungssprache();
    zekomat::app::WaehleDeutscheWxTexte();
    return true;
  }
};

namespace {

void MeldeAssertion(const wxString& datei, int zeile, const wxString& funktion,
                    const wxString& bedingung, const wxString& text) {
  std::fprintf(stderr, "wx assertion %s:%d in %s: \"%s\" %s\n",
               static_cast<const char*>(datei.utf8_str()), zeile,
               static_cast<const char*>(funktion.utf8_str()),
               static_cast<const char*>(bedingung.utf8_str()),
               static_cast<const char*>(text.utf8_str()));
  ADD_FAILURE_AT(static_cast<const char*>(datei.utf8_str()), zeile)
      << "wx assertion \"" << bedingung.utf8_str() << "\" in " << funktion.utf8_str() << ": "
      << text.utf8_str();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);

  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "wxWidgets could not be started (no display?)\n");
    return 2;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxSetAssertHandler(MeldeAssertion);
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    return 2;
  }
  // No main loop runs: a deleted last window must not try to end one.
  wxTheApp->SetExitOnFrameDelete(false);

  int ergebnis = 0;
  {
    // The tests run as inside a running program: wxYield, CallAfter and
    // timers find an active event loop.
    wxGUIEventLoop schleife;
    wxEventLoopActivator aktiv(&schleife);
    ergebnis = RUN_ALL_TESTS();
  }

  wxTheApp->OnExit();
  wxEntryCleanup();
  return ergebnis;
}
