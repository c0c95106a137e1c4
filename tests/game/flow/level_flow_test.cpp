// The career's level flow in a small scene: three level templates (each an intro camera and a finish
// trigger), the screen registry, the failure detector, the analytics trigger and a fake advert
// service. Rows of the state table run a sequence of player actions and check the screens, the
// store and the events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/advert_system.h"
#include "engine/ui/button.h"
#include "game/core/settings.h"
#include "game/flow/level_buttons_controller.h"
#include "game/flow/level_controller_script.h"
#include "game/flow/level_fail_controller.h"
#include "game/flow/level_finish_controller.h"
#include "game/flow/level_start_controller.h"
#include "game/flow/player_data.h"
#include "game/flow/submit_shortcut.h"
#include "game/flow/ui_manager_game.h"
#include "game/services/ads_manager.h"
#include "game/services/ads_settings.h"
#include "game/services/analytics_event_trigger.h"
#include "game/services/attribution_level_events.h"
#include "game/vehicle/vehicle_controller.h"
#include "tests/game/services/recording_analytics.h"

namespace game {
namespace {

constexpr float kDt = 0.02f;  // one physics step a frame
// Levels are numbered 0 to 2. The template names, the controller's list and the clamping cases
// below all depend on this count.
constexpr int kLevels = 3;
constexpr int kScene = 12;

// Stands in for the advert service without raising any event itself. The show calls only count, so
// a test decides when an advert initialises, rewards or closes by invoking the events through
// Flow::adverts.
class FakeAdverts final : public engine::AdvertService {
 public:
  bool rewardedReady = true;
  int interstitialShows = 0, rewardedShows = 0;
  void SetSdkKey(std::string_view) override {}
  // Sets the flag but raises no onInitialised; Flow::Load does that after the scene's first frame.
  void Initialise() override { initialised = true; }
  bool IsInitialised() const override { return initialised; }
  void SetHasUserConsent(bool) override {}
  bool HasUserConsent() const override { return true; }
  void SetIsAgeRestrictedUser(bool) override {}
  bool IsAgeRestrictedUser() const override { return false; }
  void LoadInterstitial(std::string_view) override {}
  bool IsInterstitialReady(std::string_view) const override { return true; }
  void ShowInterstitial(std::string_view) override { ++interstitialShows; }
  void LoadRewardedAd(std::string_view) override {}
  bool IsRewardedAdReady(std::string_view) const override { return rewardedReady; }
  void ShowRewardedAd(std::string_view) override { ++rewardedShows; }
  void ShowMediationDebugger() override {}
  bool initialised = false;
};

// A scene as the career scene lays it out, with plain objects for the screens.
void BuildFlowScene(engine::Scene& s) {
  auto& ui = s.CreateObject("Ui").AddComponent<UiManagerGame>();
  ui.isFreeMode = false;
  // Makes a named object with the given starting visibility. The tests look screens up by these
  // same names, so renaming one here makes Shown return false for it.
  auto screen = [&s](const char* name, bool shown) {
    engine::SceneObject& o = s.CreateObject(name);
    o.SetActive(shown);
    return engine::Ref<engine::SceneObject>(&o);
  };
  ui.FailScreen = screen("FailScreen", false);
  ui.ClaimScreen = screen("ClaimScreen", false);
  ui.PauseScreen = screen("PauseScreen", false);
  // These start visible so that a test can see them being hidden: MobileUI is on here, yet the
  // intro test expects it off right after Load.
  ui.camRotationImage = screen("CamRotation", true);
  ui.StartTextLogo = screen("StartTextLogo", true);
  ui.GoText = screen("GoText", false);
  ui.CareerCompleteText = screen("CareerComplete", false);
  ui.MobileUI = screen("MobileUI", true);
  engine::Ref<engine::SceneObject> skip = screen("Skip", true);
  // The intro test presses this button to cut the intro short, so the object needs a real Button
  // and not just a name.
  skip->AddComponent<engine::Button>();
  ui.LevelStartCameraSkipButton = skip;

  auto& controller = s.CreateObject("LevelController").AddComponent<LevelControllerScript>();
  // The same object as the UI manager's PauseScreen, so Shown("PauseScreen") reports what
  // PauseGame does.
  controller.PausePanel = ui.PauseScreen;
  // The position in Levels is the level number, so the templates go in by ascending index. They
  // have to be registered before this builder runs, which Flow's constructor sees to.
  for (int i = 0; i < kLevels; ++i)
    controller.Levels.push_back(s.runtime().templates().Get("Level" + std::to_string(i)));
  // The failure detector sits on the object with this fixed name, and the tests fetch it by that
  // name to set its car and read its state.
  s.CreateObject(LevelFinishController::kScriptHolder).AddComponent<LevelFailController>();
  s.CreateObject("Analytics").AddComponent<AnalyticsEventTrigger>();
  auto& milestones = s.CreateObject("Milestones").AddComponent<AttributionLevelEvents>();
  milestones.LevelOneFinish = milestones.LevelFiveFinish = milestones.LevelTenFinish = true;

  // The player's car: only its tag and a collider matter to the finish.
  engine::SceneObject& car = s.CreateObject("Car");
  car.SetTag("Player");
  car.AddComponent<engine::BoxCollider>();
}

// A complete runtime for one case. Each row or case builds its own, so coins, unlock flags and
// recorded events start empty and cannot leak from one case into the next. Construction registers
// systems, resources, templates and scenes; Load then starts the career scene.
struct Flow {
  explicit Flow(bool withMenu = true) {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    std::tie(analytics, attribution) = testing::InstallRecorders(rt);
    auto fake = std::make_unique<FakeAdverts>();
    // The raw pointer is taken before the move, because afterwards the unique_ptr is null. The
    // advert system owns the fake, so the pointer is good only as long as rt lives.
    adverts = fake.get();
    rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::move(fake)));
    auto settings = std::make_shared<AdsSettings>();
    settings->sdkKey = std::string(86, 'k');
    // The second id is the one Info() puts in the events, so a simulated reward names the
    // configured rewarded advert.
    settings->android = settings->ios = {"inter", "reward"};
    rt.resources().Add(kAdsSettingsResource, settings);
    // All the templates build the same content; the lambda captures nothing. Which level is
    // running can therefore be told only from the controller's PlayedLevel, not from the objects
    // in the scene.
    for (int i = 0; i < kLevels; ++i)
      rt.templates().Register("Level" + std::to_string(i), [](engine::SceneObject& root) {
        root.AddComponent<LevelStartController>();
        // The intro camera is a child of the level root. The intro test takes the disappearance of
        // this named object as the sign that the intro has ended.
        engine::SceneObject& cam = root.scene().CreateObject(LevelStartController::kStartCamName, &root.transform());
        cam.AddComponent<engine::Camera>();
        engine::SceneObject& finish = root.scene().CreateObject("Finish", &root.transform());
        finish.AddComponent<engine::BoxCollider>().isTrigger = true;
        finish.AddComponent<LevelFinishController>();
      });
    rt.scenes().Add(kScene, "career", BuildFlowScene);
    // The menu scene is empty, so no level controller runs there and the state table expects a
    // played level of -1. Passing false leaves the scene unregistered for the fallback test.
    if (withMenu) rt.scenes().Add(LevelControllerScript::kMainMenuScene, "menu", [](engine::Scene&) {});
    // Made once per Flow and outside BuildFlowScene, so reloading the career scene does not add a
    // second AdsManager.
    engine::SceneObject& ads = rt.persistentScene().CreateObject("Ads");
    ads.AddComponent<AdsManager>();
  }

