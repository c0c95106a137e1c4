#pragma once
// The scene's rag-doll registry: half a second after its first frame it lists the scene objects
// tagged "Ragdoll".
#include <vector>

#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace engine {
class SceneObject;
}

namespace game {

class RagdollController : public Singleton<RagdollController> {
 public:
  static constexpr float kCheckDelay = 0.5f;  // s of game time after the first frame

  std::vector<engine::Ref<engine::SceneObject>> RagdollObjects;

  void CheckRagdollObjects();

  void OnStart() override;

 protected:
  void AwakeSingleton() override;
};

}  // namespace game
