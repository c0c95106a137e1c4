// Scene 13 "GDPRYan", the consent scene, and scene 14 "loader", which leads to it or, once the
// question has been answered, straight to the main menu.
#include "content/scenes/consent_scene.h"

#include "content/hud/hud_widgets.h"
#include "content/scenes/boot_scene.h"
#include "content/scenes/main_menu_widgets.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/menu_focus.h"
#include "game/flow/splash_consent.h"

namespace content {

using engine::AnchorPreset;
using engine::TextAnchor;

namespace {

constexpr const char* kQuestion =
    "May our advert partners use your data to show adverts that suit you? Read the privacy policy for "
    "what is collected and why.";

// The button callbacks hold `gdpr` by reference, so the component must exist before the popup is
// built and live as long as its buttons.
engine::SceneObject& BuildPopup(engine::SceneObject& canvas, game::GDPR& gdpr) {
  engine::SceneObject& popup = menu::Card(canvas, "GDPRPopup", AnchorPreset::kMiddleCenter, {0, -80}, {1100, 620});
  menu::MakeText(popup, "Heading", AnchorPreset::kStretchTop, {0, -30}, {0, 70}, "Adverts and your data", 52,
                 TextAnchor::kMiddleCenter, menu::Colors().accent);
  engine::Text& body = menu::MakeText(popup, "Body", AnchorPreset::kStretchTop, {0, -120}, {-120, 160}, kQuestion, 34,
                                      TextAnchor::kUpperCenter, menu::Colors().text);
  body.wrap = true;
  // The answer travels as the text "True" or "False", not as a bool. The two buttons are 420 wide
  // and centred at -240 and 240, which leaves a gap of 60 between them.
  engine::Button& yes = menu::MakeButton(popup, "YesButton", AnchorPreset::kBottomCenter, {-240, 130}, {420, 96}, "YES",
                                         [&gdpr] { gdpr.SetUserContent("True"); }, {.primary = true, .fontSize = 44});
  menu::MakeButton(popup, "NoButton", AnchorPreset::kBottomCenter, {240, 130}, {420, 96}, "NO",
                   [&gdpr] { gdpr.SetUserContent("False"); });
  // AddLinks opens the privacy page itself; this callback then tells `gdpr` about the same click.
  AddLinks(popup, {0, 20}, [&gdpr] { gdpr.PRIVACYPOLICY(); });
  popup.AddComponent<game::MenuFocus>().First = &yes;
  return popup;
}

// Needs the runtime but not `gdpr`: PLAY only loads the main menu and stores nothing.
engine::SceneObject& BuildGamePanel(engine::SceneObject& canvas, engine::Runtime& runtime) {
  engine::SceneObject& panel = menu::Card(canvas, "gamePanel", AnchorPreset::kMiddleCenter, {0, -80}, {800, 360});
  menu::MakeText(panel, "Heading", AnchorPreset::kStretchTop, {0, -30}, {0, 70}, "Your answer is kept", 46,
                 TextAnchor::kMiddleCenter, menu::Colors().text);
  engine::Button& play =
      menu::MakeButton(panel, "PlayButton", AnchorPreset::kBottomCenter, {0, 60}, {460, 110}, "PLAY",
                       [&runtime] { runtime.LoadScene(game::kMainMenuBuildIndex); }, {.primary = true, .fontSize = 52});
  panel.AddComponent<game::MenuFocus>().First = &play;
  return panel;
}

}  // namespace

void BuildConsentScene(engine::Scene& scene) {
  AddMenuCamera(scene);
  engine::SceneObject& canvas = menu::MenuCanvas(scene.CreateObject("GDPRCanvas"));
  AddTitle(canvas);
  engine::SceneObject& host = scene.CreateObject("GDPR");
  // Inactive while it is being wired, so that the component doesn't start with its panel pointers
  // unset.
  host.SetActive(false);
  auto& gdpr = host.AddComponent<game::GDPR>();
  // Component and popup need each other: the buttons capture `gdpr`, and `gdpr` points at the
  // finished popup. Adding the component first and filling in the pointer afterwards settles the
  // order.
  gdpr.GDPRPopup = &BuildPopup(canvas, gdpr);
  gdpr.gamePanel = &BuildGamePanel(canvas, scene.runtime());
  // The privacy element: the policy's address, for players without a browser.
  engine::Text& privacy =
      menu::MakeText(canvas, "PRIVAC_buton", AnchorPreset::kBottomCenter, {0, 40}, {1600, 50},
                     "crumple.example/privacy-policy", 30, TextAnchor::kMiddleCenter, menu::Colors().textDim);
  // Hidden from the outset; `gdpr` gets the object itself, and a pointer to it works while it is
  // inactive.
  privacy.object().SetActive(false);
  gdpr.PRIVAC_buton = &privacy.object();
  // Must stay last, once GDPRPopup, gamePanel and PRIVAC_buton are all set.
  host.SetActive(true);
}

// There is nothing to press here: the `loading` component alone decides where to go next. It is
// added after the camera and title, so the screen is complete before it exists.
void BuildLoaderScene(engine::Scene& scene) {
  AddMenuCamera(scene);
  engine::SceneObject& canvas = menu::MenuCanvas(scene.CreateObject("LoaderCanvas"));
  AddTitle(canvas);
  scene.CreateObject("loading").AddComponent<game::loading>();
}

}  // namespace content