  // Stores the level before the scene loads, since the controller picks its level from the store.
  // One frame then lets the scene start, and only after that is the advert service reported ready.
  // The function has to return void because ASSERT_TRUE leaves it with a plain return.
  void Load(int currentLevel) {
    Write(rt.store(), keys::kCurrentLevel, currentLevel);
    ASSERT_TRUE(rt.LoadScene(kScene));
    rt.Frame(kDt);
    adverts->onInitialised.SafeInvoke();
  }
  engine::AdvertInfo Info() const { return {"reward", "Fake", 0}; }
  // Runs whole frames, rounded to the nearest count: 6.02 s gives 301 frames and 0.02 s gives one.
  // Plain truncation could lose a frame when the float division lands just under a whole number.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) rt.Frame(kDt);
  }
  engine::SceneObject* Named(const char* name) { return rt.activeScene().FindByName(name); }
  // False both for a hidden object and for one that does not exist, so the screen checks also hold
  // in the menu scene, which has no screens.
  bool Shown(const char* name) {
    engine::SceneObject* o = Named(name);
    return o && o->activeSelf();
  }
  // Dereferences the instance without a check, so call it only while a scene with a level
  // controller is running. The end of the state table uses the pointer instead, because the menu
  // has none.
  LevelControllerScript& Controller() { return *LevelControllerScript::Instance(rt); }
  // Calls the trigger handler directly with the car's collider. No physics contact or frame is
  // needed, so the effects can be checked at once.
  void EnterFinish() {
    LevelFinishController::Instance(rt)->OnTriggerEnter(*Named("Car")->GetComponent<engine::BoxCollider>());
  }
  // Counts over the whole life of the Flow, across scene changes: after Next the table still
  // expects the one level_end of the level that was won.
  int Events(const std::string& name) const {
    return static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(),
                                          [&](const testing::SentEvent& e) { return e.name == name; }));
  }

  engine::Runtime rt;
  // The three pointers below do not own their objects and must not be used once rt is gone.
  testing::RecordingAnalytics* analytics = nullptr;
  testing::RecordingAttribution* attribution = nullptr;
  FakeAdverts* adverts = nullptr;
};

