#pragma once
// The graphics quality a run starts at. In order: the level asked for on the command line (stored
// under "Quality", so the next runs keep it), the stored "Quality", Low when the GL driver draws on
// the CPU (High there costs several frames' time per frame), else the engine's own default level.
#include <optional>

namespace engine {
class KeyValueStore;
class QualitySettings;
class Runtime;
}  // namespace engine

namespace game {

// A stored level the table does not have (a damaged store) is passed over with a warning; an asked
// level outside the table is refused with an error and not stored.
int ChooseStartQuality(engine::KeyValueStore& store, const engine::QualitySettings& quality, std::optional<int> asked,
                       bool softwareRenderer);

// Chooses as above and applies the level to the runtime's render system (nothing without one).
void ApplyStartQuality(engine::Runtime& runtime, std::optional<int> asked, bool softwareRenderer);

}  // namespace game
