#pragma once
// Moves the rigid body on its object back and forth between two points at a constant speed: a lift,
// a ferry, a sliding gate. The body should be kinematic, so what stands on it rides along instead of
// pushing it about. It reverses exactly at each end point.
#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RigidBody;
}

namespace game {

class MoveRB : public engine::Component {
 public:
  engine::Vector3 StartPosition;   // first end point, in the parent's space (world without a parent)
  engine::Vector3 EndPosition;     // second end point, same space
  float Speed = 10.0f;             // m/s
  bool UseRBMovePosition = false;  // move through the interpolated rigid-body move instead of setting the position

  void OnStart() override;
  void OnStep() override;

  const engine::Vector3& GlobalStartPosition() const { return globalStart_; }
  const engine::Vector3& GlobalEndPosition() const { return globalEnd_; }
  const engine::Vector3& TargetPosition() const { return target_; }

  // `from` moved straight toward `to` by at most `maxDistance`, landing exactly on it when closer.
  static engine::Vector3 MoveTowards(const engine::Vector3& from, const engine::Vector3& to, float maxDistance);

 private:
  engine::Ref<engine::RigidBody> rb_;
  engine::Vector3 globalStart_;
  engine::Vector3 globalEnd_;
  engine::Vector3 target_;
};

}  // namespace game
