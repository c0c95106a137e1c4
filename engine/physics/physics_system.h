#pragma once
// The physics system: one PhysicsWorld per scene (created when the first collider or body of the
// scene is enabled, or on request), stepped in OnStep inside each fixed step of the loop, after the
// components' OnStep. Add it once at start-up:
//   runtime.AddSystem(std::make_unique<PhysicsSystem>());
// Without it, bodies and colliders log a warning and do nothing.
#include <memory>
#include <vector>

#include "engine/run/system.h"

namespace engine {

class PhysicsWorld;
class Scene;
class Runtime;

class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  // The scene's world, created on first use. Null when the runtime has no PhysicsSystem.
  static PhysicsWorld* WorldOf(Scene& scene);
  // The scene's world if it exists (never creates one).
  PhysicsWorld* FindWorld(const Scene& scene) const;
  PhysicsWorld& World(Scene& scene);

  void OnStep(Runtime& runtime, float fixedDeltaTime) override;
  // Moving bodies show their blend between the last two steps for the rest of the frame.
  void OnFrame(Runtime& runtime, float deltaTime) override;
  void OnEndFrame(Runtime& runtime) override;
  void OnSceneUnloading(Runtime& runtime, Scene& scene) override;

 private:
  struct Entry {
    Scene* scene;
    std::unique_ptr<PhysicsWorld> world;
  };
  std::vector<Entry> worlds_;
};

}  // namespace engine
