#pragma once
// Scene 1 "Main menu sahnesi": the garage showroom (a turntable under spot lights, the garage camera
// and an orbit camera for a closer look) with the menu over it. Every panel of the menu is switched
// by one MenuCanvasManager; the garage's own panels come from content/ui/garage_panels.h and the
// career's level list from content/ui/level_select_ui.h, each with a plain stand-in where that
// builder gives none.
namespace engine {
class Scene;
}

namespace content {

struct MainMenuLayout {
  static constexpr int kBuildIndex = 1;
  static constexpr const char* kName = "Main menu sahnesi";
  // Garage camera viewpoints: where each screen frames the car.
  static constexpr int kViewWide = 0;       // the first frame starts here
  static constexpr int kViewShop = 1;       // car shop: the car from the front three-quarter
  static constexpr int kViewCustomise = 2;  // customise and upgrade: low and close
  static constexpr int kViewMenu = 3;       // main menu (the start glides here)
  static constexpr int kViewModes = 4;      // mode and career screens: high and to the side
};

void BuildMainMenu(engine::Scene& scene);

}  // namespace content
