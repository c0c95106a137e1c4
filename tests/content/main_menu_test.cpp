// The boot, consent and main-menu scenes as the app runs them headless: the committed input file
// clicks from a first launch through the consent question, the car shop (its advert, buying car 2),
// the mode select and level 1 into a running career level; the keys work the menu too.
//   crumple --headless --input content/inputs/menu_career.json --frames 1400
#include "content/scenes/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/input/navigation_sampling.h"
#include "engine/input/pointer_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/advert_system.h"
#include "engine/services/local_advert_service.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/flow/menu_canvas_manager.h"
#include "game/flow/player_data.h"
#include "game/garage/garage_catalogue.h"
#include "game/player/game_controller.h"
#include "game/services/ads_settings.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

// Drives the menus from boot to a running level with input alone, or with the menu manager's own
// calls, at a fixed step of a sixtieth of a second. Game puts together the systems, two input
// sources (a recorded script and keys tapped by a test) and the content. A test loads a scene,
// advances the runtime with Until, Tap or single frames, and then reads which panel shows, where
// the focus is and what was saved. The recorded run depends on frame numbers, so its checks sit
// between the script's clicks.
constexpr float kDt = 1 / 60.0f;

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Presses the keys at the next poll and releases them at the one after.
struct Taps : engine::InputSource {
  // Keys wait in next until a poll presses them, and stay in held until the following poll lets
  // them go.
  std::vector<engine::KeyCode> next, held;
  // Releases come before presses, so a key tapped again at once goes up and then down. For one tap
  // of Return, the first poll presses it, the second releases it and the third does nothing.
  void Poll(engine::Runtime&, engine::Input& in) override {
    for (engine::KeyCode k : held) in.SetKey(k, false);
    held = next;
    for (engine::KeyCode k : next) in.SetKey(k, true);
    next.clear();
  }
};

// The app's systems, headless, with its pointer and menu-navigation sampling.
struct Game {
  // The runtime owns the input and its sources; the pointers below only look into it. The UI
  // callbacks capture this, so a Game must stay where it was built.
  engine::Runtime rt;
  engine::Input* input = nullptr;
  engine::ScriptedInputSource* script = nullptr;
  Taps* taps = nullptr;

  Game() {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    input->LoadAxes(ReadText(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    script = &input->AddSource(std::make_unique<engine::ScriptedInputSource>());
    taps = &input->AddSource(std::make_unique<Taps>());
    auto& ui = rt.AddSystem(std::make_unique<engine::UiSystem>());
    ui.SetPointerSource([this] { return engine::SamplePointers(*input); });
    // The sampler lives inside the callback, which is mutable for that reason: what it remembers
    // carries over from frame to frame. It is given real time, not scaled game time.
    ui.SetNavigationSource([this, sampler = engine::NavigationSampler{}]() mutable {
      return sampler.Sample(*input, rt.time().realtimeSinceStartup());
    });
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    rt.AddSystem(std::make_unique<engine::AudioSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::make_unique<engine::LocalAdvertService>(rt)));
    game::LoadAdsSettings(rt, std::filesystem::path(ContentDir()) / "settings" / "ads.json");
    Register(rt);
  }
  // Runs until frame `frame` of the run (the input file's numbering).
  void Until(int frame) {
    while (rt.time().frameCount() < frame) rt.Frame(kDt);
  }
  // Three frames are enough for the press, the release and one more for the menu to settle. With
  // fewer than two, the key would still be down when the test goes on.
  void Tap(engine::KeyCode key, int thenFrames = 3) {
    taps->next = {key};
    for (int i = 0; i < thenFrames; ++i) rt.Frame(kDt);
  }
  // An object that does not exist counts as not shown, and so does one whose parent is switched
  // off.
  bool Shown(const char* name) {
    engine::SceneObject* o = rt.FindByName(name);
    return o && o->activeInHierarchy();
  }
  bool Shown(const engine::Ref<engine::SceneObject>& panel) { return panel && panel->activeInHierarchy(); }
  // Looked up at each call, because the menu belongs to a scene and an earlier pointer would not
  // outlive it. The result is null while no menu is loaded.
  game::MenuCanvasManager* Menu() { return rt.FindFirst<game::MenuCanvasManager>(); }
};

TEST(MainMenu, TheCommittedInputClicksFromAFirstLaunchThroughABuyIntoCareerLevelOne) {
  Game g;
  ASSERT_TRUE(g.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "menu_career.json"));
  // Starts at build index 0 as the app does, with an empty store, so the consent question comes
  // up.
  ASSERT_TRUE(g.rt.LoadScene(0));

  // Until takes a frame number of the whole run, not a number of frames to add, so these stops can
  // be compared directly with the input file.
  g.Until(8);
  EXPECT_TRUE(g.Shown("AndroidPanel")) << "a first launch asks";
  g.Until(150);
  ASSERT_EQ(g.rt.activeScene().name(), MainMenuLayout::kName);
  EXPECT_EQ(game::Read(g.rt.store(), game::keys::kUseUserContent), "True");
  EXPECT_TRUE(g.Shown(g.Menu()->MainMenuPanel));

