// Scene 1 "Main menu sahnesi": the garage showroom with the menu over it.
#include "content/scenes/main_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "content/kit/mesh_kit.h"
#include "content/scenes/main_menu_panels.h"
#include "content/scenes/main_menu_widgets.h"
#include "content/scenes/scene_kit.h"
#include "content/sounds/menu_music.h"
#include "content/ui/garage_panels.h"
#include "content/ui/level_select_ui.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_kit.h"
#include "game/core/settings.h"
#include "game/flow/menu_canvas_manager.h"
#include "game/flow/menu_focus.h"
#include "game/flow/menu_music.h"
#include "game/flow/menu_props.h"
#include "game/flow/player_data.h"
#include "game/flow/settings_menu.h"
#include "game/garage/drag_mouse_orbit.h"
#include "game/garage/garage_camera.h"

namespace content {

namespace {

using engine::Quaternion;
using engine::Vector3;
using L = MainMenuLayout;

constexpr kit::Look kShowroom{{0.05f, 0.06f, 0.09f, 1},
                              {0.09f, 0.1f, 0.14f, 1},
                              {0.03f, 0.03f, 0.04f, 1},
                              {0.32f, 0.34f, 0.42f, 1},
                              {0.22f, 0.23f, 0.28f, 1},
                              {0.12f, 0.12f, 0.14f, 1},
                              0.0f};
constexpr float kTurntableSpeed = 12;   // degrees per second
// The three spots aim at this point too, so moving it shifts the lighting together with both
// cameras.
const Vector3 kCarCentre{0, 0.75f, 0};  // what the cameras look at (m)

// Creates one spot light at `at`, turned towards `aim`. The 20 m range leaves room to spare: the
// key light hangs about 7.2 m from the car's centre.
void AddSpot(engine::Scene& s, const char* name, const Vector3& at, const Vector3& aim, const engine::Color& color,
             float intensity) {
  engine::SceneObject& o = s.CreateObject(name);
  o.transform().SetPosition(at);
  // LookAt works from the object's current position, so the position has to be set first.
  o.transform().LookAt(aim);
  auto& light = o.AddComponent<engine::Light>();
  light.type = engine::LightType::Spot;
  light.color = color;
  light.intensity = intensity;
  light.range = 20;
  light.spotAngle = 60;
  light.innerSpotAngle = 35;
}

// The showroom: a dark floor, a lit stage, walls, and a turntable carrying the displayed cars.
engine::SceneObject& BuildShowroom(engine::Scene& s) {
  kit::ApplyLook(s, kShowroom);
  kit::AddSun(s, {60, 30, 0}, {0.7f, 0.74f, 0.85f, 1}, 0.35f);
  kit::Visual(s, "Floor", engine::MakePlane(60, 60), kit::Lit({0.08f, 0.09f, 0.11f, 1}, "ShowroomFloor", 0.7f),
              {0, 0, 0});
  kit::Visual(s, "Stage", engine::MakeCylinder(4.2f, 4.2f, 0.08f, 64),
              kit::Lit({0.16f, 0.17f, 0.2f, 1}, "ShowroomStage", 0.5f), {0, 0.04f, 0});
  const auto wall = kit::Lit({0.13f, 0.14f, 0.17f, 1}, "ShowroomWall", 0.2f);
  // Boxes are placed by their centre: 8 m high at y = 4 puts the foot of the wall on the floor.
  // There is no wall on the -z side, where the camera viewpoints are.
  kit::Visual(s, "BackWall", engine::MakeBox({30, 8, 0.3f}), wall, {0, 4, 11});
  kit::Visual(s, "LeftWall", engine::MakeBox({0.3f, 8, 24}), wall, {-12, 4, 0});
  kit::Visual(s, "RightWall", engine::MakeBox({0.3f, 8, 24}), wall, {12, 4, 0});
  const auto strip = kit::Lit({1.0f, 0.6f, 0.2f, 1}, "AccentStrip", 0.9f);
  // The back wall's near face is at z = 11 - 0.15 = 10.85, and the strip spans 10.775 to 10.825.
  // It therefore stands just clear of the wall, and the two surfaces do not flicker against each
  // other.
  kit::Visual(s, "WallStrip", engine::MakeBox({30, 0.06f, 0.05f}), strip, {0, 1.2f, 10.8f});

  AddSpot(s, "KeyLight", {3.5f, 6, -3.5f}, kCarCentre, {1.0f, 0.96f, 0.9f, 1}, 2.2f);
  AddSpot(s, "FillLight", {-4, 5, -2}, kCarCentre, {0.75f, 0.85f, 1.0f, 1}, 1.2f);
  AddSpot(s, "RimLight", {0, 6, 5}, kCarCentre, {1.0f, 0.7f, 0.4f, 1}, 1.6f);

  // Centred at y = 0.1 and 0.12 thick, the disc spans 0.04 to 0.16. Its foot is sunk into the
  // stage, whose top is at 0.08.
  engine::SceneObject& turntable =
      kit::Visual(s, "Turntable", engine::MakeCylinder(3.2f, 3.2f, 0.12f, 64),
                  kit::Lit({0.22f, 0.23f, 0.27f, 1}, "Turntable", 0.8f, 0.3f), {0, 0.1f, 0});
  auto& spin = turntable.AddComponent<game::RotateGameObject>();
  spin.local = true;
  // At 12 degrees per second a full turn takes 30 seconds. Cars parented to the turntable turn
  // with it.
  spin.rot_speed_x = kTurntableSpeed;
  return turntable;
}

// Until the garage's models come, the first car of the list stands on the turntable, held still.
void PlaceStandInCar(engine::Scene& s, engine::SceneObject& turntable) {
  const auto& cars = game::B::GameSettings(s.runtime()).AvailableVehicles;
  // With no vehicles, or a null first entry, the turntable simply stays empty.
  if (cars.empty() || !cars.front()) return;
  engine::SceneObject* car = s.Instantiate(cars.front(), &turntable.transform());
  if (!car) return;
  // Half the turntable's 0.12 m thickness, which puts the car's origin on the top face. Change the
  // two together.
  car->transform().SetLocalPosition({0, 0.06f, 0});
  car->transform().SetLocalRotation(Quaternion::Identity());
  // A kinematic body is not moved by gravity or contacts, so the car stays where its parent
  // carries it. A car without a body on its root object needs nothing.
  if (auto* body = car->GetComponent<engine::RigidBody>()) body->isKinematic = true;
}

// Plain pointers into the scene, which owns the objects. `garage` is the component sitting on
// `meta`.
struct Cameras {
  engine::SceneObject* meta = nullptr;  // the garage camera
  game::GarageCamera* garage = nullptr;
  engine::SceneObject* orbit = nullptr;
};

// Builds both cameras round one shared look-at object. The garage camera is live from the start
// and the orbit camera waits inactive until a screen asks for it.
Cameras BuildCameras(engine::Scene& s) {
  engine::SceneObject& look = s.CreateObject("CarCentre");
  look.transform().SetPosition(kCarCentre);
  // Viewpoints by MainMenuLayout's numbering.
  const Vector3 views[] = {
      {0, 3.2f, -12}, {-4.2f, 1.7f, -5.2f}, {3.4f, 1.0f, -3.8f}, {4.6f, 2.0f, -6.4f}, {-6.0f, 3.4f, -4.0f}};
  Cameras out;
  engine::SceneObject& meta = s.CreateObject("MetaCam");
  meta.SetTag("MainCamera");
  meta.AddComponent<engine::Camera>().depth = 1;
  meta.AddComponent<engine::AudioListener>();
  // Starts at the wide view, so the first switch to another viewpoint has a distance to cover.
  meta.transform().SetPosition(views[0]);
  auto& garage = meta.AddComponent<game::GarageCamera>();
  garage.target = &look.transform();
  // The order of `points` is the numbering used by the kView constants: kViewShop = 1 is
  // GaragePoint1 at (-4.2, 1.7, -5.2). Insert or reorder a view here and the constants must
  // follow.
  for (size_t i = 0; i < std::size(views); ++i) {
    engine::SceneObject& p = s.CreateObject("GaragePoint" + std::to_string(i));
    p.transform().SetPosition(views[i]);
    garage.points.push_back(&p.transform());
  }
  out.meta = &meta;
  out.garage = &garage;

  engine::SceneObject& orbit = s.CreateObject("OrbitCam");
  orbit.AddComponent<engine::Camera>();
  orbit.transform().SetRotation(Quaternion::Euler(15, -35, 0));
  auto& drag = orbit.AddComponent<game::DragMouseOrbit>();
  drag.target = &look.transform();
  drag.camera1Distance = 6;
  // Switched off after its setup; the `frame` helper in BuildMainMenu turns it on and off.
  orbit.SetActive(false);
  out.orbit = &orbit;
  return out;
}

// The source does not start on its own, because playOnAwake is off. Playback is left to
// SoundMusicManager, which sits on the same object and holds the track list.
void AddMusic(engine::Scene& s) {
  engine::SceneObject& o = s.CreateObject("MenuMusic");
  auto& source = o.AddComponent<engine::AudioSource>();
  source.group = engine::AudioGroup::kMusic;
  source.loop = true;
  source.playOnAwake = false;
  o.AddComponent<game::SoundMusicManager>().Musics = MakeMenuMusic();
}

// Gives the names from which the settings panel makes its quality buttons, one each. Without a
// render system the three fixed names still give the panel something to build.
std::vector<std::string> QualityNames(engine::Runtime& runtime) {
  if (const auto* render = runtime.GetSystem<engine::RenderSystem>()) return render->quality.names();
  return {"Low", "Medium", "High"};
}

// Accepts a null button and does nothing, so panels that lack one of their buttons can be wired
// without a check at each call. The button is also passed as the subscription's owner.
void OnClick(engine::Button* button, std::function<void()> action) {
  if (button) button->onClick.Subscribe(button, std::move(action));
}

}  // namespace

// Builds in dependency order: showroom and cameras, then the panels, then the click handlers, and
// last the activation of the manager. The handlers run long after this function returns, so they
// capture references to scene components or copies of locals, not references to the local structs.
void BuildMainMenu(engine::Scene& s) {
  engine::Runtime& runtime = s.runtime();
  engine::SceneObject& turntable = BuildShowroom(s);
  const ui::GarageModels models = ui::BuildGarageModels(turntable);
  if (models.cars.empty()) PlaceStandInCar(s, turntable);
  const Cameras cams = BuildCameras(s);
  AddMusic(s);

  engine::SceneObject& canvas = menu::MenuCanvas(s.CreateObject("MenuCanvas"));
  engine::SceneObject& host = s.CreateObject("MenuCanvasManager");
  // Kept inactive while its fields are filled in, so that the manager does not go live with null
  // panel pointers.
  host.SetActive(false);
  auto& m = host.AddComponent<game::MenuCanvasManager>();
  m.MetaCam = cams.meta;
  game::GarageCamera& cam = *cams.garage;
  engine::SceneObject* orbit = cams.orbit;
  // Which camera frames the car: the gliding garage camera at a viewpoint, or the drag orbit.
  auto frame = [&m, &cam, orbit](int view, bool dragOrbit) {
    // 1 selects the garage camera and 0 the orbit. The orbit object is switched by the same flag,
    // and the viewpoint is passed on in both cases.
    m.GarageCamChanger(dragOrbit ? 0 : 1);
    orbit->SetActive(dragOrbit);
    cam.SwitchTarget(view);
  };

  const menu::TopBar top = menu::BuildTopBar(canvas);
  m.MenuTopBarText = top.title;
  m.SettingsButton = &top.settings->object();
  // The labels sit under the bar's wallet node; the returned handles are not needed here.
  const ui::WalletLabels wallets = ui::BuildWalletLabels(*top.wallets);
  (void)wallets;

  // The handlers below pick buttons by index, from 0 for PLAY to 6 for QUIT. Reordering these
  // captions means reordering the handlers.
  const menu::ButtonColumn main = menu::BuildButtonColumn(
      canvas, "MainMenuPanel", {"PLAY", "GARAGE", "CUSTOMIZE", "COIN SHOP", "OFFERS", "RATE US", "QUIT"}, true);
  m.MainMenuPanel = main.root;
  main.buttons[0]->object().AddComponent<game::ImageAnimationScript>();  // PLAY breathes
  const menu::ButtonColumn modes =
      menu::BuildButtonColumn(canvas, "SelectModePanel", {"CAREER", "FREE MODE", "BACK"}, true);
  // BuildButtonColumn leaves its root active, unlike the panels made through Screen, so this one
  // is hidden by hand.
  modes.root->SetActive(false);
  m.SelectModePanel = modes.root;

  ui::GarageHooks hooks;
  // Must be set before the hooks are passed to the car shop and customise builders below.
  hooks.openCoinShop = [&m] { m.ShopPanelOnOff(0); };

  // The career's level list: a pick stores "CurrentLevel", then the career button's loading panel.
  engine::SceneObject& career = menu::Screen(canvas, "CareerModePanel", "", {1500, 900});
  engine::SceneObject& careerCard = menu::CardOf(career);
  // Stretched nodes take their size relative to the parent: the 1500 x 900 card less 80 and 260
  // leaves 1420 x 640 for the tiles.
  engine::SceneObject& levels =
      engine::MakeNode(careerCard, "Levels", {engine::AnchorPreset::kStretchAll, {0, -10}, {-80, -260}}).object();
  LevelSelectOptions pick;
  // Eight tiles of 150 with seven gaps of 20 need 1340, which fits the 1420 wide area. A ninth
  // column would need 1510.
  pick.columns = 8;
  pick.tileSize = 150;
  pick.spacing = 20;
  pick.play = [&m](int level) {
    m.OpenLevel(level);
    m.CareerSceneLoader();
  };
  BuildLevelSelect(levels, pick);
  // `true` includes inactive objects, which is needed because the career screen is still hidden.
  // The result is null if the list made no buttons, and the focus table then falls back to BACK.
  engine::Button* firstLevel = levels.GetComponentInChildren<engine::Button>(true);
  engine::Button& careerBack = menu::MakeButton(careerCard, "Back", engine::AnchorPreset::kBottomCenter, {0, 30},
                                                {400, 96}, "BACK", {}, {.icon = engine::IconKind::kBack});
  m.CareerModePanel = &career;
  // The manager's panel switches are called with 0 to enter a screen and 1 to leave it, here and
  // in the handlers below.
  OnClick(&careerBack, [&m, frame] {
    m.MaintoCareerMode(1);
    frame(L::kViewMenu, false);
  });

  ui::CarShopPanel shop = ui::BuildCarShopPanel(canvas, models, hooks);
  if (!shop.root) {
    const menu::StandIn stand =
        menu::BuildStandIn(canvas, "CarShopPanel", "CAR SHOP", "Car 0 is yours.", {"CUSTOMIZE", "UPGRADE", "BACK"});
    shop.root = stand.root;
    // Indices follow the caption order given to BuildStandIn: CUSTOMIZE, UPGRADE, BACK.
    shop.customise = stand.buttons[0];
    shop.upgrade = stand.buttons[1];
    shop.back = stand.buttons[2];
  }
  m.CarShopPanel = shop.root;
  ui::CustomisePanel customise = ui::BuildCustomisePanel(canvas, hooks);
  if (!customise.root) {
    const menu::StandIn stand =
        menu::BuildStandIn(canvas, "CustomizePanel", "CUSTOMIZE", "Drag to look round the car.", {"BACK"});
    customise.root = stand.root;
    customise.back = stand.buttons[0];
  }
  m.CustomizePanel = customise.root;
  ui::UpgradePanel upgrade = ui::BuildUpgradePanel(canvas);
  if (!upgrade.root) {
    const menu::StandIn stand =
        menu::BuildStandIn(canvas, "UpgradePanel", "UPGRADE", "Top speed, power, brake, drift.", {"BACK"});
    upgrade.root = stand.root;
    upgrade.back = stand.buttons[0];
  }
  m.UpgradePanel = upgrade.root;
  ui::CoinShopPanel coins = ui::BuildCoinShopPanel(canvas);
  if (!coins.root) {
    const menu::StandIn stand =
        menu::BuildStandIn(canvas, "ShopPanel", "COIN SHOP", "Coin packs and no adverts.", {"BACK"});
    coins.root = stand.root;
    coins.back = stand.buttons[0];
  }
  m.ShopPanel = coins.root;
  ui::SpecialOffersPanel offers = ui::BuildSpecialOffersPanel(canvas);
  if (!offers.root) {
    const menu::StandIn stand =
        menu::BuildStandIn(canvas, "SpecialOffersPanel", "SPECIAL OFFERS", "Car packs with coins.", {"BACK"});
    offers.root = stand.root;
    offers.back = stand.buttons[0];
  }
  m.SpecialOffersPanel = offers.root;

  const menu::SettingsPanel settings = menu::BuildSettingsPanel(canvas, QualityNames(runtime));
  m.SettingsPanel = settings.root;
  const menu::Note noConnection =
      menu::BuildNote(canvas, "NoConnectionPanel", "NO CONNECTION", "The shop needs a network connection.", "OK");
  m.NoConnectionPanel = noConnection.root;
  // An empty caption makes BuildNote leave out the button, so the player cannot dismiss the
  // loading note.
  const menu::Note loading = menu::BuildNote(canvas, "LoadingPanel", "LOADING", "", "");
  m.LoadingPanel = loading.root;

  // The main menu's buttons.
  OnClick(main.buttons[0], [&m, frame] {
    m.MaintoSelectMode(0);
    frame(L::kViewModes, false);
  });
  OnClick(main.buttons[1], [&m, frame] {
    m.MaintoCarShop(0);
    frame(L::kViewShop, false);
  });
  // Customise is shown through the drag orbit, hence `true`; the car shop's own customise button
  // does the same.
  OnClick(main.buttons[2], [&m, frame] {
    m.MaintoCustomize(0);
    frame(L::kViewCustomise, true);
  });
  // The coin shop, offers and settings leave the camera alone, both on opening and on their back
  // buttons.
  OnClick(main.buttons[3], [&m] { m.ShopPanelOnOff(0); });
  OnClick(main.buttons[4], [&m] { m.SpecialOffersOnOff(0); });
  OnClick(main.buttons[5], [&m] {
    m.OpenRateUS();
    m.ShowRateUS();
  });
  OnClick(main.buttons[6], [&runtime] { runtime.RequestQuit(); });
  OnClick(top.settings, [&m] { m.SettingsPanelOnOff(0); });

  // No change of view: the career screen shares kViewModes with the mode select.
  OnClick(modes.buttons[0], [&m] {
    m.MaintoSelectMode(1);
    m.MaintoCareerMode(0);
  });
  OnClick(modes.buttons[1], [&m] {
    m.MaintoFreeMode(0);
    // SceneLoader takes no argument, so the scene index has to be stored before it is called. The
    // loading panel goes up before the load begins.
    m.SceneValueChanger(game::kFreeModeBuildIndex);
    m.LoadingPanelOn();
    m.SceneLoader();
  });
  OnClick(modes.buttons[2], [&m, frame] {
    m.MaintoSelectMode(1);
    frame(L::kViewMenu, false);
  });

  OnClick(shop.back, [&m, frame] {
    m.MaintoCarShop(1);
    frame(L::kViewMenu, false);
  });
  OnClick(shop.customise, [&m, frame] {
    m.CarShopToCustomizeScreen();
    frame(L::kViewCustomise, true);
  });
  // Upgrade uses the customise viewpoint but through the garage camera, without dragging. Its back
  // button returns to the shop's view.
  OnClick(shop.upgrade, [&m, frame] {
    m.CustomizetoUpdatePanel(0);
    frame(L::kViewCustomise, false);
  });
  OnClick(customise.back, [&m, frame] {
    m.MaintoCustomize(1);
    frame(L::kViewMenu, false);
  });
  OnClick(upgrade.back, [&m, frame] {
    m.CustomizetoUpdatePanel(1);
    frame(L::kViewShop, false);
  });
  OnClick(coins.back, [&m] { m.ShopPanelOnOff(1); });
  OnClick(offers.back, [&m] { m.SpecialOffersOnOff(1); });
  OnClick(settings.back, [&m] { m.SettingsPanelOnOff(1); });
  // Closed directly rather than through the manager. The note is captured by value because the
  // local is gone by the time of the click.
  OnClick(noConnection.button, [noConnection] { noConnection.root->SetActive(false); });
  // Escape / B: back from whichever panel is on top, and frame the car for where that leads.
  m.onBack.Subscribe(&m, [&m, frame] {
    // The view changes just when the main menu is the active panel at this point; the same call
    // also turns the orbit off.
    if (m.MainMenuPanel && m.MainMenuPanel->activeSelf()) frame(L::kViewMenu, false);
  });

  // Keys and pads land on each panel's main action when it opens.
  const std::pair<engine::SceneObject*, engine::Button*> firsts[] = {{main.root, main.buttons[0]},
                                                                     {modes.root, modes.buttons[0]},
                                                                     {shop.root, shop.back},
                                                                     {customise.root, customise.back},
                                                                     {upgrade.root, upgrade.back},
                                                                     {coins.root, coins.back},
                                                                     {offers.root, offers.back},
                                                                     {settings.root, settings.back},
                                                                     {noConnection.root, noConnection.button},
                                                                     {&career, firstLevel ? firstLevel : &careerBack}};
  // Pairs with a null button are skipped, so a panel without a back button gets no focus
  // component.
  for (const auto& [panel, first] : firsts)
    if (panel && first) panel->AddComponent<game::MenuFocus>().First = first;

  for (engine::SceneObject* panel : {shop.root, customise.root, upgrade.root, coins.root, offers.root})
    panel->SetActive(false);
  // Comes last, once the panels, handlers and focus targets are in place.
  host.SetActive(true);
}

}  // namespace content
