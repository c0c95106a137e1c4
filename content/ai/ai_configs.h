#pragma once
// The computer drivers' settings files, content/ai/NAME.json (race, drift, pursuit), and the names
// of the physics layers the drivers' probes and sight lines read.
#include <memory>
#include <string>

#include "game/ai/ai_config.h"

namespace engine {
class Runtime;
}

namespace content {

// The asset in content/ai/NAME.json. A missing or broken file is logged once and gives the defaults
// of the kind its name says, so the scene still has drivers.
std::shared_ptr<const game::BaseAIConfigAsset> LoadAIConfig(const std::string& name);

// Names the layers of the pursuit driver's sight mask and the AI-detection layer.
void RegisterAILayers(engine::Runtime& runtime);

}  // namespace content
