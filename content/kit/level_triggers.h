#pragma once
// The level triggers as templates a level lists by name, and helpers that place them in a scene
// built in code:
//   "Coin"            a spinning-free gold coin worth 250 coins, a 1.2 m trigger
//   "SlowMotionZone"  a 12 m x 4 m x 12 m trigger, 3 s of half-speed time (set SMtime per level)
//   "Rock"            a 1 m rock with a rigid body, 300 kg
//   "RockSpawner"     throws 6 rocks, one a second, along its forward direction
//   "WaterZone"       a 10 m x 2 m x 10 m trigger of water that splashes ("WaterSplash") at the car
//   "CutZone"         a 10 m trigger that cuts to its own camera (12 m behind, 6 m up) for 3 s
// Positions, rotations and the settings that differ come from the level.
#include "engine/core/vector3.h"

namespace engine {
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

namespace triggers {
inline constexpr const char* kCoin = "Coin";
inline constexpr const char* kSlowMotionZone = "SlowMotionZone";
inline constexpr const char* kRock = "Rock";
inline constexpr const char* kRockSpawner = "RockSpawner";
inline constexpr const char* kCutZone = "CutZone";
inline constexpr const char* kWaterZone = "WaterZone";
inline constexpr const char* kWaterSplash = "WaterSplash";
}  // namespace triggers

// Once per runtime.
void RegisterLevelTriggers(engine::Runtime& runtime);

namespace kit {
// `count` coins evenly from `from` to `to` (world m; y is the coin's centre).
void CoinLine(engine::Scene& s, const engine::Vector3& from, const engine::Vector3& to, int count);
// A slow-motion zone centred at `centre` lasting `seconds` of game time.
engine::SceneObject* SlowMotionZone(engine::Scene& s, const engine::Vector3& centre, float seconds);
}  // namespace kit

}  // namespace content
