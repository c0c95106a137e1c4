/*
 * Connects the settings widgets to the player's store and to the engine systems that act on the
 * values. OnStart fills in missing keys, puts the stored values into the widgets and applies them;
 * after that a widget change runs the matching setter, which applies the value and saves it.
 * ApplyStoredVolumes does the audio part without any menu. The remaining methods record the
 * consent answer, open links, set the time scale and bring up the advert debugger.
 */
#include "game/flow/settings_menu.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/url_opener.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_kit.h"
#include "game/flow/player_data.h"
#include "game/services/ads_manager.h"

namespace game {

// For each setting the order is: write a default if the key is absent, load the widget, then
// apply. The subscriptions come first so that pressing a quality button below can reach
// QualitySetting.
void MenuSettings::OnStart() {
  engine::KeyValueStore& store = runtime().store();
  for (size_t i = 0; i < QualityButtons.size(); ++i)
    if (engine::Button* button = QualityButtons[i].get())
      button->onClick.Subscribe(this, [this, i] { QualitySetting(static_cast<int>(i)); });
  if (Sound) Sound->onValueChanged.Subscribe(this, [this](float) { setSoundSetting(); });
  if (Music) Music->onValueChanged.Subscribe(this, [this](float) { setMusicSetting(); });

  // A player with only the Quality key keeps that level here; with neither key the level is 1.
  // QualitySetting later writes both keys, which keeps them equal.
  if (!Has(store, keys::kQualityLevel))
    Write(store, keys::kQualityLevel, Has(store, keys::kQuality) ? Read(store, keys::kQuality) : 1);
  const int level = Read(store, keys::kQualityLevel);
  const size_t at = static_cast<size_t>(level);
  // The sign is tested as well because a negative level turns into a huge size_t. A level with no
  // button, such as 4 with three buttons, goes straight to QualitySetting, which does its own
  // range check.
  if (level >= 0 && at < QualityButtons.size() && QualityButtons[at])
    QualityButtons[at]->Press();
  else
    QualitySetting(level);

  if (!Has(store, keys::kControllerSettings)) Write(store, keys::kControllerSettings, 2);
  if (!Has(store, keys::kSoundSetting)) Write(store, keys::kSoundSetting, 0.5f);
  // The slider must be loaded before setSoundSetting, which takes the slider's value and saves it;
  // in the other order the slider's initial value would overwrite the stored one. Setting it
  // without notice keeps the handler from running as well, so the volume is applied once. Music
  // follows the same pattern.
  if (Sound) Sound->SetValueWithoutNotify(Read(store, keys::kSoundSetting));
  setSoundSetting();
  if (!Has(store, keys::kMusicSetting)) Write(store, keys::kMusicSetting, 0.5f);
  if (Music) Music->SetValueWithoutNotify(Read(store, keys::kMusicSetting));
  setMusicSetting();
  if (engine::SceneObject* consent = showGDPRPanel.get()) consent->SetActive(true);
  // A question not yet answered shows as off. No notification is sent, so loading the toggle does
  // not pass for an answer by the player.
  if (engine::Toggle* toggle = ConsentToggle.get()) toggle->SetIsOnWithoutNotify(ReadConsent(store).value_or(false));
}

// Applies a level, saves it and restyles the buttons. An index out of range returns before
// anything is written, so the stored level and the highlighted button stay as they were. Without a
// render system there is no level count to check against, and the index is saved as given.
void MenuSettings::QualitySetting(int index) {
  engine::RenderSystem* render = runtime().GetSystem<engine::RenderSystem>();
  if (render && (index < 0 || index >= render->quality.levelCount())) {
    engine::Log::Error("MenuSettings: no quality level {0} (there are {1})", index, render->quality.levelCount());
    return;
  }
  if (render) render->quality.SetLevel(index);
  engine::KeyValueStore& store = runtime().store();
  Write(store, keys::kQualityLevel, index);
  Write(store, keys::kQuality, index);
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  // Goes through all the buttons, not just the chosen one, because the previous choice has to lose
  // its accent and shrink back to scale 1.
  for (size_t i = 0; i < QualityButtons.size(); ++i) {
    engine::Button* button = QualityButtons[i].get();
    if (!button) continue;
    const bool chosen = static_cast<int>(i) == index;
    // The chosen level wears the accent; the scale below is the press animation.
    button->colors = engine::ButtonColors(chosen ? engine::ButtonStyle::kPrimary : engine::ButtonStyle::kNormal);
    button->RefreshColors();
    const float s = chosen ? SelectedScale : 1.0f;
    // A widget is drawn from its RectTransform's scale; a plain object from its Transform's.
    engine::RectTransform* rect = button->GetComponent<engine::RectTransform>();
    // Without a tween system the final scale is set at once.
    if (!tweens) {
      if (rect)
        rect->localScale = {s, s};
      else
        button->transform().SetLocalScale({s, s, s});
      continue;
    }
    // Ends an animation still running for this button, for example when another level is picked
    // within ScaleTime; two tweens would otherwise write the same scale. The new one starts from
    // the current scale, so there is no jump.
    tweens->KillTarget(*button);
    engine::Tween& grow = rect ? tweens->To(
                                     button, [rect](engine::Vector2 v) { rect->localScale = v; }, rect->localScale,
                                     engine::Vector2(s, s), ScaleTime)
                               : tweens->To(button->transform(), &engine::Transform::localScale,
                                            &engine::Transform::SetLocalScale, engine::Vector3(s, s, s), ScaleTime);
    // Real time lets the animation play while setTimeScale(0) has stopped game time.
    grow.SetEase(engine::Ease::InOutCubic).SetRealTime();
  }
}

// The slider is the source when there is one; otherwise the stored value is applied and written
// back unchanged.
void MenuSettings::setSoundSetting() {
  const float v = Sound ? Sound->value() : Read(runtime().store(), keys::kSoundSetting);
  if (auto* audio = runtime().GetSystem<engine::AudioSystem>()) audio->SetVolume(engine::AudioGroup::kSound, v);
  Write(runtime().store(), keys::kSoundSetting, v);
}

void MenuSettings::setMusicSetting() {
  const float v = Music ? Music->value() : Read(runtime().store(), keys::kMusicSetting);
  if (auto* audio = runtime().GetSystem<engine::AudioSystem>()) audio->SetVolume(engine::AudioGroup::kMusic, v);
  Write(runtime().store(), keys::kMusicSetting, v);
}

// The answer is stored as the text it arrives in, and ReadConsent interprets it later. The second
// key marks the question as answered whatever the answer was.
void MenuSettings::SetHasUser(const std::string& use) {
  Write(runtime().store(), keys::kUseUserContent, use);
  Write(runtime().store(), keys::kResultGdpr, kUnlocked);
  engine::Log::Info("consent: {0}", use);
}

void MenuSettings::GoLink(const std::string& link) {
  engine::OpenUrl(runtime(), link);
}

// Takes whole steps only: 0 stops game time and 1 runs it at normal speed.
void MenuSettings::setTimeScale(int i) {
  runtime().time().setTimeScale(static_cast<float>(i));
}

// Unlike MenuSettings::OnStart this writes no defaults: a group whose key is absent keeps the
// volume it already has.
void ApplyStoredVolumes(engine::Runtime& runtime) {
  auto* audio = runtime.GetSystem<engine::AudioSystem>();
  if (!audio) return;
  const engine::KeyValueStore& store = runtime.store();
  if (Has(store, keys::kSoundSetting)) audio->SetVolume(engine::AudioGroup::kSound, Read(store, keys::kSoundSetting));
  if (Has(store, keys::kMusicSetting)) audio->SetVolume(engine::AudioGroup::kMusic, Read(store, keys::kMusicSetting));
}

void ShowDebug::OnStart() {
  if (engine::Button* button = ShowButton.get()) button->onClick.Subscribe(this, [this] { Show(); });
  engine::Log::Info("Show Debugger");
}

// Does nothing when there is no adverts manager.
void ShowDebug::Show() {
  if (AdsManager* ads = AdsManager::Instance(runtime())) ads->showMediationDebugger();
}

}  // namespace game
