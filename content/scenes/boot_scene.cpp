// Scene 0. The game starts here: the frame rate, the advertising-consent question on the first
// launch (a card with an agree toggle, Continue or Quit, and the privacy and terms links), then the
// main menu. The advertising component (which lives for the whole run) comes on only once an answer
// is stored; it passes that answer to the advert service.
#include "content/scenes/boot_scene.h"

#include <functional>
#include <utility>

#include "content/hud/hud_widgets.h"
#include "content/scenes/main_menu_widgets.h"
#include "content/scenes/scenes.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/flow/menu_focus.h"
#include "game/flow/splash_consent.h"
#include "game/flow/splash_manager.h"
#include "game/services/ads_manager.h"
#include "game/services/initialize_analytics.h"

namespace content {

using engine::AnchorPreset;
using engine::TextAnchor;

void AddMenuCamera(engine::Scene& scene) {
  auto& camera = scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
  camera.clearFlags = engine::CameraClearFlags::SolidColor;
  camera.backgroundColor = menu::Colors().backdrop;
}

void AddTitle(engine::SceneObject& canvas) {
  menu::MakeText(canvas, "Title", AnchorPreset::kTopCenter, {0, -90}, {1600, 160}, "CRUMPLE", 130,
                 TextAnchor::kMiddleCenter, menu::Colors().accent);
  menu::MakeText(canvas, "Subtitle", AnchorPreset::kTopCenter, {0, -235}, {1600, 60}, "drive it, dent it, fix it", 38,
                 TextAnchor::kMiddleCenter, menu::Colors().textDim);
}

engine::SceneObject& AddLinks(engine::SceneObject& parent, engine::Vector2 position,
                              std::function<void()> alsoOnPrivacy) {
  auto& links = hud::Node(parent, "Links", AnchorPreset::kBottomCenter, position, {900, 70}).object();
  auto& pages = links.AddComponent<game::TermsAndPrivacy>();
  menu::MakeButton(links, "PrivacyButton", AnchorPreset::kMiddleLeft, {0, 0}, {430, 70}, "Privacy policy",
                   [&pages, also = std::move(alsoOnPrivacy)] {
                     pages.PrivacyButton();
                     if (also) also();
                   },
                   {.fontSize = 32});
  menu::MakeButton(links, "TermsButton", AnchorPreset::kMiddleRight, {0, 0}, {430, 70}, "Terms of use",
                   [&pages] { pages.TermsButton(); }, {.fontSize = 32});
  return links;
}

namespace {

constexpr const char* kConsentText =
    "Crumple is free thanks to adverts. May our advert partners use your data to show adverts that "
    "suit you? You can change this later in the settings.";

engine::SceneObject& BuildConsentPanel(engine::SceneObject& canvas, game::SplashManagerScript& splash) {
  engine::SceneObject& panel = menu::Card(canvas, "AndroidPanel", AnchorPreset::kMiddleCenter, {0, -80}, {1100, 620});
  menu::MakeText(panel, "Heading", AnchorPreset::kStretchTop, {0, -30}, {0, 70}, "Your privacy", 52,
                 TextAnchor::kMiddleCenter, menu::Colors().accent);
  engine::Text& body = menu::MakeText(panel, "Body", AnchorPreset::kStretchTop, {0, -120}, {-120, 160}, kConsentText,
                                      34, TextAnchor::kUpperCenter, menu::Colors().text);
  body.wrap = true;

  engine::Toggle& agree = menu::MakeToggle(panel, "AgreeToggle", AnchorPreset::kMiddleCenter, {-180, -40});
  engine::Text& agreeText = menu::MakeText(panel, "AgreeText", AnchorPreset::kMiddleCenter, {60, -40}, {380, 64},
                                           "I AGREE", 40, TextAnchor::kMiddleLeft, menu::Colors().text);
  auto& toggle = agree.object().AddComponent<game::SplashToggleController>();
  toggle.AgreeText = &agreeText;

  engine::Button& next =
      menu::MakeButton(panel, "ContinueButton", AnchorPreset::kBottomCenter, {0, 120}, {460, 96}, "CONTINUE",
                       [&splash, &agree] { splash.EntryButton(agree.isOn()); }, {.primary = true, .fontSize = 44});
  engine::Button& quit = menu::MakeButton(panel, "QuitButton", AnchorPreset::kBottomCenter, {0, 120}, {460, 96}, "QUIT",
                                          [&toggle] { toggle.QuitGame(); });
  toggle.ContinueButton = &next.object();
  toggle.QuitButton = &quit.object();
  agree.onValueChanged.Subscribe(&toggle, [&toggle](bool on) { toggle.OnToggle(on); });
  toggle.OnToggle(agree.isOn());
  panel.AddComponent<game::MenuFocus>().First = &next;
  AddLinks(panel, {0, 20});
  return panel;
}

}  // namespace

void BuildBootScene(engine::Scene& scene) {
  scene.CreateObject("SplashManager").AddComponent<game::SplashManager>();
  // Off until the consent question has an answer; it then keeps itself across loads.
  engine::SceneObject& ads = scene.CreateObject("AdsManager");
  ads.SetActive(false);
  ads.AddComponent<game::AdsManager>();
  // Its check completes after boot has moved on; the continuation needs only the service.
  scene.CreateObject("InitializeAnalytics").AddComponent<game::InitializeAnalytics>();
  AddMenuCamera(scene);

  engine::SceneObject& canvas = menu::MenuCanvas(scene.CreateObject("SplashCanvas"));
  AddTitle(canvas);
  engine::SceneObject& att = menu::Card(canvas, "iosAttPanel", AnchorPreset::kMiddleCenter, {0, 0}, {800, 300});

  // The splash script goes on an object made after the panels, so its creation finds them built.
  engine::SceneObject& host = scene.CreateObject("SplashManagerScript");
  host.SetActive(false);
  auto& splash = host.AddComponent<game::SplashManagerScript>();
  splash.NextSceneValue = game::kMainMenuBuildIndex;
  splash.AndroidPanel = &BuildConsentPanel(canvas, splash);
  splash.iosAttPanel = &att;
  splash.AdsManager = &ads;
  host.SetActive(true);
}

}  // namespace content
