// The main menu's panel switching: which panels each operation shows and hides, the top-bar label,
// the coin shop without a network, the career button with and without a career scene, and going back
// with Escape / B.
#include "game/flow/menu_canvas_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/local_remote_config_service.h"
#include "engine/services/remote_config_service.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

using Panels = std::map<std::string, bool>;  // panel name -> shown

// Loading scene 1 runs Build, which fills m and panels with pointers into that scene; until Open
// has run, m is null and panels is empty. Scene 3 is an empty target for the free mode test.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.scenes().Add(1, "Main menu sahnesi", [this](engine::Scene& s) { Build(s); });
    rt.scenes().Add(3, "free-drive", [](engine::Scene&) {});
  }
  // The host stays inactive until every reference is set and is switched on last, so the manager
  // first becomes active with its panels and label in place.
  void Build(engine::Scene& s) {
    engine::SceneObject& host = s.CreateObject("Menu");
    host.SetActive(false);
    m = &host.AddComponent<MenuCanvasManager>();
    // One call ties three things together: the object's starting state, the manager's reference to
    // it and the entry the tests look up by name. A panel missing from this map would go unchecked
    // by Shown.
    auto panel = [&](const char* name, bool shown, engine::Ref<engine::SceneObject>& ref) {
      engine::SceneObject& o = s.CreateObject(name);
      o.SetActive(shown);
      ref = &o;
      panels[name] = &o;
    };
    panel("Loading", false, m->LoadingPanel);
    panel("Main", true, m->MainMenuPanel);
    panel("Career", false, m->CareerModePanel);
    panel("SettingsButton", true, m->SettingsButton);
    panel("Customize", false, m->CustomizePanel);
    panel("Settings", false, m->SettingsPanel);
    panel("Shop", false, m->ShopPanel);
    panel("CarShop", false, m->CarShopPanel);
    panel("SelectMode", false, m->SelectModePanel);
    panel("Offers", false, m->SpecialOffersPanel);
    panel("NoConnection", false, m->NoConnectionPanel);
    panel("Upgrade", false, m->UpgradePanel);
    panel("MetaCam", true, m->MetaCam);
    auto& label = s.CreateObject("TopBar").AddComponent<engine::Text>();
    // The expected label whenever the menu is back on its main panel.
    label.text = "GARAGE";
    m->MenuTopBarText = &label;
    host.SetActive(true);
  }
  void Open() { ASSERT_TRUE(rt.LoadScene(1)); }
  // Reads each object's own active flag, so a hidden parent would not change the result.
  Panels Shown() const {
    Panels out;
    for (const auto& [name, o] : panels) out[name] = o->activeSelf();
    return out;
  }
  // Turns seconds into whole frames at 60 per second. Adding 0.5 before the cast rounds to the
  // nearest frame: 0.2 s gives 12.5, cut to 12 frames.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) rt.Frame(1 / 60.0f);
  }

  engine::Runtime rt;
  MenuCanvasManager* m = nullptr;
  std::map<std::string, engine::SceneObject*> panels;
};

