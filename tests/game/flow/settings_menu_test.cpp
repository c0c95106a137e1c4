// The settings panel: a new install's defaults, volumes that reach the mixer and survive a restart,
// the quality buttons (applied, stored for the next launch, animated in real time even when paused).
#include "game/flow/settings_menu.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

// Start loads the menu scene and Build fills the pointers to its widgets, while the render and
// audio pointers belong to the runtime and outlive a scene load.
class SettingsTest : public ::testing::Test {
 protected:
  // The render system must be there before the scene loads, since Build asks it how many quality
  // levels need a button.
  void SetUp() override {
    render = &rt.AddSystem(std::make_unique<engine::RenderSystem>());
    audio = &rt.AddSystem(std::make_unique<engine::AudioSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    rt.scenes().Add(1, "Main menu sahnesi", [this](engine::Scene& s) { Build(s); });
  }
  void Build(engine::Scene& s) {
    engine::SceneObject& host = s.CreateObject("Settings");
    // Inactive until the sliders, buttons and consent objects are wired, so the settings component
    // does not become active with empty references.
    host.SetActive(false);
    settings = &host.AddComponent<MenuSettings>();
    settings->Sound = &s.CreateObject("Sound").AddComponent<engine::Slider>();
    settings->Music = &s.CreateObject("Music").AddComponent<engine::Slider>();
    for (int i = 0; i < render->quality.levelCount(); ++i) {
      engine::SceneObject& o = s.CreateObject("Quality");
      // Needed by Scale, which reads the button's size from this component.
      o.AddComponent<engine::RectTransform>();
      settings->QualityButtons.push_back(&o.AddComponent<engine::Button>());
    }
    consent = &s.CreateObject("Consent");
    // Hidden to begin with, so finding it shown after Start means the settings opened it.
    consent->SetActive(false);
    settings->showGDPRPanel = consent;
    toggle = &s.CreateObject("ConsentToggle").AddComponent<engine::Toggle>();
    settings->ConsentToggle = toggle;
    host.SetActive(true);
  }
  // Can be called again to load the menu anew. Build then points settings, consent and toggle at
  // the new objects, while the store keeps its values.
  void Start() {
    ASSERT_TRUE(rt.LoadScene(1));
    rt.Frame(1 / 60.0f);
  }
  float Scale(int button) const {
    return settings->QualityButtons[static_cast<size_t>(button)]->GetComponent<engine::RectTransform>()->localScale.x;
  }

  engine::Runtime rt;
  engine::RenderSystem* render = nullptr;
  engine::AudioSystem* audio = nullptr;
  MenuSettings* settings = nullptr;
  engine::SceneObject* consent = nullptr;
  engine::Toggle* toggle = nullptr;
};

TEST_F(SettingsTest, ANewInstallStartsAtMediumWithHalfVolumesAndStoresThem) {
  Start();
  engine::KeyValueStore& store = rt.store();
  EXPECT_EQ(Read(store, keys::kQualityLevel), 1);
  EXPECT_EQ(render->quality.level(), 1);
  EXPECT_EQ(Read(store, keys::kQuality), 1) << "the next launch starts at the menu's level";
  EXPECT_EQ(Read(store, keys::kControllerSettings), 2);
  for (const FloatKey& key : {keys::kSoundSetting, keys::kMusicSetting}) {
    // Read alone would give 0.5 from the key's default; Has shows that the value was really
    // written.
    EXPECT_TRUE(Has(store, key));
    EXPECT_FLOAT_EQ(Read(store, key), 0.5f);
  }
  EXPECT_FLOAT_EQ(audio->volume(engine::AudioGroup::kSound), 0.5f);
  EXPECT_FLOAT_EQ(audio->volume(engine::AudioGroup::kMusic), 0.5f);
  EXPECT_TRUE(consent->activeSelf());
  EXPECT_FALSE(toggle->isOn()) << "never asked reads as no consent";
}

TEST_F(SettingsTest, ALevelChosenOnTheCommandLineIsKeptOnANewInstall) {
  // Level 0 differs from the default of 1, so the checks can tell a kept choice from a fallback.
  // It is written before Start because the menu settles its level while starting.
  Write(rt.store(), keys::kQuality, 0);
  Start();
  EXPECT_EQ(Read(rt.store(), keys::kQualityLevel), 0);
  EXPECT_EQ(render->quality.level(), 0);
}

TEST_F(SettingsTest, SilencedMusicStaysSilentAfterARestart) {
  Start();
  // No frame runs between moving the sliders and the checks, so the change must reach the mixer
  // and the store at once.
  settings->Music->SetValue(0);
  settings->Sound->SetValue(0.8f);
  EXPECT_FLOAT_EQ(audio->volume(engine::AudioGroup::kMusic), 0);
  EXPECT_FLOAT_EQ(Read(rt.store(), keys::kMusicSetting), 0);
  Start();  // the menu again
  EXPECT_FLOAT_EQ(settings->Music->value(), 0) << "a stored 0 is a choice, not a missing value";
  EXPECT_FLOAT_EQ(audio->volume(engine::AudioGroup::kMusic), 0);
  EXPECT_FLOAT_EQ(audio->volume(engine::AudioGroup::kSound), 0.8f);
}

TEST(StoredVolumes, ARunThatStartsInPlayHearsTheStoredVolumes) {
  engine::Runtime rt;
  auto& audio = rt.AddSystem(std::make_unique<engine::AudioSystem>());
  // The first call runs on an empty store and must leave the mixer at 1 instead of applying the
  // 0.5 default that the settings menu uses.
  ApplyStoredVolumes(rt);
  EXPECT_FLOAT_EQ(audio.volume(engine::AudioGroup::kMusic), 1) << "nothing stored: the mixer's own level";
  Write(rt.store(), keys::kMusicSetting, 0.0f);
  Write(rt.store(), keys::kSoundSetting, 0.3f);
  ApplyStoredVolumes(rt);
  EXPECT_FLOAT_EQ(audio.volume(engine::AudioGroup::kMusic), 0);
  EXPECT_FLOAT_EQ(audio.volume(engine::AudioGroup::kSound), 0.3f);
}

TEST_F(SettingsTest, AQualityButtonAppliesStoresAndGrowsEvenWhilePaused) {
  Start();
  // 40 frames are about 0.67 s, time for any animation from opening the menu to finish before the
  // pause.
  for (int f = 0; f < 40; ++f) rt.Frame(1 / 60.0f);
  // With the scale at 0, game time stands still in the frames below, so the button can only grow
  // if its animation follows real time.
  rt.time().setTimeScale(0);
  settings->QualityButtons[2]->Press();
  EXPECT_EQ(render->quality.level(), 2);
  EXPECT_EQ(Read(rt.store(), keys::kQualityLevel), 2);
  EXPECT_EQ(Read(rt.store(), keys::kQuality), 2);
  for (int f = 0; f < 40; ++f) rt.Frame(1 / 60.0f);
  // The chosen button ends at 1.2 times its size and the others at 1, including button 1, which
  // held the starting level.
  EXPECT_NEAR(Scale(2), 1.2f, 1e-4f);
  EXPECT_NEAR(Scale(1), 1.0f, 1e-4f);
  EXPECT_NEAR(Scale(0), 1.0f, 1e-4f);
}

TEST_F(SettingsTest, TheConsentAnswerIsStoredForTheLoaderToo) {
  Start();
  // The answer arrives as text and is stored unchanged, and a second key records that the question
  // has been answered.
  settings->SetHasUser("True");
  EXPECT_EQ(Read(rt.store(), keys::kUseUserContent), "True");
  EXPECT_EQ(Read(rt.store(), keys::kResultGdpr), kUnlocked);
}

}  // namespace
}  // namespace game
