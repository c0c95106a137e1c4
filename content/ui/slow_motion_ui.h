#pragma once
// The gameplay screen's registry and the slow-motion widgets on it: a countdown bar across the top
// and a "SKIP" button, hidden until a slow-motion zone runs.
namespace engine {
class SceneObject;
}

namespace content {

void AddSlowMotionUi(engine::SceneObject& root);

}  // namespace content
