#pragma once
// A stand-alone garage (build index 15, "garage-shop") with every garage panel and a tab bar to
// switch them: the place to try the economy without the main menu, and what the purchase tests
// drive. The main menu places the same panels (content/ui/garage_panels.h) in its own layout.
#include "engine/core/vector2.h"

namespace engine {
class Scene;
}

namespace content {

struct GarageShopLayout {
  static constexpr int kBuildIndex = 15;
  static constexpr const char* kName = "garage-shop";
  // Tabs along the top left, in canvas units of a 1920 x 1080 screen: centre of tab i.
  static constexpr float kTabWidth = 180, kTabStep = 190, kTabFirstX = 110, kTabY = -40;
  enum Tab { kCars, kCharacters, kPaint, kUpgrade, kCoins, kOffers, kTabCount };
};

void BuildGarageShop(engine::Scene& scene);

}  // namespace content
