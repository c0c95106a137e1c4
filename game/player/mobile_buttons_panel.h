#pragma once
// The slide-out panel of secondary on-screen buttons. Open and close buttons swap with each other;
// the panel slides to its open or closed height, and whether it is open is saved under
// "ButtonsPanelIsOpen" and restored at once (without sliding) on the next run.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

namespace game {

class MobileButtonsPanel : public engine::Component {
 public:
  float CloseY = 0.0f;             // anchored height when closed (canvas units)
  float OpenY = 0.0f;              // anchored height when open (canvas units)
  float OpenCloseSpeed = 1000.0f;  // canvas units per second
  engine::Ref<engine::Button> OpenButton;
  engine::Ref<engine::Button> CloseButton;

  void OnStart() override;
  void OnFrame() override;

  void Open();
  void Close();
  bool IsOpen() const { return targetY_ == OpenY; }
  float TargetY() const { return targetY_; }

 private:
  void ShowOpenButton(bool open);
  void PlaceAt(float y);

  engine::Ref<engine::RectTransform> rectTR_;
  float targetY_ = 0.0f;
  bool connected_ = false;
};

}  // namespace game
