#pragma once
// The main menu's one panel switcher, bound to the menu's buttons. Where an operation takes an int
// `value`, 0 opens the panel it names and any other value closes it (the table of each operation
// below says where that differs). The top-bar label follows the last panel switch.
//
// The career button shows the loading panel and 3 s later loads the career scene ("career", build
// index 12); where the build has no such scene the loading panel goes away again, with one error, and
// the menu stays. The free-mode button sets `_LoadSceneValue` and calls SceneLoader.
#include <string>

#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

inline constexpr int kCareerBuildIndex = 12;
inline constexpr int kFreeModeBuildIndex = 3;

class MenuCanvasManager : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> LoadingPanel;
  engine::Ref<engine::SceneObject> MainMenuPanel;
  engine::Ref<engine::SceneObject> CareerModePanel;
  engine::Ref<engine::SceneObject> SettingsButton;
  engine::Ref<engine::SceneObject> CustomizePanel;
  engine::Ref<engine::SceneObject> SettingsPanel;
  engine::Ref<engine::SceneObject> ShopPanel;  // the coin shop
  engine::Ref<engine::SceneObject> CarShopPanel;
  engine::Ref<engine::SceneObject> SelectModePanel;
  engine::Ref<engine::SceneObject> SpecialOffersPanel;
  engine::Ref<engine::SceneObject> NoConnectionPanel;
  engine::Ref<engine::SceneObject> UpgradePanel;
  engine::Ref<engine::SceneObject> MetaCam;  // the garage camera
  engine::Ref<engine::Text> MenuTopBarText;
  int _LoadSceneValue = kFreeModeBuildIndex;  // build index SceneLoader loads
  int CareerSceneValue = kCareerBuildIndex;   // build index the career button loads
  float CareerLoadDelay = 3;                  // s of game time the loading panel shows first

  void LoadingPanelOn();
  void CareerLoadingPanelOn();
  void CareerSceneLoader();
  void SceneValueChanger(int value);
  void SceneLoader();
  void MaintoFreeMode(int value);
  void MaintoSelectMode(int value);
  void MaintoCareerMode(int value);
  void MaintoCarShop(int value);  // 0 also shows an interstitial advert (unless no-ads was bought)
  void MaintoCustomize(int value);
  void CustomizetoUpdatePanel(int value);
  void CarShopToCustomizeScreen();
  void CustomizeMaintoOther(engine::SceneObject* panel);
  void CustomizeMaintoOtherExit(engine::SceneObject* panel);
  void SettingsPanelOnOff(int value);
  void ShopPanelOnOff(int value);  // without a network the no-connection panel instead
  void SpecialOffersOnOff(int value);
  void OpenCareer(int i);
  void OpenLevel(int i);
  void OpenRateUS();
  void ShowRateUS();
  void GarageCamChanger(int value);
  // Escape or the pad's B: closes the panel on top, as its own back button would (the no-connection
  // note, the settings, the coin shop, the offers, upgrade to the car shop, the car shop, customise,
  // the career and mode screens to the main menu). Nothing while loading or on the main menu.
  // Returns whether it closed one.
  bool Back();

  std::string topBarText() const;
  // Raised after Back closed a panel (the scene frames the garage again).
  engine::Event<> onBack;

  void OnCreate() override;
  void OnStart() override;

 private:
  void SceneLoadCareer();
  void SetTopBar(const char* text);
};

}  // namespace game
