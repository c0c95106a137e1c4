#pragma once
// The drift and air score panels of a gameplay scene: a running score with its multiplier while a
// stunt lasts, and a "NEW BEST" card that counts up to a new best. Both scorers are fed from the
// player's car.
namespace engine {
class SceneObject;
}

namespace content {

void AddStuntPanels(engine::SceneObject& root);

}  // namespace content
