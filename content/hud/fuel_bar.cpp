/*
 * Builds the fuel gauge and the out-of-fuel panel on a canvas of their own and wires them to one
 * BarGradient component. That component holds the slider, the fill image and the panel, and the
 * two buttons call back into it. Everything hangs under one root object, so the parts belong to
 * the scene and the caller only gets a reference.
 */
#include "content/hud/fuel_bar.h"

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/garage/bar_gradient.h"

namespace content::hud {

namespace {

constexpr int kSortOrder = 40;  // over the dashboard, under the pause panel

engine::Button& PanelButton(engine::SceneObject& parent, const char* name, const char* caption, float x) {
  engine::Image& back = Panel(parent, name, engine::AnchorPreset::kMiddleCenter, {x, -90}, {300, 96},
                              {0.92f, 0.93f, 0.96f, 1}, nullptr, true);
  auto& button = back.object().AddComponent<engine::Button>();
  Label(back.object(), "Caption", engine::AnchorPreset::kMiddleCenter, {0, 0}, {300, 96}, caption, 40,
        engine::TextAnchor::kMiddleCenter, {0.1f, 0.1f, 0.12f, 1});
  return button;
}

}  // namespace

game::BarGradient& AddFuelBar(engine::Scene& scene, bool useFuel) {
  engine::SceneObject& root = scene.CreateObject("FuelBar");
  AddHudCanvas(root, kSortOrder);
  root.AddComponent<engine::RectTransform>();

  engine::Image& track =
      Panel(root, "Track", engine::AnchorPreset::kTopCenter, {0, -24}, {420, 26}, {0.05f, 0.06f, 0.08f, 0.7f});
  engine::RectTransform& fillArea =
      Node(track.object(), "FillArea", engine::AnchorPreset::kMiddleCenter, {0, 0}, {412, 18});
  fillArea.Stretch();
  // On a stretched rect the size is relative to the parent, so -8 leaves a 4-unit rim: 412 by 18
  // inside the 420 by 26 track.
  fillArea.sizeDelta = {-8, -8};
  engine::Image& fill =
      Panel(fillArea.object(), "Fill", engine::AnchorPreset::kMiddleCenter, {0, 0}, {0, 0}, engine::Color::White());
  auto& slider = track.object().AddComponent<engine::Slider>();
  slider.interactable = false;  // fuel is not the player's to drag
  // The fill starts with zero size, since the slider lays it out through this rect.
  slider.fillRect = fill.object().GetComponent<engine::RectTransform>();
  Label(root, "FuelLabel", engine::AnchorPreset::kTopCenter, {-260, -24}, {100, 30}, "FUEL", 24,
        engine::TextAnchor::kMiddleRight);

  engine::Image& panel = Panel(root, "OutOfFuel", engine::AnchorPreset::kMiddleCenter, {0, 0}, {760, 360},
                               {0.08f, 0.09f, 0.12f, 0.94f}, nullptr, true);
  Label(panel.object(), "Title", engine::AnchorPreset::kMiddleCenter, {0, 90}, {700, 80}, "Out of fuel", 56);
  // Centres at -170 and 170 with a width of 300 leave a gap of 40 between the buttons.
  engine::Button& refill = PanelButton(panel.object(), "Refill", "Refill", -170);
  engine::Button& menu = PanelButton(panel.object(), "MainMenu", "Main menu", 170);

  auto& bar = root.AddComponent<game::BarGradient>();
  bar.slider = &slider;
  bar.fillImage = &fill;
  bar.benzinbittiPanel = &panel.object();
  bar.useFuel = useFuel;
  // Red when empty, yellow at 0.35 and green when full; alpha stays 1 throughout.
  bar.gradient = engine::Gradient(
      {{{0.9f, 0.15f, 0.1f, 1}, 0.0f}, {{0.95f, 0.8f, 0.1f, 1}, 0.35f}, {{0.2f, 0.85f, 0.3f, 1}, 1.0f}},
      {{1.0f, 0.0f}, {1.0f, 1.0f}});
  // The capture refers to the component itself, not to a local of this function, so it stays valid
  // after the return for as long as the component exists.
  refill.onClick.Subscribe([&bar] { bar.Repair(); });
  menu.onClick.Subscribe([&bar] { bar.BackToMain(); });
  // Hidden last, once the panel is built and wired, so play starts without it.
  panel.object().SetActive(false);
  return bar;
}

}  // namespace content::hud
