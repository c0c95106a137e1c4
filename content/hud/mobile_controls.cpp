#include "content/hud/mobile_controls.h"

#include <string>

#include "content/hud/hud_widgets.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/player/mobile_button_custom.h"
#include "game/player/mobile_buttons_panel.h"
#include "game/player/mobile_controls.h"
#include "game/player/mobile_steer_wheel_ui.h"
#include "game/player/mobile_ui.h"
#include "game/player/target_frame_switch.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::Vector2;

constexpr Color kControlColor{1, 1, 1, 0.22f};
constexpr Color kPedalColor{1, 1, 1, 0.26f};
constexpr Color kLabelColor{1, 1, 1, 0.85f};

// A widget with a translucent face and a label; `round` uses the disc sprite.
template <typename W>
W& Control(engine::SceneObject& parent, std::string name, AnchorPreset preset, Vector2 position, Vector2 size,
           const char* label, float fontSize, const Color& color = kControlColor, bool round = false) {
  engine::Image& face =
      hud::Panel(parent, std::move(name), preset, position, size, color, round ? hud::DiscTexture() : nullptr, true);
  hud::Label(face.object(), "Label", AnchorPreset::kStretchAll, {}, {}, label, fontSize,
             engine::TextAnchor::kMiddleCenter, kLabelColor);
  auto& widget = face.object().AddComponent<W>();
  widget.colors.pressedColor = {0.6f, 0.6f, 0.6f, 1};
  widget.navigation.mode = engine::NavigationMode::kNone;  // played by touch while the keys drive
  return widget;
}

// Pedals and action buttons on the right, the same in every scheme so muscle memory carries over.
template <typename Controls>
void AddPedals(engine::SceneObject& scheme, Controls& controls) {
  controls.AccelerationBtn = &Control<game::ButtonCustom>(scheme, "Gas", AnchorPreset::kBottomRight, {-40, 40},
                                                          {210, 330}, "GAS", 38, kPedalColor);
  controls.BrakeReverseBtn = &Control<game::ButtonCustom>(scheme, "Brake", AnchorPreset::kBottomRight, {-280, 40},
                                                          {210, 230}, "BRAKE", 34, kPedalColor);
  controls.HandBrakeBtn = &Control<game::ButtonCustom>(scheme, "HandBrake", AnchorPreset::kBottomRight, {-280, 300},
                                                       {210, 110}, "HANDBRAKE", 24);
  controls.BoostBtn = &Control<game::ButtonCustom>(scheme, "Boost", AnchorPreset::kBottomRight, {-40, 400}, {210, 110},
                                                   "BOOST", 26, {0.3f, 0.8f, 1, 0.26f});
}

engine::SceneObject& Scheme(engine::SceneObject& parent, const char* name) {
  engine::RectTransform& rect = hud::Node(parent, name, AnchorPreset::kStretchAll, {}, {});
  return rect.object();
}

game::ButtonControls& AddButtonScheme(engine::SceneObject& parent) {
  engine::SceneObject& s = Scheme(parent, "Buttons");
  auto& controls = s.AddComponent<game::ButtonControls>();
  AddPedals(s, controls);
  // Side by side with no gap, so the thumb rocks from one to the other.
  controls.LeftSteerBtn =
      &Control<game::ButtonCustom>(s, "Left", AnchorPreset::kBottomLeft, {40, 40}, {240, 240}, "<", 90);
  controls.RightSteerBtn =
      &Control<game::ButtonCustom>(s, "Right", AnchorPreset::kBottomLeft, {280, 40}, {240, 240}, ">", 90);
  return controls;
}

game::SteerWheelControls& AddWheelScheme(engine::SceneObject& parent) {
  engine::SceneObject& s = Scheme(parent, "Steering wheel");
  auto& controls = s.AddComponent<game::SteerWheelControls>();
  AddPedals(s, controls);
  // The wheel turns about its centre; the spoke shows how far it is turned.
  engine::Image& rim = hud::Panel(s, "SteeringWheel", AnchorPreset::kBottomLeft, {60 + 200, 50 + 200}, {400, 400},
                                  kControlColor, hud::RingTexture(0.72f), true);
  rim.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  hud::Panel(rim.object(), "Hub", AnchorPreset::kMiddleCenter, {}, {110, 110}, kControlColor, hud::DiscTexture());
  hud::Panel(rim.object(), "Spoke", AnchorPreset::kMiddleCenter, {0, 100}, {22, 90}, {1, 1, 1, 0.4f});
  controls.SteerWheel = &rim.object().AddComponent<game::SteerWheelUI>();
  return controls;
}

game::AccelerometerControls& AddTiltScheme(engine::SceneObject& parent) {
  engine::SceneObject& s = Scheme(parent, "Tilt");
  auto& controls = s.AddComponent<game::AccelerometerControls>();
  AddPedals(s, controls);
  hud::Label(s, "Hint", AnchorPreset::kBottomLeft, {60, 60}, {420, 40}, "Tilt to steer", 28,
             engine::TextAnchor::kMiddleLeft, {1, 1, 1, 0.5f});
  return controls;
}

