#pragma once
// The object templates level files may place (ids "Road", "Coin", "Obstacle", "Enemy", "Finish",
// "Building"), and the level builder's configuration that lists them.
#include <memory>

namespace engine {
class Runtime;
}
namespace game {
class LevelForgeConfig;
}

namespace content {

inline constexpr int kGroundLayer = 10;  // what the runner stands on: the game's "Ground" layer
inline constexpr const char* kGroundLayerName = "Ground";

// Registers the templates once per runtime (a second call does nothing) and returns the runtime's
// configuration, read from <text resources>/LevelForge unless a folder is set on it.
std::shared_ptr<game::LevelForgeConfig> LevelConfig(engine::Runtime& runtime);

}  // namespace content
