#pragma once
// Full-screen overlays of the local platform services (the purchase confirmation, the rating
// prompt): a canvas above every game canvas in the runtime's persistent scene, a dimmed background
// that takes every press, and a card with a message and buttons. The advert overlay is drawn the same
// way by its own service.
#include <string>
#include <string_view>

#include "engine/core/vector2.h"

namespace engine {

class Button;
class Canvas;
class Runtime;
class SceneObject;
class Text;

class ServiceOverlay {
 public:
  static constexpr int kSortOrder = 1000;  // above every game canvas

  // Builds the overlay named `name` with a card of `cardSize` (canvas units of a 1920 x 1080 screen).
  ServiceOverlay(Runtime& runtime, std::string_view name, Vector2 cardSize);

  SceneObject& root() const { return *root_; }
  SceneObject& card() const { return *card_; }
  // A label on the card, centred on `position` (from the card's centre).
  Text& AddText(std::string_view text, Vector2 position, Vector2 size, float fontSize);
  // A button on the card with a caption.
  Button& AddButton(std::string_view name, std::string_view caption, Vector2 position, Vector2 size);
  // The button Escape / B presses (the overlay keeps those keys from the game under it).
  void SetCancel(Button& button);

  // Takes the overlay down (the objects go at the end of the frame).
  static void Destroy(Runtime& runtime, SceneObject& root);

 private:
  SceneObject* root_ = nullptr;
  SceneObject* card_ = nullptr;
  Canvas* canvas_ = nullptr;
  Runtime& runtime_;
};

}  // namespace engine
