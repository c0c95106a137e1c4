#pragma once
// The draggable on-screen steering wheel. A finger on the wheel turns it by the angle it sweeps
// around the wheel's centre; released, the wheel swings back to centre (or, while the car slides
// forward, to where it gives no steering). Positive angles turn it counter-clockwise, which steers
// left. Sits on the wheel image's object (it needs a RectTransform for its centre).
#include "engine/core/vector2.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/pointer_handlers.h"

namespace game {

class CarControllerInput;

class SteerWheelUI : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IDragHandler {
 public:
  float MaxSteerWheelAngle = 180.0f;        // deg of wheel turn for full steering
  float SteerWheelToDefaultSpeed = 360.0f;  // deg/s a released wheel turns back

  void Init(CarControllerInput* userInput);
  CarControllerInput* UserInput() const { return userInput_.get(); }
  float HorizontalControl() const { return horizontalControl_; }  // -1..1
  float CurrentSteerAngle() const { return currentSteerAngle_; }  // deg
  bool WheelIsPressed() const { return wheelIsPressed_; }

  void OnFrame() override;
  void OnDisable() override;
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  // The holding finger's position; the wheel follows the finger that grabbed it, wherever it goes.
  void OnDrag(const engine::PointerEventData& e) override;
  bool dragStartsAtOnce() const override { return true; }

 private:
  engine::Vector2 Centre() const;

  engine::Ref<CarControllerInput> userInput_;
  float horizontalControl_ = 0.0f;
  float currentSteerAngle_ = 0.0f;
  bool wheelIsPressed_ = false;
  int pointerId_ = 0;
  engine::Vector2 touchPos_;      // px, the holding finger
  engine::Vector2 prevTouchPos_;  // wheel centre minus the finger at the previous frame (px)
};

}  // namespace game
