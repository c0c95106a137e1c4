/*
 * Wraps the theme's UI kit in short helpers for laying out menus. The makers take a parent, a
 * name, an anchor preset, a position and a size, and return a reference to what they created,
 * which then belongs to the scene. Screen builds on Card, and CardOf finds that card again by its
 * object name, so callers can add content to it. The file keeps no state of its own; colours come
 * from the default theme's palette.
 */
#include "content/scenes/main_menu_widgets.h"

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_kit.h"

namespace content::menu {

using engine::AnchorPreset;

// Returns the same object it was given, so a canvas can be created and set up in one expression.
engine::SceneObject& MenuCanvas(engine::SceneObject& root, int sortOrder) {
  hud::AddHudCanvas(root, sortOrder);
  return root;
}

engine::SceneObject& Card(engine::SceneObject& parent, std::string name, AnchorPreset preset, engine::Vector2 position,
                          engine::Vector2 size) {
  engine::RoundedBox& box = engine::MakePanel(parent, std::move(name), {preset, position, size});
  box.raycastTarget = true;
  return box.object();
}

// Translates the short ButtonLook into the kit's options.
engine::Button& MakeButton(engine::SceneObject& parent, std::string name, AnchorPreset preset, engine::Vector2 position,
                           engine::Vector2 size, std::string caption, std::function<void()> onClick,
                           const ButtonLook& look) {
  engine::Button& button =
      engine::MakeButton(parent, std::move(name), {preset, position, size},
                         {.label = std::move(caption),
                          .icon = look.icon,
                          .style = look.primary ? engine::ButtonStyle::kPrimary : engine::ButtonStyle::kNormal,
                          .fontSize = look.fontSize});
  // An empty function is not subscribed, because calling an empty std::function throws.
  if (onClick) button.onClick.Subscribe(&button, std::move(onClick));
  return button;
}

// Searches inactive children as well, so it works on hidden panels. Returns null if the button
// holds no text.
engine::Text* CaptionOf(engine::Button& button) {
  return button.object().GetComponentInChildren<engine::Text>(true);
}

// Makes a body-text label, then overrides its size. The colour is replaced just when one is given,
// so leaving it out keeps the theme's.
engine::Text& MakeText(engine::SceneObject& parent, std::string name, AnchorPreset preset, engine::Vector2 position,
                       engine::Vector2 size, std::string text, float fontSize, engine::TextAnchor alignment,
                       std::optional<engine::Color> color) {
  engine::Text& label = engine::MakeLabel(parent, std::move(name), {preset, position, size}, std::move(text),
                                          engine::TextRole::kBody, alignment);
  label.fontSize = fontSize;
  if (color) label.color = *color;
  return label;
}

engine::Toggle& MakeToggle(engine::SceneObject& parent, std::string name, AnchorPreset preset,
                           engine::Vector2 position) {
  // The 48 wide check mark inside the 72 wide box leaves a margin of 12 on each side. The toggle
  // has no caption; callers place a label next to it.
  auto& toggle = engine::MakeButton<engine::Toggle>(parent, std::move(name), {preset, position, {72, 72}}, {});
  engine::Icon& check = engine::MakeIcon(toggle.object(), "Checkmark", {AnchorPreset::kMiddleCenter, {0, 0}, {48, 48}},
                                         engine::IconKind::kCheck, Colors().accent);
  toggle.graphic = &check;
  return toggle;
}

// The track carries the Slider component, with the fill and the handle as its children.
engine::Slider& MakeSlider(engine::SceneObject& parent, std::string name, AnchorPreset preset, engine::Vector2 position,
                           engine::Vector2 size) {
  engine::RoundedBox& track =
      engine::MakePanel(parent, std::move(name), {preset, position, size}, engine::PanelStyle::kInset);
  // Lets a press anywhere along the track reach the slider, not just one on the handle.
  track.raycastTarget = true;
  engine::RoundedBox& fill = engine::MakePanel(track.object(), "Fill", {AnchorPreset::kStretchLeft, {0, 0}, {0, 0}},
                                               engine::PanelStyle::kInset);
  fill.color = Colors().accent;
  engine::RoundedBox& handle =
      engine::MakePanel(track.object(), "Handle", {AnchorPreset::kMiddleLeft, {0, 0}, {size.y * 1.5f, size.y * 1.5f}},
                        engine::PanelStyle::kInset);
  handle.color = Colors().text;
  // Half the handle's side, which makes it round: a 30 high track gets a 45 x 45 handle with a
  // radius of 22.5.
  handle.cornerRadius = size.y * 0.75f;
  auto& slider = track.object().AddComponent<engine::Slider>();
  slider.fillRect = fill.object().GetComponent<engine::RectTransform>();
  slider.handleRect = handle.object().GetComponent<engine::RectTransform>();
  slider.targetGraphic = &track;
  // Keeps the track in its own colour instead of tinting it as the slider's state changes.
  slider.colorTransition = false;
  return slider;
}

engine::SceneObject& Screen(engine::SceneObject& parent, std::string name, std::string title,
                            engine::Vector2 cardSize) {
  engine::Image& dim =
      hud::Panel(parent, std::move(name), AnchorPreset::kStretchAll, {0, 0}, {0, 0}, Colors().overlay, nullptr, true);
  // CardOf looks for this exact name, so the two must change together.
  engine::SceneObject& card = Card(dim.object(), "Card", AnchorPreset::kMiddleCenter, {0, 0}, cardSize);
  // The heading ends 104 below the card's top, so content should start lower than that; the panels
  // here begin at 130.
  engine::Text& heading = engine::MakeLabel(card, "Title", {AnchorPreset::kStretchTop, {0, -24}, {0, 80}},
                                            std::move(title), engine::TextRole::kHeading);
  heading.color = Colors().accent;
  dim.object().SetActive(false);
  return dim.object();
}

// Checks direct children and returns the first match. Without a card it returns the screen itself,
// so the result is a valid parent in both cases.
engine::SceneObject& CardOf(engine::SceneObject& screen) {
  for (engine::Transform* child : screen.transform().children())
    if (child->object().name() == "Card") return child->object();
  return screen;
}

}  // namespace content::menu