enum class Act { Finish, Wait6, Fail, Claim, Reward, Close, Next, Restart, Replay, Menu, Pause, Resume };

struct Row {
  const char* name;
  int startLevel;
  std::vector<Act> acts;
  // Expected afterwards.
  bool claimShown, failShown;
  int coins, currentLevel;
  // Read from the unlock flag, not from the current level. Rows starting at level 1 expect false,
  // because Load writes only the current level and a failure unlocks nothing.
  bool level1Open;
  // Wins and failures both count: a win sends its event with the claim screen, a failure straight
  // away.
  int levelEnds;
  // -1 means that no level controller is running, as after Menu.
  int playedLevel;  // by the scene running at the end
};

// The stored level and the played level are checked separately because they part after a win.
// Starting at 0, Finish and Wait6 move the store to 1 while the running scene still plays 0; only
// a scene change such as Next makes the played level 1.
TEST(LevelFlow, StateTable) {
  using enum Act;
  const Row rows[] = {
      {"start", 0, {}, false, false, 0, 0, false, 0, 0},
      {"finish: paid at once, claim only after 6 s", 0, {Finish}, false, false, 5000, 0, false, 0, 0},
      {"finish then claim screen", 0, {Finish, Wait6}, true, false, 5000, 1, true, 1, 0},
      {"entering twice pays once", 0, {Finish, Finish, Wait6, Finish}, true, false, 5000, 1, true, 1, 0},
      {"fail", 0, {Fail}, false, true, 0, 0, false, 1, 0},
      {"a failed level has no finish", 0, {Fail, Finish, Wait6}, false, true, 0, 0, false, 1, 0},
      {"claim with the reward", 0, {Finish, Wait6, Claim, Reward}, true, false, 10000, 1, true, 1, 0},
      {"the advert shown but closed early pays nothing",
       0,
       {Finish, Wait6, Claim, Close},
       true,
       false,
       5000,
       1,
       true,
       1,
       0},
      {"a second claim after the reward pays nothing",
       0,
       {Finish, Wait6, Claim, Reward, Claim, Reward},
       true,
       false,
       10000,
       1,
       true,
       1,
       0},
      {"next level plays the next", 0, {Finish, Wait6, Next}, false, false, 5000, 1, true, 1, 1},
      {"restart after a win plays the next", 0, {Finish, Wait6, Restart}, false, false, 5000, 1, true, 1, 1},
      {"replay after a win plays the level won", 0, {Finish, Wait6, Replay}, false, false, 5000, 0, true, 1, 0},
      {"restart after a fail plays the same", 1, {Fail, Restart}, false, false, 0, 1, false, 1, 1},
      {"main menu leaves the level where it is", 1, {Fail, Menu}, false, false, 0, 1, false, 1, -1},
      {"pause and resume", 0, {Pause, Resume, Finish, Wait6}, true, false, 5000, 1, true, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Flow f;
    f.Load(row.startLevel);
    for (Act act : row.acts) {
      switch (act) {
        // No frame runs here, so the row that ends on Finish proves the 5000 coins are paid inside
        // the trigger call.
        case Finish:
          f.EnterFinish();
          break;
        // 6 s is 300 frames; the extra one keeps rounding in the summed time from leaving the
        // claim screen one frame short.
        case Wait6:
          f.Seconds(6.02f);
          break;
        // Fails the level directly, without waiting for the standing-still detector, which has its
        // own test below.
        case Fail:
          LevelFinishController::Instance(f.rt)->FailFunc();
          break;
        // Claiming pays nothing by itself. Coins go from 5000 to 10000 only when the reward event
        // follows, as the Close row shows.
        case Claim:
          f.Controller().ClaimReward();
          break;
        // The reward event comes first and the hidden event second. Close raises only the second,
        // which is how an advert left early is told apart.
        case Reward:
          f.adverts->rewarded.onRewardReceived.SafeInvoke(f.Info(), {"coins", 1});
          f.adverts->rewarded.onHidden.SafeInvoke(f.Info());
          break;
        case Close:
          f.adverts->rewarded.onHidden.SafeInvoke(f.Info());
          // Three more seconds of frames give a delayed payout time to reach the store before the
          // coins are compared.
          f.Seconds(3);
          break;
        // The acts that leave the scene run one frame after the call, so the checks below look at
        // the new scene and not the old one.
        case Next:
          f.Controller().NextLevel();
          f.rt.Frame(kDt);
          break;
        // Restart loads whatever level the store holds. After a win at 0 that is already 1, so the
        // next level plays; after a failure at 1 it is still 1, so the same level plays again.
        case Restart:
          f.Controller().RestartGame();
          f.rt.Frame(kDt);
          break;
        // Puts the store back to the level just won, so the row expects current level 0 although
        // level 1 stays unlocked.
        case Replay:
          f.Controller().LevelEndRestart();
          f.rt.Frame(kDt);
          break;
        case Menu:
          f.Controller().MainMenu();
          f.rt.Frame(kDt);
          break;
        case Pause:
          f.Controller().PauseGame();
          f.Seconds(1);
          break;
        case Resume:
          f.Controller().ResumeGame();
          break;
      }
    }
    EXPECT_EQ(f.Shown("ClaimScreen"), row.claimShown);
    EXPECT_EQ(f.Shown("FailScreen"), row.failShown);
    EXPECT_EQ(Read(f.rt.store(), keys::kCoins), row.coins);
    EXPECT_EQ(Read(f.rt.store(), keys::kCurrentLevel), row.currentLevel);
    EXPECT_EQ(Read(f.rt.store(), CareerLevelKey(1)) == kUnlocked, row.level1Open);
    EXPECT_EQ(f.Events("level_end"), row.levelEnds);
    LevelControllerScript* running = LevelControllerScript::Instance(f.rt);
    EXPECT_EQ(running ? running->PlayedLevel() : -1, row.playedLevel);
    // Holds for every row: neither the end screens nor any way of leaving them may keep the game
    // frozen.
    EXPECT_EQ(f.rt.time().timeScale(), 1.0f);
  }
}

TEST(LevelFlow, TheClaimScreenOpensSixSecondsAfterTheFinishAndTheLevelEndEventNamesTheLevelWon) {
  Flow f;
  f.Load(1);
  f.EnterFinish();
  // 295 frames, then 10 more below, so the checks sit on both sides of the 300th frame, where the
  // screen opens.
  f.Seconds(5.9f);
  EXPECT_FALSE(f.Shown("ClaimScreen"));
  EXPECT_EQ(f.Events("level_end"), 0);
  f.Seconds(0.2f);
  EXPECT_TRUE(f.Shown("ClaimScreen"));
  for (const char* covered : {"MobileUI", "PauseScreen", "CamRotation"}) EXPECT_FALSE(f.Shown(covered)) << covered;
  ASSERT_EQ(f.Events("level_end"), 1);
  // The event names level 1, the one played, although the store has moved on to 2 by now. Both
  // parameters are sent as strings, so std::get would throw if either became a number or a bool.
  const testing::SentEvent& end = f.analytics->events.back();
  EXPECT_EQ(std::get<std::string>(end.parameters.at("level")), "1");
  EXPECT_EQ(std::get<std::string>(end.parameters.at("success")), "True");
  EXPECT_EQ(Read(f.rt.store(), CareerLevelKey(2)), kUnlocked);
  EXPECT_EQ(Read(f.rt.store(), keys::kCurrentLevel), 2);
  EXPECT_FALSE(f.Named(LevelFinishController::kScriptHolder)->GetComponent<LevelFailController>()->enabled())
      << "a won level cannot fail afterwards";
}

TEST(LevelFlow, TheIntroRunsThreeSecondsOrUntilSkipped) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "run out");
    Flow f;
    f.Load(0);
    // Checked again at the end of the test: neither skipping the intro nor letting it run out may
    // send a second start event.
    EXPECT_EQ(f.Events("level_start"), 1);
    EXPECT_FALSE(f.Shown("MobileUI")) << "hidden during the intro";
    EXPECT_TRUE(f.Shown("StartTextLogo"));
    ASSERT_NE(f.Named(LevelStartController::kStartCamName), nullptr);
    if (skip) {
      f.Named("Skip")->GetComponent<engine::Button>()->Press();
      f.rt.Frame(kDt);
    } else {
      // 2.9 s is still inside the intro; the 0.2 s below takes it past three seconds.
      f.Seconds(2.9f);
      EXPECT_NE(f.Named(LevelStartController::kStartCamName), nullptr) << "still in the intro";
      f.Seconds(0.2f);
    }
    EXPECT_EQ(f.Named(LevelStartController::kStartCamName), nullptr);
    EXPECT_EQ(f.Named("Skip"), nullptr);
    EXPECT_TRUE(f.Shown("MobileUI"));
    EXPECT_FALSE(f.Shown("StartTextLogo"));
    EXPECT_TRUE(f.Shown("GoText"));
    // 105 frames, just over the two seconds. The check asks for the object itself, so hiding the
    // text would not be enough if it could still be found.
    f.Seconds(2.1f);
    EXPECT_EQ(f.Named("GoText"), nullptr) << "GO! goes 2 s later";
    EXPECT_EQ(f.Events("level_start"), 1);
  }
}