// The steps run in order on one menu, each starting from the state the step before it left. Moving
// or removing a step changes what the later ones start from.
TEST_F(MenuTest, EachSwitchShowsAndHidesItsPanelsAndSetsTheTopBar) {
  struct Step {
    const char* what;
    std::function<void(MenuCanvasManager&, int)> op;
    // Every opening step passes 0. The closing steps use 1, 2 and -1 between them, so closing is
    // not tied to the value 1.
    int value;
    Panels changed;  // panels whose state the step sets, with that state
    // The whole label expected after the step, given even when the step leaves the label alone.
    const char* topBar;
  };
  using M = MenuCanvasManager;
  const Step steps[] = {
      {"car shop opens",
       &M::MaintoCarShop,
       0,
       {{"CarShop", true}, {"Main", false}, {"SettingsButton", false}},
       "CAR SHOP"},
      {"upgrade from the car shop", &M::CustomizetoUpdatePanel, 0, {{"Upgrade", true}, {"CarShop", false}}, "UPGRADE"},
      {"back from upgrade keeps the top bar",
       &M::CustomizetoUpdatePanel,
       1,
       {{"Upgrade", false}, {"CarShop", true}},
       "UPGRADE"},
      {"car shop closes",
       &M::MaintoCarShop,
       1,
       {{"CarShop", false}, {"Main", true}, {"SettingsButton", true}},
       "GARAGE"},
      {"customise opens",
       &M::MaintoCustomize,
       0,
       {{"Customize", true}, {"Main", false}, {"SettingsButton", false}},
       "CUSTOMIZE"},
      {"customise closes",
       &M::MaintoCustomize,
       2,
       {{"Customize", false}, {"Main", true}, {"SettingsButton", true}},
       "GARAGE"},
      {"mode select opens", &M::MaintoSelectMode, 0, {{"SelectMode", true}, {"Main", false}}, "GARAGE"},
      {"mode select closes", &M::MaintoSelectMode, 1, {{"SelectMode", false}, {"Main", true}}, "GARAGE"},
      {"career opens", &M::MaintoCareerMode, 0, {{"Career", true}, {"Main", false}}, "GARAGE"},
      {"career closes", &M::MaintoCareerMode, -1, {{"Career", false}, {"Main", true}}, "GARAGE"},
      {"settings open with 0", &M::SettingsPanelOnOff, 0, {{"Settings", true}}, "GARAGE"},
      {"settings close with 1", &M::SettingsPanelOnOff, 1, {{"Settings", false}}, "GARAGE"},
      {"offers open", &M::SpecialOffersOnOff, 0, {{"Offers", true}}, "GARAGE"},
      {"offers close", &M::SpecialOffersOnOff, 1, {{"Offers", false}}, "GARAGE"},
      {"coin shop opens", &M::ShopPanelOnOff, 0, {{"Shop", true}, {"NoConnection", false}}, "GARAGE"},
      {"coin shop closes", &M::ShopPanelOnOff, 1, {{"Shop", false}}, "GARAGE"},
      {"free mode hides the menu", &M::MaintoFreeMode, 0, {{"Main", false}, {"SettingsButton", false}}, "GARAGE"},
      {"and shows it again", &M::MaintoFreeMode, 1, {{"Main", true}, {"SettingsButton", true}}, "GARAGE"},
      {"the garage camera hides", &M::GarageCamChanger, 0, {{"MetaCam", false}}, "GARAGE"},
      {"and shows", &M::GarageCamChanger, 1, {{"MetaCam", true}}, "GARAGE"},
  };
  Open();
  // The expectation starts from the real opening state and gathers each step's changes. Comparing
  // the full map means a panel that moves without being listed in the step fails too.
  Panels expected = Shown();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.op(*m, step.value);
    for (const auto& [name, shown] : step.changed) expected[name] = shown;
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(m->topBarText(), step.topBar);
  }
  // The table ends with Customize hidden and the label at GARAGE, so the open panel and the new
  // label both come from this call.
  m->CarShopToCustomizeScreen();
  EXPECT_FALSE(panels["CarShop"]->activeSelf());
  EXPECT_TRUE(panels["Customize"]->activeSelf());
  EXPECT_EQ(m->topBarText(), "CUSTOMIZE");
}

TEST_F(MenuTest, WithoutANetworkTheCoinShopGivesWayToTheNoConnectionNote) {
  auto remote = std::make_unique<engine::LocalRemoteConfigService>(std::vector<std::filesystem::path>{});
  // Set before the service is moved into its system, because the unique_ptr is empty afterwards.
  remote->offline = true;
  rt.AddSystem(std::make_unique<engine::RemoteConfigSystem>(std::move(remote)));
  Open();
  // The closing value 1 is tried as well as 0: offline, both leave the note showing and the shop
  // hidden.
  for (int value : {0, 1}) {
    m->ShopPanelOnOff(value);
    EXPECT_TRUE(panels["NoConnection"]->activeSelf());
    EXPECT_FALSE(panels["Shop"]->activeSelf());
  }
}

