/*
 * Instantiates a template at the spawner's position at a steady interval and pushes each copy
 * forward. The work is one coroutine started in OnStart, which suspends between objects and ends
 * after the requested count.
 */
#include "game/stunts/rock_spawner.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {

void RockSpawner::OnStart() {
  StartSequence("Spawn", Spawn());
}

engine::Sequence RockSpawner::Spawn() {
  // Read once, as the sequence begins; setting the flag later does not start the stream.
  if (!isSpawnStart) co_return;
  if (!SpawnObject && SpawnCount > 0) {
    engine::Log::Error("[{0}] RockSpawner without SpawnObject", object().name());
    co_return;
  }
  for (int i = 0; i < SpawnCount; ++i) {
    engine::Random& dice = random();
    const engine::Vector3 euler(static_cast<float>(dice.Range(0, 360)), static_cast<float>(dice.Range(0, 360)),
                                static_cast<float>(dice.Range(0, 360)));
    if (engine::SceneObject* made =
            scene().Instantiate(SpawnObject, transform().position(), engine::Quaternion::Euler(euler))) {
      ++spawned_;
      made->transform().SetLocalScale(engine::Vector3::One() * SpawnScaleMultiplier);
      // The impulse scales with the frame time: a 0.02 s frame gives 1500 × 0.02 = 30 N·s, which
      // moves a 10 kg rock off at 3 m/s.
      if (auto* body = made->GetComponent<engine::RigidBody>())
        body->AddForce(transform().forward() * (kThrow * time().deltaTime()), engine::ForceMode::Impulse);
      else
        engine::Log::Error("[{0}] RockSpawner: {1} has no rigid body", object().name(), made->name());
    }
    // A turn whose object could not be made still waits, and it counts towards SpawnCount but not
    // towards spawned_.
    co_await engine::WaitSeconds{SpawnTime};
  }
}

}  // namespace game
