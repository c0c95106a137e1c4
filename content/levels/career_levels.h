#pragma once
// The career's levels: one level file each under <text resources>/LevelForge ("Career_<n>.json",
// level n), built from the pieces below by the level loader. A level is a copy of another file with
// its pieces moved; the count of levels is the count of consecutive files.
//
// Pieces a career level file may place (the ids are what files say in "n"):
//   "StartPoint"     where the car starts, facing +z of the piece
//   "LevelStartCam"  the intro camera, looking along its +z
//   "Finish"         the finish gate: a 16 m x 5 m trigger across the road
//   "Road"           12 m wide x 20 m long asphalt, its top 3 cm above the piece
//   "DirtPad"        30 m x 30 m of loose dirt, for drifting
//   "Bumps"          12 m x 12 m of rough ground: low ridges across the road
//   "Kicker"         a 6 m wide, 10 m long jump rising 1.4 m towards +z
//   "BigKicker"      a 6 m wide, 12 m long jump rising 2.6 m towards +z
//   "Landing"        a 6 m wide, 14 m long ramp falling 1.4 m towards +z
//   "BigLanding"     a 6 m wide, 18 m long ramp falling 2.6 m towards +z
//   "Coin", "SlowMotionZone", "RockSpawner", "CutZone", "WaterZone"  the level triggers
//   "Tree", "Pine", "Boulder", "House", "Fence", "Sign", "Cone", "Hill"  scenery
// The level's own pairs: "title" (the intro's caption), "hint" (a line on screen after the intro),
// "sky" ("midday", "morning", "dusk").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/template.h"

namespace engine {
class Runtime;
}
namespace game {
class LevelForgeConfig;
}

namespace content {

inline constexpr const char* kCareerFileName = "Career";

// Registers the pieces and one template per level ("CareerLevel0", ...) once per runtime and
// returns the level builder's configuration for career files.
std::shared_ptr<game::LevelForgeConfig> CareerConfig(engine::Runtime& runtime);
// The level templates in career order (0-based), as many as there are level files.
std::vector<engine::Template> CareerLevels(engine::Runtime& runtime);

// What the scene around a level needs to know before the level is built.
struct CareerLevelInfo {
  engine::Vector3 start;  // the "StartPoint" piece (world m), the origin when the file has none
  engine::Quaternion facing = engine::Quaternion::Identity();
  std::string title;
  std::string hint;
  std::string sky = "midday";
};
// Level `index` (0-based); none, with the loader's error, when its file is missing or broken.
std::optional<CareerLevelInfo> ReadCareerLevelInfo(engine::Runtime& runtime, int index);

}  // namespace content
