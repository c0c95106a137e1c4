#pragma once
// A character model that is either animated (its body parts' colliders off, their rigid bodies
// kinematic, so it rides along with whatever carries it) or a limp rag-doll (animation off,
// colliders on, bodies simulated). It starts animated; once RagdollStart is on it stays a rag-doll.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

namespace game {

class RagdollOffOn : public engine::Component {
 public:
  static constexpr const char* kTag = "Ragdoll";

  bool RagdollStart = false;  // held in the rag-doll state while on

  // Animated state.
  void OnAIDeath();
  // Rag-doll state.
  void OffAIDeath();
  bool IsRagdoll() const { return ragdoll_; }

  const std::vector<engine::Ref<engine::Collider>>& rigColliders() const { return rigColliders_; }
  const std::vector<engine::Ref<engine::RigidBody>>& rigRigidbodies() const { return rigRigidbodies_; }

  void OnStart() override;
  void OnFrame() override;

 private:
  void Gather();

  std::vector<engine::Ref<engine::Collider>> rigColliders_;
  std::vector<engine::Ref<engine::RigidBody>> rigRigidbodies_;
  bool gathered_ = false;
  bool ragdoll_ = false;
};

}  // namespace game
