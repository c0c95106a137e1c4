#include "content/scenes/main_menu_widgets.h"

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace content::menu {

using engine::AnchorPreset;

engine::SceneObject& MenuCanvas(engine::SceneObject& root, int sortOrder) {
  hud::AddHudCanvas(root, sortOrder);
  return root;
}

engine::Image& Card(engine::SceneObject& parent, std::string name, AnchorPreset preset, engine::Vector2 position,
                    engine::Vector2 size, const engine::Color& color) {
  return hud::Panel(parent, std::move(name), preset, position, size, color, nullptr, true);
}

engine::SceneObject& CaptionedButton::object() const { return button->object(); }

CaptionedButton MakeButton(engine::SceneObject& parent, std::string name, AnchorPreset preset,
                           engine::Vector2 position, engine::Vector2 size, std::string caption,
                           std::function<void()> onClick, const engine::Color& color, float fontSize) {
  engine::Image& back = Card(parent, std::move(name), preset, position, size, color);
  auto& button = back.object().AddComponent<engine::Button>();
  button.colors.highlightedColor = {1.25f, 1.25f, 1.25f, 1};
  button.colors.pressedColor = {0.7f, 0.7f, 0.7f, 1};
  if (onClick) button.onClick.Subscribe(&button, std::move(onClick));
  engine::Text& label = hud::Label(back.object(), "Caption", AnchorPreset::kStretchAll, {0, 0}, {0, 0},
                                   std::move(caption), fontSize, engine::TextAnchor::kMiddleCenter, kText);
  return {&button, &label};
}

engine::Toggle& MakeToggle(engine::SceneObject& parent, std::string name, AnchorPreset preset,
                           engine::Vector2 position) {
  engine::Image& box = Card(parent, std::move(name), preset, position, {64, 64}, kButton);
  engine::Image& check =
      hud::Panel(box.object(), "Checkmark", AnchorPreset::kMiddleCenter, {0, 0}, {40, 40}, kAccent);
  auto& toggle = box.object().AddComponent<engine::Toggle>();
  toggle.graphic = &check;
  return toggle;
}

engine::Slider& MakeSlider(engine::SceneObject& parent, std::string name, AnchorPreset preset,
                           engine::Vector2 position, engine::Vector2 size) {
  engine::Image& back = Card(parent, std::move(name), preset, position, size, kButton);
  engine::Image& fill = hud::Panel(back.object(), "Fill", AnchorPreset::kStretchLeft, {0, 0}, {0, 0}, kAccent);
  engine::Image& handle = hud::Panel(back.object(), "Handle", AnchorPreset::kMiddleLeft, {0, 0},
                                     {size.y * 1.4f, size.y * 1.4f}, kText, hud::DiscTexture());
  auto& slider = back.object().AddComponent<engine::Slider>();
  slider.fillRect = fill.object().GetComponent<engine::RectTransform>();
  slider.handleRect = handle.object().GetComponent<engine::RectTransform>();
  slider.targetGraphic = &back;
  return slider;
}

engine::SceneObject& Screen(engine::SceneObject& parent, std::string name, std::string title,
                            engine::Vector2 cardSize) {
  engine::Image& dim = hud::Panel(parent, std::move(name), AnchorPreset::kStretchAll, {0, 0}, {0, 0},
                                  {0.02f, 0.03f, 0.05f, 0.55f}, nullptr, true);
  engine::Image& card = Card(dim.object(), "Card", AnchorPreset::kMiddleCenter, {0, 0}, cardSize);
  hud::Label(card.object(), "Title", AnchorPreset::kStretchTop, {0, -20}, {0, 80}, std::move(title), 54,
             engine::TextAnchor::kMiddleCenter, kAccent);
  dim.object().SetActive(false);
  return dim.object();
}

engine::SceneObject& CardOf(engine::SceneObject& screen) {
  for (engine::Transform* child : screen.transform().children())
    if (child->object().name() == "Card") return child->object();
  return screen;
}

}  // namespace content::menu
