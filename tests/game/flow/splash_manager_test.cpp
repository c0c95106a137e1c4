// The boot scene's consent paths: the first launch waits for an answer, a stored answer moves on by
// itself after the two 1 s steps, and the advertising object comes on only once an answer exists.
#include "game/flow/splash_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;

// Fixture for a boot scene whose objects start in a known state. Build wires the script, Boot
// optionally stores an answer and loads the scene, and Run advances game time in fixed frames. The
// object pointers belong to the boot scene loaded last.
class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Added before any scene loads, because the first-launch test reads the frame rate that
    // booting sets on it.
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    rt.scenes().Add(0, "Boot", [this](engine::Scene& s) { Build(s); });
    rt.scenes().Add(1, "Main menu sahnesi", [](engine::Scene&) {});
  }

  void Build(engine::Scene& s) {
    s.CreateObject("SplashManager").AddComponent<SplashManager>();
    ads = &s.CreateObject("AdsManager");
    // Starts off, so finding it on later proves that the script switched it on.
    ads->SetActive(false);
    panel = &s.CreateObject("AndroidPanel");
    att = &s.CreateObject("iosAttPanel");
    engine::SceneObject& host = s.CreateObject("Splash");
    // Kept off until its three references are set; activating it last lets the script start with
    // panels it can use.
    host.SetActive(false);
    splash = &host.AddComponent<SplashManagerScript>();
    splash->AndroidPanel = panel;
    splash->iosAttPanel = att;
    splash->AdsManager = ads;
    host.SetActive(true);
  }

  void Boot(std::optional<std::string> stored) {
    // The answer has to be in the store before the scene loads, as the script decides at start.
    // With nullopt nothing is written or removed, so a test that boots repeatedly clears the store
    // itself.
    if (stored) Write(rt.store(), keys::kUseUserContent, *stored);
    ASSERT_TRUE(rt.LoadScene(0));
  }
  // Frames of `seconds` game time.
  void Run(float seconds) {
    // Adding a half rounds to the nearest frame count, so float error in the division cannot drop
    // a frame: 1.9 s gives 114 frames and 0.2 s gives 12.
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) rt.Frame(kDt);
  }

  engine::Runtime rt;
  engine::SceneObject* ads = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* att = nullptr;
  SplashManagerScript* splash = nullptr;
};

TEST_F(SplashTest, FirstLaunchShowsTheQuestionAndWaits) {
  Boot(std::nullopt);
  // Five seconds is well past the two steps that would lead to the menu, so still being in the
  // boot scene means that it really waits.
  Run(5);
  EXPECT_EQ(rt.activeScene().name(), "Boot");
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(att->activeSelf());
  EXPECT_FALSE(ads->activeSelf()) << "no adverts before an answer";
  EXPECT_FALSE(Has(rt.store(), keys::kUseUserContent));
  EXPECT_EQ(rt.GetSystem<engine::RenderSystem>()->quality.targetFrameRate, 60);
}

TEST_F(SplashTest, AnAnswerIsStoredAndTheMenuFollowsTwoSecondsLater) {
  struct Case {
    bool agree;
    const char* stored;
  };
  for (const Case& c : {Case{true, "True"}, Case{false, "False"}}) {
    SCOPED_TRACE(c.stored);
    // The first pass leaves its answer in the store, which would make the second boot skip the
    // question.
    rt.store().DeleteAll();
    Boot(std::nullopt);
    // Half a second passes before the press, so the two seconds below are measured from the answer
    // and not from the boot.
    Run(0.5f);
    splash->EntryButton(c.agree);
    splash->EntryButton(c.agree);  // a second press while leaving changes nothing
    EXPECT_EQ(Read(rt.store(), keys::kUseUserContent), c.stored);
    EXPECT_EQ(Read(rt.store(), keys::kResultGdpr), kUnlocked) << "the loader must know the question is answered";
    EXPECT_TRUE(ads->activeSelf()) << "an answer, whichever, switches the adverts on";
    // Together with the next run this brackets the change: at 1.9 s after the press the boot scene
    // is still there, at 2.1 s the menu is.
    Run(1.9f);
    EXPECT_EQ(rt.activeScene().name(), "Boot") << "two steps of 1 s, not one";
    Run(0.2f);
    EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
  }
}

TEST_F(SplashTest, AStoredAnswerSkipsThePanelAndMovesOnAfterTwoSeconds) {
  for (const char* stored : {"True", "false", ""}) {  // presence is what counts, not the value
    SCOPED_TRACE(stored);
    rt.store().DeleteAll();
    Boot(std::string(stored));
    // No frame has run since the load, so the panel and the adverts are settled while the scene is
    // being loaded.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(ads->activeSelf());
    Run(1.9f);
    EXPECT_EQ(rt.activeScene().name(), "Boot");
    Run(0.2f);
    EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
  }
}

TEST_F(SplashTest, QuitEndsTheRunWithoutAnAnswer) {
  Boot(std::nullopt);
  splash->ExitButton();
  EXPECT_TRUE(rt.quitRequested());
  // Quitting must not leave an answer behind, because the mere presence of this key skips the
  // question.
  EXPECT_FALSE(Has(rt.store(), keys::kUseUserContent)) << "the question must return on the next launch";
  EXPECT_FALSE(ads->activeSelf());
}

TEST(SplashToggleController, AgreeShowsContinueAndDisagreeOnlyQuit) {
  engine::Runtime rt;
  engine::Scene& s = rt.activeScene();
  auto& label = s.CreateObject("AgreeText").AddComponent<engine::Text>();
  engine::SceneObject& next = s.CreateObject("Continue");
  engine::SceneObject& quit = s.CreateObject("Quit");
  auto& toggle = s.CreateObject("Toggle").AddComponent<SplashToggleController>();
  toggle.AgreeText = &label;
  toggle.ContinueButton = &next;
  toggle.QuitButton = &quit;
  // The closing false checks that the label and both buttons also switch back after agreeing.
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    toggle.OnToggle(on);
    EXPECT_EQ(label.text, on ? "I AGREE" : "I DISAGREE");
    EXPECT_EQ(next.activeSelf(), on);
    EXPECT_EQ(quit.activeSelf(), !on);
  }
  toggle.QuitGame();
  EXPECT_TRUE(rt.quitRequested());
}

}  // namespace
}  // namespace game
