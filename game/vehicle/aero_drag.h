#pragma once
// Air drag on the body of its object: force = -Coefficient x speed x velocity at the centre of mass,
// every physics step. The rigid body's own drag is linear; cars need the square law for a top
// speed and a coast-down that feel right.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RigidBody;
}

namespace game {

class AeroDrag : public engine::Component {
 public:
  float Coefficient = 0.35f;  // N s²/m² (½ x air density x drag coefficient x frontal area)

  void OnCreate() override;
  void OnStep() override;

 private:
  engine::Ref<engine::RigidBody> body_;
};

}  // namespace game
