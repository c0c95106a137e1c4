#pragma once
// One-time attribution milestones, checked on the scene's first frame: the first free-mode scene and
// the first wins of career levels 1, 5 and 10. Each is sent at most once per install (a marker in
// the store says it was), and the four checks are independent.
#include "engine/scene/component.h"

namespace game {

class AttributionLevelEvents : public engine::Component {
 public:
  bool isFreeMode = false;       // this scene is free mode
  bool LevelOneFinish = false;   // this scene may report the level-1 milestone
  bool LevelFiveFinish = false;  // ... the level-5 milestone
  bool LevelTenFinish = false;   // ... the level-10 milestone

  void OnStart() override;
};

}  // namespace game
