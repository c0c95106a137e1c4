#pragma once
// An enemy of the runner demo: its "health" comes from its own extra info once the level is loaded.
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class JSONExtraInfo;

class EnemyController : public engine::Component {
 public:
  engine::Ref<JSONExtraInfo> extraInfoCntr;
  int health = 0;

  void OnStart() override;

 private:
  void OnLoaded();
};

}  // namespace game