// The played level is the stored one limited to 0 to 2, and a win stores the played level plus
// one. So 40 plays 2 and then stores 3, not 41, while -3 plays 0 and stores 1.
TEST(LevelFlow, CurrentLevelOutsideTheListIsClampedWithOneWarning) {
  struct Case {
    int stored, played;
    // The warning appears only when the stored value had to be changed. The career-complete text
    // depends on the level played, so it shows after winning level 2 even when the store said 40.
    bool warned, completeOnWin;
    int currentAfterWin;
  };
  const Case cases[] = {
      {0, 0, false, false, 1}, {2, 2, false, true, 3}, {-3, 0, true, false, 1},
      {3, 2, true, true, 3},   {40, 2, true, true, 3},  // a store past the list never runs further past it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Flow f;
    // Created before Load because the clamping warning is logged while the level starts.
    engine::LogCapture log;
    f.Load(c.stored);
    EXPECT_EQ(f.Controller().PlayedLevel(), c.played);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warned ? 1 : 0);
    f.EnterFinish();
    f.Seconds(6.1f);
    EXPECT_EQ(f.Shown("CareerComplete"), c.completeOnWin);
    EXPECT_EQ(Read(f.rt.store(), keys::kCurrentLevel), c.currentAfterWin);
  }
}

TEST(LevelFlow, WithoutAMainMenuSceneTheButtonSaysSoAndStillLeavesTheLevel) {
  Flow f(/*withMenu=*/false);
  // With no menu registered, leaving has to end up in this scene, so it must exist for the active
  // scene's name to be checked.
  f.rt.scenes().Add(LevelControllerScript::kFallbackScene, "boot", [](engine::Scene&) {});
  f.Load(0);
  // Starts after Load, so the error found below can only come from leaving the level.
  engine::LogCapture log;
  f.Controller().MainMenu();
  f.rt.Frame(kDt);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no main menu scene"));
  EXPECT_EQ(f.rt.activeScene().name(), "boot");
}

