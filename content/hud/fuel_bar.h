#pragma once
// The fuel bar of a gameplay scene (top centre) and its out-of-fuel panel: "Refill" (after an
// interstitial) and "Main menu". With `useFuel` off the bar shows a full tank and never drains.
namespace engine {
class Scene;
}

namespace game {
class BarGradient;
}

namespace content::hud {

game::BarGradient& AddFuelBar(engine::Scene& scene, bool useFuel);

}  // namespace content::hud
