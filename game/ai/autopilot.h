#pragma once
// The autopilot of the app's --autopilot: a race driver takes the player's car on the scene's
// nearest usable route, so a whole race runs headless with the car's telemetry as usual.
namespace engine {
class Runtime;
}

namespace game {

// False, with one error, when the scene has no player car or no route to drive.
bool EngageAutopilot(engine::Runtime& runtime);

}  // namespace game
