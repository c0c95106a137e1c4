#pragma once
// Throws a stream of objects (rocks, barrels, any template with a rigid body) along its forward
// direction, one every `SpawnTime` game seconds, `SpawnCount` in all, from its first frame.
#include "engine/scene/component.h"
#include "engine/scene/template.h"

namespace game {

class RockSpawner : public engine::Component {
 public:
  static constexpr float kThrow = 1500;  // impulse per second of frame time (N·s/s)

  engine::Template SpawnObject;    // what to throw; must carry a rigid body
  float SpawnScaleMultiplier = 1;  // uniform scale of each object
  int SpawnCount = 0;              // objects per run
  float SpawnTime = 1;             // s of game time between two objects
  bool isSpawnStart = false;       // the spawner runs at all

  int Spawned() const { return spawned_; }

  void OnStart() override;

 private:
  engine::Sequence Spawn();
  int spawned_ = 0;
};

}  // namespace game
