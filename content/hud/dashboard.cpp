#include "content/hud/dashboard.h"

#include "content/hud/hud_widgets.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/text.h"
#include "engine/ui/theme.h"
#include "game/feedback/car_state_ui.h"
#include "game/feedback/popup_text.h"
#include "game/player/game_controller.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::Vector2;
using hud::Label;
using hud::Node;
using hud::Panel;

const engine::Theme& kTheme = engine::Theme::Default();
const engine::Palette& kPalette = kTheme.palette;
const Color kTrackColor = kPalette.track;
const Color kDimLabel = kPalette.textDim;
const Color kWarningColor = kPalette.warning.WithAlpha(0.9f);

// A warning light: a label that stays readable, over an amber lamp the dashboard fades.
engine::Image& WarningLight(engine::SceneObject& parent, const char* name, const char* label, Vector2 position) {
  engine::Image& lamp = Panel(parent, name, AnchorPreset::kTopLeft, position, {58, 30}, kWarningColor);
  lamp.cornerRadius = kTheme.smallRadius;
  Label(lamp.object(), "Label", AnchorPreset::kStretchAll, {}, {}, label, 20, engine::TextAnchor::kMiddleCenter,
        kPalette.text.WithAlpha(0.9f));
  return lamp;
}

}  // namespace

