/*
 * Builds a garage scene: lights and a camera, a slowly turning stand for the display models, and a
 * canvas that holds six panels and a row of tab buttons. The panels are built first, then linked
 * to one another, then the buttons are wired. The tab, back, customise, upgrade and open-coin-shop
 * paths all run through the same small function, which asks the tab component to activate one
 * panel and deactivate the others. The link between the car chooser and the paint and upgrade
 * panels is made here, since those panels are built separately.
 */
#include "content/scenes/garage_shop.h"

#include <array>

#include "content/hud/hud_widgets.h"
#include "content/kit/mesh_kit.h"
#include "content/scenes/scene_kit.h"
#include "content/ui/garage_panels.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_kit.h"
#include "game/garage/special_pack_controller.h"
#include "game/garage/t_body_color_selection.h"
#include "game/garage/upgrade_system.h"
#include "game/garage/vehicle_chooser.h"

namespace content {

namespace {

using L = GarageShopLayout;

// Turns the display models slowly, like a showroom turntable.
class Turntable : public engine::Component {
 public:
  float degreesPerSecond = 12;
  void OnFrame() override {
    // The step is multiplied onto the current local rotation and scaled by the frame time, so the
    // speed doesn't depend on the frame rate: at 12 degrees per second a full turn takes 30
    // seconds.
    transform().SetLocalRotation(
        transform().localRotation() *
        engine::Quaternion::AngleAxis(degreesPerSecond * runtime().time().deltaTime(), engine::Vector3::Up()));
  }
};

// Shows one panel of the tab bar at a time.
class Tabs : public engine::Component {
 public:
  // Indexed by the layout's Tab values, so the fill order must follow that enum. An empty
  // reference is skipped when switching.
  std::array<engine::Ref<engine::SceneObject>, L::kTabCount> panels;
  void Show(int tab) {
    // Runs over all the panels, so the old one is hidden in the same pass that shows the new one.
    // A number outside the tab range would hide them all.
    for (size_t i = 0; i < panels.size(); ++i)
      if (engine::SceneObject* p = panels[i].get()) p->SetActive(static_cast<int>(i) == tab);
  }
};

}  // namespace

void BuildGarageShop(engine::Scene& s) {
  kit::ApplyLook(s, {{0.08f, 0.09f, 0.12f, 1},
                     {0.16f, 0.17f, 0.2f, 1},
                     {0.1f, 0.1f, 0.1f, 1},
                     {0.6f, 0.62f, 0.7f, 1},
                     {0.45f, 0.45f, 0.5f, 1},
                     {0.2f, 0.2f, 0.22f, 1},
                     0.0f});
  kit::AddSun(s, {50.0f, -30.0f, 0.0f}, {1.0f, 0.97f, 0.92f, 1}, 1.2f);
  kit::Visual(s, "Floor", engine::MakeCylinder(6, 6, 0.1f, 48), kit::Lit({0.22f, 0.23f, 0.26f, 1}, "Floor", 0.6f),
              {0, -0.05f, 0});
  engine::SceneObject& eye = s.CreateObject("Camera");
  eye.transform().SetPositionAndRotation({1.2f, 2.0f, 7.5f}, engine::Quaternion::Euler(10, 192, 0));
  eye.AddComponent<engine::Camera>().fieldOfView = 50;

  engine::SceneObject& turntable = s.CreateObject("Turntable");
  turntable.AddComponent<Turntable>();
  const ui::GarageModels models = ui::BuildGarageModels(turntable);

  engine::SceneObject& canvas = s.CreateObject("GarageCanvas");
  hud::AddHudCanvas(canvas, 10);
  ui::BuildWalletLabels(canvas);

  Tabs& tabs = canvas.AddComponent<Tabs>();
  // Captures a Ref and checks it on each call, because copies of this lambda live on in button
  // handlers after this function has returned.
  auto show = [tabs = engine::Ref<Tabs>(&tabs)](int tab) {
    if (Tabs* t = tabs.get()) t->Show(tab);
  };
  ui::GarageHooks hooks;
  // Set before the car, character and paint panels are built, as they receive the hooks while
  // being built.
  hooks.openCoinShop = [show] { show(L::kCoins); };
  // The coin shop first: the special offers sell through it.
  const ui::CoinShopPanel coins = ui::BuildCoinShopPanel(canvas);
  const ui::CarShopPanel cars = ui::BuildCarShopPanel(canvas, models, hooks);
  const ui::CharacterPanel characters = ui::BuildCharacterPanel(canvas, models, hooks);
  const ui::CustomisePanel paint = ui::BuildCustomisePanel(canvas, hooks);
  const ui::UpgradePanel upgrade = ui::BuildUpgradePanel(canvas);
  const ui::SpecialOffersPanel offers = ui::BuildSpecialOffersPanel(canvas);
  // Listed in Tab order, not in build order: coins is built first but belongs at index 4.
  tabs.panels = {cars.root, characters.root, paint.root, upgrade.root, coins.root, offers.root};
  if (paint.colours && cars.chooser) paint.colours->vehicleChooser = cars.chooser;
  // This link goes both ways: the upgrades need the chooser, and the chooser needs the upgrades.
  // The paint link above goes one way only.
  if (upgrade.upgrades && cars.chooser) {
    upgrade.upgrades->vehicleChooser = cars.chooser;
    cars.chooser->upgradeSystem = upgrade.upgrades;
  }

  // Also in Tab order, because the loop index picks the caption and is the tab number passed to
  // show.
  const char* captions[] = {"CARS", "DRIVERS", "PAINT", "UPGRADE", "COINS", "OFFERS"};
  for (int i = 0; i < L::kTabCount; ++i) {
    // The layout gives tab centres, while the button is placed by its top left corner, hence minus
    // half the width and plus half the height of 60. Tab 0 starts at 110 - 90 = 20 and tab 1 at
    // 210, both at y = -40 + 30 = -10.
    auto& tab =
        engine::MakeButton(canvas, captions[i],
                           {engine::AnchorPreset::kTopLeft,
                            {L::kTabFirstX - L::kTabWidth / 2 + L::kTabStep * static_cast<float>(i), L::kTabY + 30},
                            {L::kTabWidth, 60}},
                           {.label = captions[i], .fontSize = 26});
    game::SpecialPackController* packs = offers.offers;
    // The index is captured by value so each button keeps its own tab. For the offers tab the
    // panel is activated first, and only then is pack 0 opened.
    tab.onClick.Subscribe([show, i, packs] {
      show(i);
      if (i == L::kOffers && packs) packs->SpecialPackOpen(0);
    });
  }
  // Back leads to the cars from whichever panel has such a button; there is no history of visited
  // tabs.
  for (const ui::Panel* p :
       std::initializer_list<const ui::Panel*>{&cars, &characters, &paint, &upgrade, &coins, &offers})
    if (p->back) p->back->onClick.Subscribe([show] { show(L::kCars); });
  if (cars.customise) cars.customise->onClick.Subscribe([show] { show(L::kPaint); });
  if (cars.upgrade) cars.upgrade->onClick.Subscribe([show] { show(L::kUpgrade); });
  // Comes last, when the panel list is filled: it leaves the cars visible and hides the other
  // five.
  show(L::kCars);
}

}  // namespace content