// Pausing sets the time scale to 0 and leaving has to restore it, since the next scene would
// otherwise start frozen.
TEST(LevelFlow, LeavingFromThePauseScreenStartsTheNextSceneAtTimeScaleOne) {
  for (Act leave : {Act::Restart, Act::Menu}) {
    Flow f;
    f.Load(0);
    f.Controller().PauseGame();
    EXPECT_TRUE(f.Shown("PauseScreen"));
    EXPECT_EQ(f.rt.time().timeScale(), 0.0f);
    if (leave == Act::Restart)
      f.Controller().RestartGame();
    else
      f.Controller().MainMenu();
    f.rt.Frame(kDt);
    EXPECT_EQ(f.rt.activeScene().name(), leave == Act::Restart ? "career" : "menu");
    EXPECT_EQ(f.rt.time().timeScale(), 1.0f);
    const double before = f.rt.time().timeAsDouble();
    // 50 frames add about 1 s of game time. The check asks for 0.9 to leave room for rounding; at
    // time scale 0 the clock would not move at all.
    f.Seconds(1);
    EXPECT_GT(f.rt.time().timeAsDouble(), before + 0.9) << "the next scene runs";
  }
}

// A body the failure detector watches, its speed set by the test every step.
struct Mover : engine::Component {
  float speed = 0;
  // Sets the velocity again on every step, so nothing else can change the speed for long. Needs a
  // RigidBody on the same object, as the pointer is not checked.
  void OnStep() override { GetComponent<engine::RigidBody>()->SetVelocity({0, 0, speed}); }
};