void BuildDashboard(engine::SceneObject& root) {
  hud::AddHudCanvas(root, 5);

  // The panel carries the dashboard component: unbound, only the panel hides; split screen moves it.
  engine::SceneObject& p = hud::Card(root, "CarState", AnchorPreset::kBottomRight, {-24, 24}, {620, 300}).object();
  auto& ui = p.AddComponent<game::CarStateUI>();
  ui.UpdateSpeedTime = 0.1f;

  // Speed read-out on the left.
  ui.CurrentSpeedText =
      &Label(p, "Speed", AnchorPreset::kTopLeft, {20, -50}, {230, 100}, "0", 84, engine::TextAnchor::kMiddleRight);
  ui.MeasurementUnits = &Label(p, "Units", AnchorPreset::kTopLeft, {20, -150}, {230, 30}, "kmh", 24,
                               engine::TextAnchor::kUpperRight, kDimLabel);

  // Tachometer on the right: an arc track, the arc fill, the needle and the gear in the middle.
  engine::RectTransform& tach = Node(p, "Tachometer", AnchorPreset::kMiddleRight, {-20, 0}, {250, 250});
  engine::Image& track =
      Panel(tach.object(), "Track", AnchorPreset::kStretchAll, {}, {}, kTrackColor, hud::RingTexture(0.82f));
  track.type = engine::ImageType::kFilled;
  track.fillMethod = engine::FillMethod::kRadial360;
  track.fillOrigin = 0;  // bottom; the gap of the dial
  track.fillAmount = 0.75f;
  track.fillClockwise = true;
  // Radial fills start at the bottom; the dial begins an eighth of a turn later, at 7:30.
  track.GetComponent<engine::RectTransform>()->localRotation = -45;
  engine::Image& fill = Panel(tach.object(), "Fill", AnchorPreset::kStretchAll, {}, {}, kPalette.text.WithAlpha(0.85f),
                              hud::RingTexture(0.82f));
  fill.type = engine::ImageType::kFilled;
  fill.fillMethod = engine::FillMethod::kRadial360;
  fill.fillClockwise = true;
  fill.fillAmount = 0;
  fill.GetComponent<engine::RectTransform>()->localRotation = -45;
  ui.FillTachometrImage = &fill;
  ui.ZeroRpmFill = 0.0f;
  ui.MaxRpmFill = 0.75f;

  engine::RectTransform& needlePivot = Node(tach.object(), "NeedlePivot", AnchorPreset::kMiddleCenter, {}, {0, 0});
  engine::Image& needle =
      Panel(needlePivot.object(), "Needle", AnchorPreset::kMiddleCenter, {}, {6, 108}, {0.92f, 0.95f, 1, 1});
  needle.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.0f};
  needle.cornerRadius = 3;
  ui.ArrowRotateTransform = &needlePivot;
  ui.ArrowImage = &needle;
  ui.ZeroRpmArrowAngle = 135;  // 7:30 on the dial
  ui.MaxRpmArrowAnle = -135;   // 4:30

  ui.GearCircleImage = &Panel(tach.object(), "GearRing", AnchorPreset::kMiddleCenter, {}, {96, 96},
                              {0.92f, 0.95f, 1, 1}, hud::RingTexture(0.86f));
  Panel(tach.object(), "GearBack", AnchorPreset::kMiddleCenter, {}, {84, 84}, {0, 0, 0, 0.45f}, hud::DiscTexture());
  ui.CurrentGearText = &Label(tach.object(), "Gear", AnchorPreset::kMiddleCenter, {}, {84, 84}, "N", 56);
  ui.LowRpmColor = {0.92f, 0.95f, 1, 1};
  ui.MediumRpmColor = kPalette.warning;
  ui.HighRpmColor = kPalette.danger;

  // Turbo gauge: a small half dial under the speed, shown for cars with a turbo.
  engine::RectTransform& turbo = Node(p, "Turbo", AnchorPreset::kBottomLeft, {20, 34}, {90, 90});
  Panel(turbo.object(), "Dial", AnchorPreset::kStretchAll, {}, {}, kTrackColor, hud::RingTexture(0.8f));
  Label(turbo.object(), "Label", AnchorPreset::kBottomCenter, {0, -26}, {90, 24}, "TURBO", 16,
        engine::TextAnchor::kMiddleCenter, kDimLabel);
  engine::RectTransform& turboPivot = Node(turbo.object(), "NeedlePivot", AnchorPreset::kMiddleCenter, {}, {0, 0});
  engine::Image& turboNeedle =
      Panel(turboPivot.object(), "Needle", AnchorPreset::kMiddleCenter, {}, {4, 40}, kPalette.info);
  turboNeedle.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.0f};
  turboNeedle.cornerRadius = 2;
  ui.TurboStateGO = &turbo.object();
  ui.TurboArrowTransform = &turboPivot;
  ui.ZeroTurboAngle = 90;
  ui.MaxTurboAngle = -90;

  // Boost reserve bar along the bottom of the speed area.
  engine::RectTransform& boost = Node(p, "Boost", AnchorPreset::kBottomLeft, {150, 40}, {130, 16});
  Panel(boost.object(), "Track", AnchorPreset::kStretchAll, {}, {}, kTrackColor).cornerRadius = 8;
  engine::Image& boostFill =
      Panel(boost.object(), "Fill", AnchorPreset::kStretchAll, {}, {}, kPalette.info.WithAlpha(0.9f));
  boostFill.cornerRadius = 8;
  boostFill.type = engine::ImageType::kFilled;
  boostFill.fillMethod = engine::FillMethod::kHorizontal;
  Label(boost.object(), "Label", AnchorPreset::kTopLeft, {0, 24}, {130, 22}, "BOOST", 16,
        engine::TextAnchor::kLowerLeft, kDimLabel);
  ui.BoostStateGO = &boost.object();
  ui.BoostFillImage = &boostFill;

  // Warning lights along the top edge.
  ui.HandbrakeIcon = &WarningLight(p, "Handbrake", "(P)", {20, -14});
  ui.ABSIcon = &WarningLight(p, "ABS", "ABS", {86, -14});
  ui.TCSIcon = &WarningLight(p, "TCS", "TCS", {152, -14});

  // Damage diagram, top view with the nose up, between the lights and the tachometer.
  engine::RectTransform& diagram = Node(p, "Damage", AnchorPreset::kTopLeft, {250, -20}, {70, 90});
  diagram.pivot = {0.5f, 0.5f};
  diagram.anchoredPosition = {250 + 35, -20 - 45};
  Panel(diagram.object(), "Body", AnchorPreset::kMiddleCenter, {}, {30, 62}, {1, 1, 1, 0.18f}).cornerRadius = 9;
  ui.WheelImageRef = &Panel(diagram.object(), "Wheel", AnchorPreset::kMiddleCenter, {}, {10, 18}, {1, 1, 1, 1});
  ui.WheelImageRef->cornerRadius = 4;
  ui.EngineImage = &Panel(diagram.object(), "Engine", AnchorPreset::kMiddleCenter, {0, 18}, {18, 14}, {1, 1, 1, 1});
  ui.EngineImage->cornerRadius = 3;
  ui.MaxLocalDistanceBetweenWheels = 34;
  ui.FullHPPartColor = kPalette.positive.WithAlpha(0.9f);
  ui.HightHPPartColor = kPalette.warning.WithAlpha(0.9f);
  ui.LowHPPartColor = kPalette.danger.WithAlpha(0.9f);
  ui.DeadPartColor = {0.3f, 0.3f, 0.3f, 0.6f};

  // The time-scale notice, above the middle of the screen and clear of every corner's controls; the
  // game controller takes it by name, shows it on a change and it fades out after a moment.
  engine::Text& timeScale =
      Label(root, game::GameController::kTimeScaleTextName, AnchorPreset::kMiddleCenter, {0, 260}, {640, 64}, "", 44);
  timeScale.object().AddComponent<game::PopupText>();
  timeScale.object().SetActive(false);
}

void RegisterDashboard(engine::Runtime& runtime) {
  runtime.templates().Register(kDashboardTemplate, [](engine::SceneObject& root) { BuildDashboard(root); });
}

}  // namespace content
