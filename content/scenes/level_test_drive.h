#pragma once
// The level editor's scene built as a test drive: the edited level as the loader builds it, on a
// fenced meadow, the player's car at the level's start (its origin, facing +z, where the runner
// starts), the full play set (camera rig, dashboard, pause panel), and F5 back to the editor.
#include "engine/core/vector3.h"

namespace engine {
class Scene;
}
namespace game {
class LevelEditSession;
}

namespace content {

struct LevelTestDriveLayout {
  static constexpr engine::Vector3 kStart{0, 0, 0};  // the level's start
  static constexpr float kGroundHalf = 200.0f;       // the meadow spans x, z in [-200, 200] (m)
};

void BuildLevelTestDrive(engine::Scene& scene, const game::LevelEditSession& session);

}  // namespace content