engine::Button& CommandButton(engine::SceneObject& parent, const char* name, const char* label, AnchorPreset preset,
                              Vector2 position) {
  return Control<engine::Button>(parent, name, preset, position, {130, 90}, label, 24);
}

}  // namespace

void BuildMobileControls(engine::SceneObject& root) {
  hud::AddHudCanvas(root, 10);
  engine::SceneObject& panel = hud::Node(root, "Controls", AnchorPreset::kStretchAll, {}, {}).object();
  auto& ui = panel.AddComponent<game::MobileUI>();

  ui.AllControls = {&AddButtonScheme(panel), &AddWheelScheme(panel), &AddTiltScheme(panel)};

  // Scheme switch at the top centre, showing the visible scheme's name.
  engine::Button& next =
      Control<engine::Button>(panel, "NextControl", AnchorPreset::kTopCenter, {0, -24}, {320, 80}, "", 26);
  ui.SelectNextControl = &next;
  ui.CurrentControlText = next.object().GetComponentInChildren<engine::Text>();

  // Frequent commands along the top right.
  ui.ChangeViewBtn = &CommandButton(panel, "ChangeView", "VIEW", AnchorPreset::kTopRight, {-24, -24});
  ui.ResetCarBtn = &CommandButton(panel, "ResetCar", "RESET", AnchorPreset::kTopRight, {-164, -24});
  ui.RestoreCarBtn = &CommandButton(panel, "RestoreCar", "REPAIR", AnchorPreset::kTopRight, {-304, -24});
  ui.ExitFromCar = &CommandButton(panel, "ExitFromCar", "EXIT", AnchorPreset::kTopLeft, {24, -24});

  // Secondary buttons slide down from under the top edge on the left.
  engine::RectTransform& drawer = hud::Node(panel, "ButtonsPanel", AnchorPreset::kTopLeft, {180, 0}, {560, 270});
  drawer.object().AddComponent<engine::Image>().color = {0.03f, 0.04f, 0.06f, 0.45f};
  struct Entry {
    const char* name;
    const char* label;
    engine::Ref<engine::Button> game::MobileUI::*field;
  };
  const Entry entries[] = {{"NextGear", "GEAR +", &game::MobileUI::NextGearBtn},
                           {"PrevGear", "GEAR -", &game::MobileUI::PrevGearBtn},
                           {"SwitchLights", "LIGHTS", &game::MobileUI::SwitchLightsBtn},
                           {"LeftTurnSignal", "<<", &game::MobileUI::SwitchLeftTurnSignalBtn},
                           {"RightTurnSignal", ">>", &game::MobileUI::SwitchRightTurnSignalBtn},
                           {"Alarm", "HAZARD", &game::MobileUI::SwitchAlarmBtn},
                           {"ConnectTrailer", "TRAILER", &game::MobileUI::ConnectTrailerBtn},
                           {"RestartScene", "RESTART", &game::MobileUI::RestartSceneBtn}};
  for (int i = 0; i < 8; ++i) {
    const Vector2 at{10.0f + 137.0f * static_cast<float>(i % 4), -10.0f - 105.0f * static_cast<float>(i / 4)};
    ui.*entries[i].field =
        &CommandButton(drawer.object(), entries[i].name, entries[i].label, AnchorPreset::kTopLeft, at);
  }
  // The frame-rate switch: a strip along the bottom of the drawer.
  engine::Button& fps = CommandButton(drawer.object(), "TargetFrame", "", AnchorPreset::kTopLeft, {10, -220});
  fps.object().GetComponent<engine::RectTransform>()->sizeDelta = {540, 40};
  auto& frameSwitch = fps.object().AddComponent<game::TargetFrameSwitch>();
  frameSwitch.CurrentFpsText = fps.object().GetComponentInChildren<engine::Text>();
  auto& buttonsPanel = drawer.object().AddComponent<game::MobileButtonsPanel>();
  buttonsPanel.OpenY = -120;  // under the top row
  buttonsPanel.CloseY = 270;  // out above the screen
  buttonsPanel.OpenButton = &CommandButton(panel, "OpenPanel", "MORE", AnchorPreset::kTopLeft, {24, -124});
  buttonsPanel.CloseButton = &CommandButton(panel, "ClosePanel", "LESS", AnchorPreset::kTopLeft, {24, -124});
  ui.SetNextCarBtn = &CommandButton(panel, "SetNextCar", "NEXT CAR", AnchorPreset::kTopRight, {-444, -24});
}

void RegisterMobileControls(engine::Runtime& runtime) {
  runtime.templates().Register(kMobileControlsTemplate, [](engine::SceneObject& root) { BuildMobileControls(root); });
}

}  // namespace content
