/*
 * Turns a finger's sweep around the wheel into a steering value. The pointer handlers only record
 * which finger holds the wheel and where it is; OnFrame does the turning, the swing back and the
 * output, so several drag events within a frame count as one move.
 */
#include "game/player/mobile_steer_wheel_ui.h"

#include "engine/core/math.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "game/player/car_controller_input.h"
#include "game/vehicle/car_controller.h"

namespace game {

void SteerWheelUI::Init(CarControllerInput* userInput) {
  userInput_ = userInput;
}

engine::Vector2 SteerWheelUI::Centre() const {
  const auto* rect = GetComponent<engine::RectTransform>();
  return rect ? rect->screenPivot() : engine::Vector2();
}

void SteerWheelUI::OnFrame() {
  const CarController* car = userInput_ ? userInput_->Car() : nullptr;
  const float slide = car ? car->VelocityAngle() / 90.0f : 0.0f;
  const bool slideAssist = car && car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1.0f;
  const float maxAngle = MaxSteerWheelAngle;

  if (wheelIsPressed_) {
    // Both vectors run from the finger to the centre, so the angle between them is the turn since
    // the previous frame.
    const engine::Vector2 d = Centre() - touchPos_;
    // SignedAngle gives 0 when either vector is zero (a finger on the very centre).
    const float turn = engine::Vector2::SignedAngle(prevTouchPos_, d);
    currentSteerAngle_ = engine::math::Clamp(currentSteerAngle_ + turn, -maxAngle, maxAngle);
    prevTouchPos_ = d;
  } else {
    // This rest angle cancels the slide term added below. With a slide of 45 degrees and a maximum
    // of 180, slide is 0.5 and rest is 90; the wheel then gives -0.5 and the sum is 0.
    const float rest = slideAssist ? slide * maxAngle : 0.0f;
    currentSteerAngle_ =
        engine::math::MoveTowards(currentSteerAngle_, rest, SteerWheelToDefaultSpeed * time().deltaTime());
  }
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->localRotation = currentSteerAngle_;
  // The sign flips because positive wheel angles steer left, while negative control values mean
  // left.
  const float fromWheel = maxAngle > 0.0f ? -currentSteerAngle_ / maxAngle : 0.0f;
  horizontalControl_ = engine::math::Clamp(fromWheel + (slideAssist ? slide : 0.0f), -1.0f, 1.0f);
}

void SteerWheelUI::OnDisable() {
  wheelIsPressed_ = false;
}

void SteerWheelUI::OnPointerDown(const engine::PointerEventData& e) {
  if (wheelIsPressed_) return;  // a second finger does not take the wheel over
  wheelIsPressed_ = true;
  pointerId_ = e.pointerId;
  touchPos_ = e.position;
  // Starts the sweep at the grab point, so touching the wheel does not turn it by itself.
  prevTouchPos_ = Centre() - e.position;
}

void SteerWheelUI::OnPointerUp(const engine::PointerEventData& e) {
  if (e.pointerId == pointerId_) wheelIsPressed_ = false;
}

void SteerWheelUI::OnDrag(const engine::PointerEventData& e) {
  if (wheelIsPressed_ && e.pointerId == pointerId_) touchPos_ = e.position;
}

}  // namespace game
