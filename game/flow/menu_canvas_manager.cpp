/*
 * Switches the menu's panels and top-bar text, starts scene loads and stores the career and level
 * choices. The panel operations go through Show, and Back looks for the first open panel in a
 * fixed order and closes it through the same operations the buttons use. The career load is a
 * delayed call registered in OnCreate, while SceneLoader loads at once, using the index last given
 * to SceneValueChanger.
 */
#include "game/flow/menu_canvas_manager.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/services/rating_service.h"
#include "engine/services/remote_config_service.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/flow/player_data.h"
#include "game/services/ads_manager.h"

namespace game {

namespace {

// A panel the scene left unset is ignored, so callers need no check of their own.
void Show(const engine::Ref<engine::SceneObject>& panel, bool shown) {
  if (engine::SceneObject* o = panel.get()) o->SetActive(shown);
}

// An unset panel counts as closed, which lets Back pass over it.
bool Shown(const engine::Ref<engine::SceneObject>& panel) {
  const engine::SceneObject* o = panel.get();
  return o && o->activeSelf();
}

}  // namespace

void MenuCanvasManager::OnCreate() {
  RegisterCall("SceneLoadCareer", [this] { SceneLoadCareer(); });
}

void MenuCanvasManager::OnStart() {
  if (auto* ui = runtime().GetSystem<engine::UiSystem>()) ui->onBack.Subscribe(this, [this] { Back(); });
}

// The order of the tests decides which panel counts as the top one, so a new panel must be placed
// before those it can cover. One call handles one panel: from the upgrade screen the first Back
// returns to the car shop and the second to the main menu.
bool MenuCanvasManager::Back() {
  if (Shown(LoadingPanel)) return false;
  if (Shown(NoConnectionPanel)) {
    Show(NoConnectionPanel, false);
  } else if (Shown(SettingsPanel)) {
    SettingsPanelOnOff(1);
  } else if (Shown(ShopPanel)) {
    ShopPanelOnOff(1);
  } else if (Shown(SpecialOffersPanel)) {
    SpecialOffersOnOff(1);
  } else if (Shown(UpgradePanel)) {
    CustomizetoUpdatePanel(1);
  } else if (Shown(CarShopPanel)) {
    MaintoCarShop(1);
  } else if (Shown(CustomizePanel)) {
    MaintoCustomize(1);
  } else if (Shown(CareerModePanel)) {
    MaintoCareerMode(1);
  } else if (Shown(SelectModePanel)) {
    MaintoSelectMode(1);
  } else {
    return false;
  }
  onBack.SafeInvoke();
  return true;
}

void MenuCanvasManager::LoadingPanelOn() {
  Show(LoadingPanel, true);
}

void MenuCanvasManager::CareerLoadingPanelOn() {
  Show(LoadingPanel, true);
}

void MenuCanvasManager::CareerSceneLoader() {
  Show(LoadingPanel, true);
  // Further clicks keep the first timer: with a delay of 3 s, clicks at 0 s and 2 s still load the
  // scene at 3 s.
  if (!IsCallScheduled("SceneLoadCareer")) ScheduleCall("SceneLoadCareer", CareerLoadDelay);
}

void MenuCanvasManager::SceneLoadCareer() {
  // The build is asked before loading, so that a missing scene gives the menu back instead of
  // leaving it behind the loading panel.
  if (!runtime().scenes().Find(CareerSceneValue)) {
    engine::Log::Error("MenuCanvasManager: no career scene (build index {0}) in this build; the menu stays",
                       CareerSceneValue);
    Show(LoadingPanel, false);
    return;
  }
  runtime().LoadScene(CareerSceneValue);
}

void MenuCanvasManager::SceneValueChanger(int value) {
  _LoadSceneValue = value;
}

void MenuCanvasManager::SceneLoader() {
  // On success the loading panel is left as it is until the scene changes; only a refused load
  // hides it, so that the menu can be used again.
  if (!runtime().LoadScene(_LoadSceneValue)) Show(LoadingPanel, false);
}

// No panel of its own opens here: 0 only clears the main menu and the settings button away, and
// also counts one event with the rating service.
void MenuCanvasManager::MaintoFreeMode(int value) {
  Show(SettingsButton, value != 0);
  Show(MainMenuPanel, value != 0);
  if (value == 0)
    if (engine::RatingService* rating = engine::RatingSystem::Of(runtime())) rating->IncreaseCustomEvents();
}

void MenuCanvasManager::MaintoSelectMode(int value) {
  Show(MainMenuPanel, value != 0);
  Show(SelectModePanel, value == 0);
}

void MenuCanvasManager::MaintoCareerMode(int value) {
  Show(MainMenuPanel, value != 0);
  Show(CareerModePanel, value == 0);
}

void MenuCanvasManager::MaintoCarShop(int value) {
  if (value == 0) {
    if (AdsManager* ads = AdsManager::Instance(runtime())) ads->ShowInterstitial();
    SetTopBar("CAR SHOP");
  } else {
    SetTopBar("GARAGE");
  }
  Show(SettingsButton, value != 0);
  Show(MainMenuPanel, value != 0);
  Show(CarShopPanel, value == 0);
}

void MenuCanvasManager::MaintoCustomize(int value) {
  SetTopBar(value == 0 ? "CUSTOMIZE" : "GARAGE");
  Show(SettingsButton, value != 0);
  Show(MainMenuPanel, value != 0);
  Show(CustomizePanel, value == 0);
}

// Upgrade trades places with the car shop and not with the main menu, so closing it lands in the
// car shop.
void MenuCanvasManager::CustomizetoUpdatePanel(int value) {
  if (value == 0) SetTopBar("UPGRADE");
  Show(UpgradePanel, value == 0);
  Show(CarShopPanel, value != 0);
}

// A one-way step that leaves the main menu and settings button as MaintoCarShop(0) set them,
// hidden. Closing the customise panel later goes through MaintoCustomize(1), which leads to the
// main menu and not back to the shop.
void MenuCanvasManager::CarShopToCustomizeScreen() {
  SetTopBar("CUSTOMIZE");
  Show(CarShopPanel, false);
  Show(CustomizePanel, true);
}

void MenuCanvasManager::CustomizeMaintoOther(engine::SceneObject* panel) {
  if (panel) panel->SetActive(true);
}

void MenuCanvasManager::CustomizeMaintoOtherExit(engine::SceneObject* panel) {
  if (panel) panel->SetActive(false);
}

void MenuCanvasManager::SettingsPanelOnOff(int value) {
  Show(SettingsPanel, value == 0);
}

void MenuCanvasManager::ShopPanelOnOff(int value) {
  // Without a reachability service this is a desktop with its own network: the shop opens.
  const engine::RemoteConfigService* net = engine::RemoteConfigSystem::Of(runtime());
  if (net && !net->IsNetworkReachable()) {
    Show(NoConnectionPanel, true);
    return;
  }
  Show(ShopPanel, value == 0);
}

void MenuCanvasManager::SpecialOffersOnOff(int value) {
  Show(SpecialOffersPanel, value == 0);
}

// Stores the number and nothing else; no panel changes and no scene loads here.
void MenuCanvasManager::OpenCareer(int i) {
  Write(runtime().store(), keys::kOpenCareer, i);
}

void MenuCanvasManager::OpenLevel(int i) {
  Write(runtime().store(), keys::kOpenLevel, i);
}

// Counts one event with the rating service and opens nothing itself; ShowRateUS is the call that
// asks the service to show its prompt, if its conditions are met.
void MenuCanvasManager::OpenRateUS() {
  if (engine::RatingService* rating = engine::RatingSystem::Of(runtime())) rating->IncreaseCustomEvents();
}

void MenuCanvasManager::ShowRateUS() {
  if (engine::RatingService* rating = engine::RatingSystem::Of(runtime())) rating->ShowIfConditionsMet();
}

// Reversed against the panel operations: 0 switches the camera off, any other value switches it
// on.
void MenuCanvasManager::GarageCamChanger(int value) {
  Show(MetaCam, value != 0);
}

std::string MenuCanvasManager::topBarText() const {
  const engine::Text* label = MenuTopBarText.get();
  return label ? label->text : std::string();
}

void MenuCanvasManager::SetTopBar(const char* text) {
  if (engine::Text* label = MenuTopBarText.get()) label->text = text;
}

}  // namespace game
