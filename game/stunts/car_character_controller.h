#pragma once
// The driver in a car's seat: the seat's first five children are the five characters, and the one
// the garage chose ("ChrID") is shown. The seat orders them differently from the garage's list for
// the first three: garage character 0 sits at child 1, 1 at child 2, 2 at child 0. A seat with
// fewer than five children shows no driver, with one error.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class CarCharacterController : public engine::Component {
 public:
  static constexpr int kCharacterCount = 5;

  std::vector<engine::Ref<engine::SceneObject>> Characters;  // filled on the first frame, in child order

  // The seat child shown for a garage character; -1 for none.
  static int SeatChildFor(int chrId);
  // The driver on show, or none.
  engine::SceneObject* Driver() const;

  void OnStart() override;
};

}  // namespace game
