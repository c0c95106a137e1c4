#include "content/hud/mobile_controls.h"

#include <optional>
#include <string>

#include "content/hud/hud_widgets.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_kit.h"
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

const engine::Theme& kTheme = engine::Theme::Default();
const Color kControlColor = kTheme.palette.control;

// A translucent themed control, played by touch: the arrow keys that drive never focus it.
template <typename W>
W& Control(engine::SceneObject& parent, std::string name, AnchorPreset preset, Vector2 position, Vector2 size,
           std::string label, std::optional<engine::IconKind> icon, float fontSize) {
  return engine::MakeButton<W>(
      parent, std::move(name), {preset, position, size},
      {.label = std::move(label), .icon = icon, .style = engine::ButtonStyle::kHud, .fontSize = fontSize}, kTheme);
}

// Pedals and action buttons on the right, the same in every scheme so muscle memory carries over.
template <typename Controls>
void AddPedals(engine::SceneObject& scheme, Controls& controls) {
  using engine::IconKind;
  controls.AccelerationBtn = &Control<game::ButtonCustom>(scheme, "Gas", AnchorPreset::kBottomRight, {-40, 40},
                                                          {210, 330}, "GAS", IconKind::kGas, 34);
  controls.BrakeReverseBtn = &Control<game::ButtonCustom>(scheme, "Brake", AnchorPreset::kBottomRight, {-280, 40},
                                                          {210, 230}, "BRAKE", IconKind::kBrake, 30);
  controls.HandBrakeBtn = &Control<game::ButtonCustom>(scheme, "HandBrake", AnchorPreset::kBottomRight, {-280, 300},
                                                       {210, 110}, "HANDBRAKE", std::nullopt, 24);
  auto& boost = Control<game::ButtonCustom>(scheme, "Boost", AnchorPreset::kBottomRight, {-40, 400}, {210, 110},
                                            "BOOST", std::nullopt, 26);
  // Boost in the colour its bar on the dashboard has.
  boost.colors.normalColor = kTheme.palette.info.WithAlpha(0.3f);
  boost.colors.highlightedColor = kTheme.palette.info.WithAlpha(0.38f);
  controls.BoostBtn = &boost;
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
  controls.LeftSteerBtn = &Control<game::ButtonCustom>(s, "Left", AnchorPreset::kBottomLeft, {40, 40}, {240, 240}, "",
                                                       engine::IconKind::kArrowLeft, 0);
  controls.RightSteerBtn = &Control<game::ButtonCustom>(s, "Right", AnchorPreset::kBottomLeft, {280, 40}, {240, 240},
                                                        "", engine::IconKind::kArrowRight, 0);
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
  hud::Panel(rim.object(), "Spoke", AnchorPreset::kMiddleCenter, {0, 100}, {22, 90}, {1, 1, 1, 0.4f}).cornerRadius = 11;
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

// A command along the top: an icon where one says it, else its label.
engine::Button& CommandButton(engine::SceneObject& parent, const char* name, const char* label, AnchorPreset preset,
                              Vector2 position, std::optional<engine::IconKind> icon = std::nullopt) {
  return Control<engine::Button>(parent, name, preset, position, {130, 90}, icon ? "" : label, icon, 24);
}

}  // namespace

void BuildMobileControls(engine::SceneObject& root) {
  hud::AddHudCanvas(root, 10);
  engine::SceneObject& panel = hud::Node(root, "Controls", AnchorPreset::kStretchAll, {}, {}).object();
  auto& ui = panel.AddComponent<game::MobileUI>();

  ui.AllControls = {&AddButtonScheme(panel), &AddWheelScheme(panel), &AddTiltScheme(panel)};

  // Scheme switch at the top centre, showing the visible scheme's name.
  // A blank label for now: the scheme's name goes there.
  engine::Button& next = Control<engine::Button>(panel, "NextControl", AnchorPreset::kTopCenter, {0, -24}, {320, 80},
                                                 " ", std::nullopt, 26);
  ui.SelectNextControl = &next;
  ui.CurrentControlText = next.object().GetComponentInChildren<engine::Text>();

  // Frequent commands along the top right.
  using engine::IconKind;
  ui.ChangeViewBtn =
      &CommandButton(panel, "ChangeView", "VIEW", AnchorPreset::kTopRight, {-24, -24}, IconKind::kCamera);
  ui.ResetCarBtn = &CommandButton(panel, "ResetCar", "RESET", AnchorPreset::kTopRight, {-164, -24}, IconKind::kReset);
  ui.RestoreCarBtn =
      &CommandButton(panel, "RestoreCar", "REPAIR", AnchorPreset::kTopRight, {-304, -24}, IconKind::kRepair);
  ui.ExitFromCar = &CommandButton(panel, "ExitFromCar", "EXIT", AnchorPreset::kTopLeft, {24, -24});

  // Secondary buttons slide down from under the top edge on the left.
  engine::RoundedBox& drawerFace = hud::Card(panel, "ButtonsPanel", AnchorPreset::kTopLeft, {180, 0}, {560, 270}, true);
  drawerFace.shadow.blur = 0;  // closed, it hides above the top edge: no shadow may show below it
  engine::RectTransform& drawer = *drawerFace.GetComponent<engine::RectTransform>();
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
  // Its label shows the frame-rate cap, written by the switch.
  engine::Button& fps = Control<engine::Button>(drawer.object(), "TargetFrame", AnchorPreset::kTopLeft, {10, -220},
                                                {540, 40}, " ", std::nullopt, 24);
  auto& frameSwitch = fps.object().AddComponent<game::TargetFrameSwitch>();
  frameSwitch.CurrentFpsText = fps.object().GetComponentInChildren<engine::Text>();
  auto& buttonsPanel = drawer.object().AddComponent<game::MobileButtonsPanel>();
  buttonsPanel.OpenY = -120;  // under the top row
  buttonsPanel.CloseY = 270;  // out above the screen
  buttonsPanel.OpenButton =
      &CommandButton(panel, "OpenPanel", "MORE", AnchorPreset::kTopLeft, {24, -124}, IconKind::kMenu);
  buttonsPanel.CloseButton =
      &CommandButton(panel, "ClosePanel", "LESS", AnchorPreset::kTopLeft, {24, -124}, IconKind::kArrowUp);
  ui.SetNextCarBtn = &CommandButton(panel, "SetNextCar", "NEXT CAR", AnchorPreset::kTopRight, {-444, -24});
}

void RegisterMobileControls(engine::Runtime& runtime) {
  runtime.templates().Register(kMobileControlsTemplate, [](engine::SceneObject& root) { BuildMobileControls(root); });
}

}  // namespace content
