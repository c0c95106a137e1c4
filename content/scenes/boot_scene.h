#pragma once
// What the boot, consent and loader scenes share: a camera that clears to the menus' backdrop, the
// game's title, and the privacy and terms links.
#include <functional>

#include "engine/core/vector2.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

void AddMenuCamera(engine::Scene& scene);
void AddTitle(engine::SceneObject& canvas);
// A row of two buttons (privacy policy, terms of use) at the bottom of `parent`, raised by `position`;
// `alsoOnPrivacy` runs after the privacy page is opened.
engine::SceneObject& AddLinks(engine::SceneObject& parent, engine::Vector2 position,
                              std::function<void()> alsoOnPrivacy = {});

}  // namespace content