// The two runs bracket the delay. 2.9 s is 174 frames and still shows the menu; 12 more frames
// make 186, or 3.1 s, and by then the career scene is active.
TEST_F(MenuTest, TheCareerButtonLoadsTheCareerSceneAfterItsLoadingPanel) {
  rt.scenes().Add(12, "career", [](engine::Scene&) {});
  Open();
  m->CareerSceneLoader();
  m->CareerSceneLoader();  // a second press does not load twice
  EXPECT_TRUE(panels["Loading"]->activeSelf());
  Run(2.9f);
  EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
  Run(0.2f);
  EXPECT_EQ(rt.activeScene().name(), "career");
}

TEST_F(MenuTest, WithoutACareerSceneTheMenuStaysUsable) {
  Open();
  // Capturing starts after Open, so lines logged while the menu loads are not counted.
  engine::LogCapture log;
  m->CareerSceneLoader();
  // 192 frames go past the 3.1 s by which a registered career scene has loaded, so the failed load
  // has already happened when the panel is checked.
  Run(3.2f);
  EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
  EXPECT_FALSE(panels["Loading"]->activeSelf()) << "a loading panel left up locks the menu";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(MenuTest, FreeModeLoadsTheSceneValue) {
  Open();
  // 3 is the number the fixture registered free-drive under. Unlike the career button, this path
  // needs just one frame after SceneLoader.
  m->SceneValueChanger(3);
  m->LoadingPanelOn();
  m->SceneLoader();
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(rt.activeScene().name(), "free-drive");
}

TEST_F(MenuTest, BackClosesThePanelOnTopFirst) {
  Open();
  // Leaves four things to close. Upgrade was opened from the car shop and hid it, so closing
  // Upgrade has to bring the car shop back before that can be closed in turn.
  m->MaintoCarShop(0);
  m->CustomizetoUpdatePanel(0);
  m->SettingsPanelOnOff(0);
  m->ShopPanelOnOff(0);
  int backs = 0;
  m->onBack.Subscribe(m, [&backs] { ++backs; });
  struct Expect {
    const char* closed;
    const char* opened;  // none: nothing opens
  };
  for (const Expect& e : {Expect{"Settings", nullptr}, Expect{"Shop", nullptr}, Expect{"Upgrade", "CarShop"},
                          Expect{"CarShop", "Main"}}) {
    SCOPED_TRACE(e.closed);
    EXPECT_TRUE(m->Back());
    EXPECT_FALSE(panels[e.closed]->activeSelf());
    if (e.opened) {
      EXPECT_TRUE(panels[e.opened]->activeSelf());
    }
  }
  EXPECT_EQ(m->topBarText(), "GARAGE");
  EXPECT_FALSE(m->Back()) << "nothing to close on the main menu";
  // Checked after the refused fifth call, so it also shows that a Back with nothing to close
  // raises no event.
  EXPECT_EQ(backs, 4);
  m->LoadingPanelOn();
  // Opens a panel that Back could otherwise close, so the refusal must come from the loading panel
  // and not from an empty menu.
  m->MaintoSelectMode(0);
  EXPECT_FALSE(m->Back()) << "no going back while a scene loads";
}

TEST_F(MenuTest, OpenCareerAndOpenLevelStoreTheirArgument) {
  Open();
  m->OpenCareer(2);
  m->OpenLevel(5);
  EXPECT_EQ(Read(rt.store(), keys::kOpenCareer), 2);
  EXPECT_EQ(Read(rt.store(), keys::kOpenLevel), 5);
}

}  // namespace
}  // namespace game
