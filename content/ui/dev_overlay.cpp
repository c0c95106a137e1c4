/*
 * Builds a small canvas with one text panel and rewrites that text a few times per second.
 * AddDevOverlay creates the objects and gives the label and the panel to the component; OnStart
 * then hides the panel, and OnFrame reads the toggle key, counts frames and refreshes the text.
 * The component sits on the root object, not on the panel it hides, so switching the panel off
 * leaves the key handling running.
 */
#include "content/ui/dev_overlay.h"

#include "content/sounds/tones.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/text.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace content {

// Starts the clock here, so the first average covers only the time since the start and not the
// span from a default time point.
void DevOverlay::OnStart() {
  lastRefresh_ = Clock::now();
  if (engine::SceneObject* p = panel.get()) p->SetActive(false);
}

void DevOverlay::OnFrame() {
  if (engine::Input::Of(runtime()).GetKeyDown(toggleKey))
    if (engine::SceneObject* p = panel.get()) p->SetActive(!p->activeSelf());
  // Frames are counted while the panel is hidden too, so the read-out is already current when it
  // appears.
  ++framesSinceRefresh_;
  const Clock::time_point now = Clock::now();
  const float since = std::chrono::duration<float>(now - lastRefresh_).count();
  if (since < refreshInterval || !label) return;
  // The average covers the whole span since the last refresh: 15 frames in 0.25 s give 60. The
  // zero test matters only when refreshInterval is zero or less.
  const float fps = since > 0 ? framesSinceRefresh_ / since : 0;
  std::string text = engine::Format("{0}   {1} fps", scene().name(), static_cast<int>(fps + 0.5f));
  game::GameController* game = game::GameController::Instance(runtime());
  game::CarController* car =
      game && game->PlayerCar1() ? game->PlayerCar1() : runtime().FindFirst<game::CarController>();
  if (car) {
    const int gear = car->CurrentGear();
    const std::string gearText = gear < 0 ? "R" : gear == 0 ? "N" : engine::ToText(gear);
    text += engine::Format("\n{0} km/h   gear {1}   {2} rpm", static_cast<int>(car->SpeedInHour() + 0.5f), gearText,
                           static_cast<int>(car->EngineRPM()));
  }
  label->text = std::move(text);
  lastRefresh_ = now;
  framesSinceRefresh_ = 0;
}

void AddDevOverlay(engine::Scene& scene) {
  engine::SceneObject& root = scene.CreateObject("DevOverlay");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = 100;
  root.AddComponent<engine::RectTransform>();

  engine::SceneObject& panel = scene.CreateObject("Panel", &root.transform());
  auto& panelRect = panel.AddComponent<engine::RectTransform>();
  // On a phone the top corners hold the drawer and the command buttons: the overlay goes to the
  // bottom edge, between the steering and the pedals.
  const engine::Input* input = scene.runtime().GetSystem<engine::Input>();
  // Without an input system the desktop placing is used.
  const bool phone = input && input->isMobilePlatform();
  panelRect.ApplyPreset(phone ? engine::AnchorPreset::kBottomCenter : engine::AnchorPreset::kTopLeft);
  panelRect.anchoredPosition = phone ? engine::Vector2{0, 12} : engine::Vector2{12, -12};
  panelRect.sizeDelta = {330, 52};
  const engine::Theme& theme = engine::Theme::Default();
  auto& background = panel.AddComponent<engine::RoundedBox>();
  background.color = theme.palette.overlay;
  background.cornerRadius = theme.smallRadius;
  background.raycastTarget = false;

  engine::SceneObject& labelObject = scene.CreateObject("Label", &panel.transform());
  auto& labelRect = labelObject.AddComponent<engine::RectTransform>();
  labelRect.Stretch();
  // On a stretched rect this is relative to the parent: 330 by 52 leaves 314 by 42 for the text.
  labelRect.sizeDelta = {-16, -10};
  auto& label = labelObject.AddComponent<engine::Text>();
  label.fontSize = 17;
  label.color = theme.palette.text;
  label.effect = engine::TextEffect::kShadow;
  label.raycastTarget = false;

  auto& overlay = root.AddComponent<DevOverlay>();
  overlay.label = &label;
  overlay.panel = &panel;

  auto& chime = root.AddComponent<engine::AudioSource>();
  chime.clip = MakeReadyChime();
  chime.playOnAwake = true;
}

}  // namespace content
