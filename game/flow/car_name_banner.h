#pragma once
// Shows the name of the car the player just took (next car, N) for a moment. The car the scene
// starts in is not announced.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class CarController;
class TimedText;

class CarNameBanner : public engine::Component {
 public:
  engine::Ref<TimedText> Banner;

  void OnFrame() override;

 private:
  engine::Ref<CarController> shown_;
  bool haveFirst_ = false;
};

}  // namespace game