TEST(LevelFlow, StandingStillFailsAfterTwelveSecondsInARow) {
  struct Phase {
    float speed, seconds;
  };
  struct Case {
    const char* name;
    std::vector<Phase> phases;
    bool fails;
  };
  // The limit is 5 m/s and 12 s without a break. In the third case the car is slow for 22 s in
  // total, but a single frame at exactly 5 m/s splits that into two runs of 11 s, so it does not
  // fail; in the fourth the second run lasts 12.5 s and does.
  const Case cases[] = {
      {"4.9 m/s for 12.5 s", {{4.9f, 12.5f}}, true},
      {"4.9 m/s for 11.5 s", {{4.9f, 11.5f}}, false},
      {"one step at 5 m/s restarts the count", {{4.9f, 11.0f}, {5.0f, 0.02f}, {4.9f, 11.0f}}, false},
      {"and the count runs again from there", {{4.9f, 11.0f}, {5.0f, 0.02f}, {4.9f, 12.5f}}, true},
      {"driving never fails", {{20.0f, 30.0f}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flow f;
    // Both tests that add a VehicleController register this resource first, before the scene
    // loads.
    auto settings = std::make_shared<Settings>();
    settings->GameSettings = std::make_shared<GameSettings>();
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    f.rt.resources().Add("Settings", settings);
    f.Load(0);
    // A separate object from the scene's Car, which has no rigid body and so no speed to measure.
    engine::SceneObject& car = f.rt.activeScene().CreateObject("Stuck");
    car.AddComponent<engine::BoxCollider>();
    auto& body = car.AddComponent<engine::RigidBody>();
    body.useGravity = false;
    Mover& mover = car.AddComponent<Mover>();
    car.AddComponent<VehicleController>();
    auto* fail = f.Named(LevelFinishController::kScriptHolder)->GetComponent<LevelFailController>();
    // Set after Load, once the detector exists, and before any of the timed phases run.
    fail->MyCar = &car;
    engine::LogCapture log;
    for (const Phase& p : c.phases) {
      mover.speed = p.speed;
      f.Seconds(p.seconds);
    }
    EXPECT_EQ(f.Shown("FailScreen"), c.fails);
    EXPECT_EQ(fail->endGame(), c.fails);
    EXPECT_EQ(log.Contains(engine::LogLevel::Info, "FailNow"), c.fails);
    EXPECT_EQ(f.Events("level_end"), c.fails ? 1 : 0);
  }
}

TEST(LevelFlow, AFinishedLevelNeverFailsAndFreeModeNeverFails) {
  for (bool freeMode : {false, true}) {
    Flow f;
    auto settings = std::make_shared<Settings>();
    settings->GameSettings = std::make_shared<GameSettings>();
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    f.rt.resources().Add("Settings", settings);
    f.Load(0);
    engine::SceneObject& car = f.rt.activeScene().CreateObject("Parked");
    car.AddComponent<engine::BoxCollider>();
    // Nothing here sets the speed and there is no ground to rest on. With gravity the car would
    // fall and gain speed, and would no longer count as standing still.
    car.AddComponent<engine::RigidBody>().useGravity = false;
    car.AddComponent<VehicleController>();
    auto* fail = f.Named(LevelFinishController::kScriptHolder)->GetComponent<LevelFailController>();
    fail->MyCar = &car;
    fail->isFree = freeMode;
    if (!freeMode) f.EnterFinish();  // over the line, then parked
    // Well past both the 6 s claim delay and the 12 s limit, so a failure from either side of the
    // finish would have shown.
    f.Seconds(20);
    EXPECT_FALSE(f.Shown("FailScreen"));
    EXPECT_FALSE(fail->endGame());
  }
}

TEST(LevelSelect, ANewInstallOpensOnlyLevelZeroAndAWinOpensTheNext) {
  engine::Runtime rt;
  // The controller finds the face and the lock by child index, so the children must be created in
  // exactly this order.
  auto entry = [&rt](int j) {
    engine::SceneObject& e = rt.activeScene().CreateObject("Level" + std::to_string(j));
    e.AddComponent<engine::Button>();
    for (const char* child : {"Face", "Number", "Stars", "Shine", "Lock"})
      rt.activeScene().CreateObject(child, &e.transform());
    return engine::Ref<engine::SceneObject>(&e);
  };
  // Besides returning whether the level is open, checks that exactly one of face and lock is
  // visible and that the button can be pressed only with the face shown.
  auto open = [](engine::SceneObject& e) {
    const auto& children = e.transform().children();
    const bool face = children[LevelButtonsController::kFaceChild]->object().activeSelf();
    const bool lock = children[LevelButtonsController::kLockChild]->object().activeSelf();
    EXPECT_NE(face, lock);
    EXPECT_EQ(e.GetComponent<engine::Button>()->interactable, face);
    return face;
  };
  std::vector<engine::Ref<engine::SceneObject>> levels = {entry(0), entry(1), entry(2)};
  auto& select = rt.activeScene().CreateObject("Select").AddComponent<LevelButtonsController>();
  select.Levels = levels;
  // Refresh also writes the unlock flag of level 0, so a store with no flags at all still leaves
  // one level to play.
  select.Refresh();
  EXPECT_EQ(Read(rt.store(), CareerLevelKey(0)), kUnlocked);
  EXPECT_TRUE(open(*levels[0]));
  EXPECT_FALSE(open(*levels[1]));
  EXPECT_FALSE(open(*levels[2]));
  // Does what a win does to the store. The buttons follow only at the next Refresh.
  Write(rt.store(), CareerLevelKey(1), kUnlocked);
  select.Refresh();
  EXPECT_TRUE(open(*levels[1]));
  EXPECT_FALSE(open(*levels[2]));

  // The two calls write separate keys: choosing mode 2 must leave the current level at 1.
  SetCurrentLevel(rt, 1);
  CareerModSelector(rt, 2);
  EXPECT_EQ(Read(rt.store(), keys::kCurrentLevel), 1);
  EXPECT_EQ(Read(rt.store(), keys::kCareerMod), 2);
}

TEST(LevelSelect, TheModeButtonOpensOnlyOnceLevelFifteenIsUnlocked) {
  // 0 stands for a store without the key, 3 for a value that is set but is not the unlocked one.
  // Only 1 may open the button.
  for (int flag : {0, 3, 1}) {
    SCOPED_TRACE(flag);
    engine::Runtime rt;
    if (flag) Write(rt.store(), CareerLevelKey(ModController::kUnlockLevel), flag);
    engine::SceneObject& mode = rt.activeScene().CreateObject("ModeButton");
    auto& button = mode.AddComponent<engine::Button>();
    engine::SceneObject& lock = rt.activeScene().CreateObject("Lock", &mode.transform());
    // A Ref turns false once its object is destroyed, so it can still be tested after the frame in
    // which the controller may remove the lock.
    const engine::Ref<engine::SceneObject> lockRef = &lock;
    lock.AddComponent<ModController>();
    rt.Frame(kDt);
    EXPECT_EQ(button.interactable, flag == 1);
    EXPECT_EQ(static_cast<bool>(lockRef), flag != 1);
  }
}

// Presses the keys at the next poll and releases them at the one after.
struct Taps : engine::InputSource {
  // The test fills next; held remembers what was pressed at the last poll and still has to be
  // released.
  std::vector<engine::KeyCode> next, held;
  // Releases come before presses, so a key in both lists goes up and then down within one poll.
  // Clearing next makes each tap last a single poll.
  void Poll(engine::Runtime&, engine::Input& in) override {
    for (engine::KeyCode k : held) in.SetKey(k, false);
    held = next;
    for (engine::KeyCode k : next) in.SetKey(k, true);
    next.clear();
  }
};

TEST(SubmitShortcut, ReturnPressesTheShownScreensButtonButNotThroughAPause) {
  engine::Runtime rt;
  engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
  // Maps the Submit axis to the return key, which is the key the taps press.
  ASSERT_TRUE(input.LoadAxes(R"({"axes": [{"name": "Submit", "positiveButton": "return"}]})"));
  Taps& taps = input.AddSource(std::make_unique<Taps>());
  engine::SceneObject& screen = rt.activeScene().CreateObject("Screen");
  auto& button = screen.AddComponent<engine::Button>();
  int presses = 0;
  button.onClick.Subscribe(&button, [&presses] { ++presses; });
  screen.AddComponent<SubmitShortcut>().Target = &button;
  // The first frame presses the key and the second releases it, so the next call is a fresh press
  // and not one long hold.
  auto press = [&] {
    taps.next = {engine::KeyCode::Return};
    rt.Frame(kDt);
    rt.Frame(kDt);
  };
  screen.SetActive(false);
  press();
  EXPECT_EQ(presses, 0) << "a hidden screen";
  screen.SetActive(true);
  press();
  EXPECT_EQ(presses, 1);
  rt.time().setTimeScale(0);
  press();
  EXPECT_EQ(presses, 1) << "the pause panel has the key";
  // The key that resumes (a panel that closes in the same frame) is not passed on.
  rt.Frame(kDt);
  // The key and the time scale change before the same frame, so the press arrives in the first
  // frame after the pause. It must be swallowed, or the key that closes a panel would also press
  // the button behind it.
  taps.next = {engine::KeyCode::Return};
  rt.time().setTimeScale(1);
  rt.Frame(kDt);
  rt.Frame(kDt);
  EXPECT_EQ(presses, 1);
  // Only that first frame is blocked: an ordinary press afterwards raises the count to 2.
  press();
  EXPECT_EQ(presses, 2);
}

}  // namespace
}  // namespace game