  g.Until(530);  // GARAGE, then the advert closed
  EXPECT_TRUE(g.Shown(g.Menu()->CarShopPanel));
  EXPECT_EQ(g.Menu()->topBarText(), "CAR SHOP");
  EXPECT_EQ(game::Read(g.rt.store(), game::keys::kCoins), 7000) << "the first garage visit's gift";
  g.Until(620);  // car 2, BUY
  // Saved car ids count from 0, so the second car in the shop has id 1.
  EXPECT_TRUE(game::IsOwned(g.rt.store(), game::CarIdKey(1)));
  EXPECT_EQ(game::Read(g.rt.store(), game::keys::kCoins), 7000 - 2500);
  g.Until(700);  // BACK, PLAY
  EXPECT_FALSE(g.Shown(g.Menu()->CarShopPanel));
  EXPECT_TRUE(g.Shown(g.Menu()->SelectModePanel));
  g.Until(780);  // CAREER, level 1
  EXPECT_TRUE(g.Shown(g.Menu()->LoadingPanel));
  // Levels are stored from 0 too: the tile for level 1 saves 0.
  EXPECT_EQ(game::Read(g.rt.store(), game::keys::kCurrentLevel), 0);

  g.Until(980);
  ASSERT_EQ(g.rt.activeScene().name(), "career");
  // 350 frames after the scene check, nearly six seconds, for the level to start and the car to
  // gather speed.
  g.Until(1330);
  game::GameController* gc = game::GameController::Instance(g.rt);
  ASSERT_NE(gc, nullptr);
  ASSERT_NE(gc->PlayerCar1(), nullptr);
  EXPECT_GT(gc->PlayerCar1()->CurrentSpeed(), 5.0f) << "level 1 runs and the car drives off";
  const game::GarageCatalogue* garage = game::GarageCatalogueOf(g.rt);
  ASSERT_TRUE(garage && garage->cars.size() > 1);
  // The car's object name only has to contain the template's name, so a prefix or suffix added
  // when it is built does no harm.
  EXPECT_NE(gc->PlayerCar1()->object().name().find(garage->cars[1].car), std::string::npos)
      << "the level is driven in the car just bought, not " << gc->PlayerCar1()->object().name();
}

TEST(MainMenu, KeysMoveTheFocusPressAndGoBack) {
  Game g;
  // The consent answer is stored beforehand, as the boot scenes would have left it, since this
  // test goes straight to the menu.
  game::Write(g.rt.store(), game::keys::kUseUserContent, "True");
  ASSERT_TRUE(g.rt.LoadScene(MainMenuLayout::kName));
  g.rt.Frame(kDt);
  auto* ui = g.rt.GetSystem<engine::UiSystem>();
  // Nothing may have the focus, so the pointer is checked first. A lost focus then shows up as
  // "nothing" in the failure text.
  auto focused = [ui]() -> std::string { return ui->focused() ? ui->focused()->object().name() : "nothing"; };
  EXPECT_EQ(focused(), "PLAY") << "the menu opens on its main action";
  g.Tap(engine::KeyCode::Return);
  EXPECT_TRUE(g.Shown(g.Menu()->SelectModePanel));
  EXPECT_FALSE(g.Shown(g.Menu()->MainMenuPanel));
  EXPECT_EQ(focused(), "CAREER");
  g.Tap(engine::KeyCode::DownArrow);
  EXPECT_EQ(focused(), "FREE MODE");
  g.Tap(engine::KeyCode::Escape);
  EXPECT_FALSE(g.Shown(g.Menu()->SelectModePanel));
  EXPECT_TRUE(g.Shown(g.Menu()->MainMenuPanel));
  EXPECT_EQ(focused(), "PLAY") << "back on the menu, never on a hidden button";
  // Two steps down from PLAY lead to CUSTOMIZE, so a button added between them changes this count.
  g.Tap(engine::KeyCode::DownArrow);
  g.Tap(engine::KeyCode::DownArrow);
  EXPECT_EQ(focused(), "CUSTOMIZE");
  g.Tap(engine::KeyCode::Return);
  EXPECT_TRUE(g.Shown(g.Menu()->CustomizePanel));
  EXPECT_EQ(g.Menu()->topBarText(), "CUSTOMIZE");
  g.Tap(engine::KeyCode::Escape);
  // Going back must restore the title as well as the panel: the bar reads GARAGE on the main menu.
  EXPECT_EQ(g.Menu()->topBarText(), "GARAGE");
  EXPECT_TRUE(g.Shown(g.Menu()->MainMenuPanel));
}

TEST(MainMenu, FreeModeLoadsTheFreeDrive) {
  Game g;
  ASSERT_TRUE(g.rt.LoadScene(MainMenuLayout::kName));
  g.rt.Frame(kDt);
  game::MenuCanvasManager* m = g.Menu();
  ASSERT_NE(m, nullptr);
  // The mode is entered and the target scene chosen before SceneLoader runs, since the loader
  // takes no argument and goes by what was set.
  m->MaintoFreeMode(0);
  m->SceneValueChanger(game::kFreeModeBuildIndex);
  m->SceneLoader();
  // One frame is all the load gets here; free drive must be the active scene by the end of it.
  g.rt.Frame(kDt);
  EXPECT_EQ(g.rt.activeScene().name(), "free-drive");
}

}  // namespace
}  // namespace content
