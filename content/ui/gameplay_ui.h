#pragma once
// What every gameplay scene shows over play until the menus exist: the pause panel (Escape) with its
// key list, the name of the car taken with N, and on the very first start a one-line key hint.
namespace engine {
class Scene;
}

namespace content {

void AddGameplayUi(engine::Scene& scene);

}  // namespace content
