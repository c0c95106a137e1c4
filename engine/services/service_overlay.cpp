/*
 * Builds modal overlays out of scene objects: a root canvas holding a full-screen shade and a
 * card, with labels and buttons parented to the card. The builder only points at those objects and
 * does not remove them when it goes out of scope. A caller therefore keeps a reference to root()
 * and later passes it to Destroy.
 */
#include "engine/services/service_overlay.h"

#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

ServiceOverlay::ServiceOverlay(Runtime& runtime, std::string_view name, Vector2 cardSize) : runtime_(runtime) {
  Scene& scene = runtime.persistentScene();
  SceneObject& root = scene.CreateObject(std::string(name));
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortOrder = kSortOrder;
  canvas.scaleMode = CanvasScaleMode::kScaleWithScreenSize;
  canvas.matchWidthOrHeight = 0.5f;
  canvas.dialog = true;
  root.AddComponent<RectTransform>();
  canvas_ = &canvas;

  // A press anywhere lands on the overlay, never on the game under it.
  SceneObject& shade = scene.CreateObject("Shade", &root.transform());
  shade.AddComponent<RectTransform>().Stretch();
  shade.AddComponent<Image>().color = Color(0.02f, 0.02f, 0.04f, 0.8f);
  // This button has no click handler; it is there to absorb presses. Its colour transition and
  // navigation are off so that it does not react visibly or take part in moving between buttons.
  auto& shadeButton = shade.AddComponent<Button>();
  shadeButton.colorTransition = false;
  shadeButton.navigation.mode = NavigationMode::kNone;

  SceneObject& card = scene.CreateObject("Card", &root.transform());
  card.AddComponent<RectTransform>().sizeDelta = cardSize;
  card.AddComponent<Image>().color = Color(0.16f, 0.17f, 0.21f, 1);
  root_ = &root;
  card_ = &card;
}

Text& ServiceOverlay::AddText(std::string_view text, Vector2 position, Vector2 size, float fontSize) {
  SceneObject& object = runtime_.persistentScene().CreateObject("Label", &card_->transform());
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  auto& label = object.AddComponent<Text>();
  label.text = std::string(text);
  label.fontSize = fontSize;
  label.alignment = TextAnchor::kMiddleCenter;
  label.color = Color::White();
  // The label is no raycast target, so it does not intercept presses.
  label.raycastTarget = false;
  return label;
}

Button& ServiceOverlay::AddButton(std::string_view name, std::string_view caption, Vector2 position, Vector2 size) {
  Scene& scene = runtime_.persistentScene();
  SceneObject& object = scene.CreateObject(std::string(name), &card_->transform());
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  object.AddComponent<Image>().color = Color(0.85f, 0.85f, 0.88f, 1);
  auto& button = object.AddComponent<Button>();
  SceneObject& captionObject = scene.CreateObject("Caption", &object.transform());
  captionObject.AddComponent<RectTransform>().Stretch();
  auto& label = captionObject.AddComponent<Text>();
  label.text = std::string(caption);
  // The caption scales with the button's height: a height of 100 gives a font size of 45. It is no
  // raycast target either, which leaves the press to the button around it.
  label.fontSize = size.y * 0.45f;
  label.alignment = TextAnchor::kMiddleCenter;
  label.color = Color(0.1f, 0.1f, 0.12f, 1);
  label.raycastTarget = false;
  return button;
}

// Stores a plain pointer, and a later call replaces the earlier choice.
void ServiceOverlay::SetCancel(Button& button) { canvas_->cancel = &button; }

// Static and given the root because the builder is normally gone by the time an overlay closes.
void ServiceOverlay::Destroy(Runtime& runtime, SceneObject& root) {
  runtime.persistentScene().Destroy(root);
}

}  // namespace engine
