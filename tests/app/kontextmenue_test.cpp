// The context menu of the main dialog: a right click on the dialog offers
// the about box.
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>

#include "tests/app/dialoghilfe.h"

namespace zekomat::app::test {
namespace {

constexpr int kInfoEintrag = 0x0010;

// A point of the dialog's client area that no control covers.
wxPoint LeereStelle(wxWindow& dialog) {
  const wxSize groesse = dialog.GetClientSize();
  for (int y = groesse.y - 4; y > 0; y -= 4) {
    for (int x = 4; x < groesse.x; x += 4) {
      bool frei = true;
      for (wxWindow* kind : dialog.GetChildren())
        if (kind->IsShown() && kind->GetRect().Inflate(4).Contains(x, y)) frei = false;
      if (frei) return {x, y};
    }
  }
  return {-1, -1};
}

// The popup menu runs a loop of its own until it closes; meanwhile a timer
// types the keys into it. A menu still open after a few seconds is closed
// by force.
class Popupbediener {
 public:
  Popupbediener(wxWindow& fenster, std::vector<int> tasten) : tasten_(std::move(tasten)) {
    fenster.Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& ereignis) {
      if (ereignis.IsPopup() && !geoeffnet) {
        geoeffnet = offen = true;
        menue_ = ereignis.GetMenu();
        offen_seit_ = std::chrono::steady_clock::now();
        for (const wxMenuItem* eintrag : menue_->GetMenuItems())
          eintraege.emplace_back(eintrag->GetId(), eintrag->GetItemLabel());
      }
      ereignis.Skip();
    });
    fenster.Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& ereignis) {
      if (ereignis.GetMenu() == menue_) offen = false;
      ereignis.Skip();
    });
    uhr_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    uhr_.Start(20);
  }
  ~Popupbediener() { uhr_.Stop(); }

  bool geoeffnet = false;
  bool offen = false;
  std::vector<std::pair<int, wxString>> eintraege;
  bool getippt = false;
  bool zwangsweise_geschlossen = false;

 private:
  void Tick() {
    if (!offen || !menue_->m_popupShown || beschaeftigt_) return;
    beschaeftigt_ = true;
    const auto offen = std::chrono::steady_clock::now() - offen_seit_;
    if (!getippt && offen > std::chrono::milliseconds(300)) {
      getippt = true;
      wxUIActionSimulator simulator;
      for (const int taste : tasten_) simulator.Char(taste);
    } else if (offen > std::chrono::seconds(4)) {
      // Ends the menu's loop, as if nothing had been chosen.
      zwangsweise_geschlossen = true;
      menue_->m_popupShown = false;
    }
    beschaeftigt_ = false;
  }

  std::vector<int> tasten_;
  wxMenu* menue_ = nullptr;  // valid only while it is open
  wxTimer uhr_;
  std::chrono::steady_clock::time_point offen_seit_;
  bool beschaeftigt_ = false;
};

// Keys typed into the open menu, and whether the about box follows.
struct KontextFall {
  const char* name;
  std::vector<int> tasten;
  bool info;
};
void PrintTo(const KontextFall& fall, std::ostream* os) { *os << fall.name; }

class KontextmenueTest : public DialogTest, public testing::WithParamInterface<KontextFall> {};

TEST_P(KontextmenueTest, RightClickOnTheDialog) {
  const KontextFall& fall = GetParam();
  Zeige();
  const wxPoint stelle = LeereStelle(Dlg());
  ASSERT_NE(stelle, wxPoint(-1, -1)) << "the dialog has no free spot";

  Popupbediener bediener(Dlg(), fall.tasten);
  wxUIActionSimulator simulator;
  simulator.MouseMove(Dlg().ClientToScreen(stelle));
  Pumpe(30);
  simulator.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(WarteBis([&] { return bediener.geoeffnet; })) << "no popup menu came up";
  EXPECT_TRUE(WarteBis([&] { return !bediener.offen; }, 6000));
  EXPECT_TRUE(bediener.getippt);
  EXPECT_FALSE(bediener.zwangsweise_geschlossen) << "the keys did not reach the menu";
  Pumpe(50);

  EXPECT_EQ(bediener.eintraege, (std::vector<std::pair<int, wxString>>{
                                    {kInfoEintrag, wxString::FromUTF8("&Info über ZEKOMAT...")}}));
  if (fall.info) {
    ASSERT_EQ(modal_.andere.size(), 1u);
    EXPECT_TRUE(modal_.andere[0].ist_info);
    EXPECT_EQ(modal_.andere[0].titel, wxString::FromUTF8("Info über ZEKOMAT"));
    EXPECT_EQ(modal_.andere[0].eltern, &Dlg());
  } else {
    EXPECT_TRUE(modal_.andere.empty());
  }
  EXPECT_TRUE(modal_.boxen.empty());
  EXPECT_TRUE(Dlg().IsShown()) << "the dialog stays open";
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, KontextmenueTest,
    testing::Values(KontextFall{"EintragGewaehlt", {WXK_DOWN, WXK_RETURN}, true},
                    KontextFall{"MenueVerworfen", {WXK_ESCAPE}, false}),
    [](const testing::TestParamInfo<KontextFall>& info) { return info.param.name; });

}  // namespace
}  // namespace zekomat::app::test
