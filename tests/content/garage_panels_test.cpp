// The garage panels as the main menu places them, in the garage-shop scene: every item of the lists
// has its button, the store's prices reach the labels, and the panels' buttons do what they say.
#include "content/ui/garage_panels.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/content.h"
#include "content/scenes/garage_shop.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/local_store_service.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"
#include "game/garage/character_chooser.h"
#include "game/garage/garage_catalogue.h"
#include "game/garage/t_body_color_selection.h"
#include "game/garage/vehicle_chooser.h"
#include "game/services/in_app_purchase.h"

namespace content {
namespace {

// Runs the garage-shop scene with the shipped product list and presses its buttons as a player
// would. The fixture adds physics, tweens and a local store that approves purchases, registers the
// content, loads the scene and runs three frames before a test looks at it. The tests then find
// the choosers and the purchase component by type, press buttons found by path or by index, and
// read the result from the saved coins and ownership flags.
struct Garage {
  Garage() {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    auto store = std::make_unique<engine::LocalStoreService>(
        rt, engine::LoadStoreCatalogue(std::filesystem::path(ContentDir()) / "settings" / "store.json"), nullptr);
    // Set while the service is still in hand, because the next line moves it into the StoreSystem.
    // Approval lets a Buy press go through with nobody there to answer.
    store->answer = engine::StoreAnswer::kApprove;
    rt.AddSystem(std::make_unique<engine::StoreSystem>(std::move(store)));
    Register(rt);
    rt.LoadScene(GarageShopLayout::kName);
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1 / 60.0f);
  }
  engine::Button& Find(engine::SceneObject& root, const char* path) {
    // The path runs from root through its children, with a slash between names, and must end at an
    // object that carries a Button itself.
    engine::Transform* t = root.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return *t->object().GetComponent<engine::Button>();
  }
  engine::Runtime rt;
};

TEST(GaragePanelsTest, EveryCarCharacterAndSwatchHasItsButton) {
  engine::LogCapture log;
  Garage g;
  const game::GarageCatalogue& lists = *game::GarageCatalogueOf(g.rt);
  auto* cars = g.rt.FindFirst<game::VehicleChooser>(true);
  auto* drivers = g.rt.FindFirst<game::CharacterChooser>(true);
  auto* paint = g.rt.FindFirst<game::T_BodyColorSelection>(true);
  ASSERT_TRUE(cars && drivers && paint);
  // Buttons, vehicles and lock panels are all addressed by the car's index in the list, so a list
  // of another length would leave a car without its part.
  EXPECT_EQ(cars->choseButtons.size(), lists.cars.size());
  EXPECT_EQ(cars->vehicles.size(), lists.cars.size());
  EXPECT_EQ(cars->shopComponents.LockPanels.size(), lists.cars.size());
  EXPECT_EQ(drivers->Characters.size(), lists.characters.size());
  EXPECT_EQ(paint->Colors.size(), lists.swatches.size());
  // The paint panel must point at the very chooser in this scene, since a colour belongs to the
  // car chosen there.
  EXPECT_EQ(paint->vehicleChooser.get(), cars);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(GaragePanelsTest, TheCoinShopShowsTheStoresPricesAndItsButtonsBuy) {
  Garage g;
  auto* purchases = g.rt.FindFirst<game::InAppPurchase>(true);
  ASSERT_NE(purchases, nullptr);
  // The label is compared as finished text, with decimal comma, space and euro sign, so a change
  // of price or of format shows here.
  EXPECT_EQ(purchases->money10k->text, "0,99 \u20ac");
  EXPECT_EQ(purchases->SportPackPriceText->text, "5,99 \u20ac") << "the special offer's label too";
  // The tab bar opens the panel.
  g.Find(*g.rt.FindByName("GarageCanvas"), "COINS").Press();
  engine::Transform* panel = g.rt.FindByName("GarageCanvas")->transform().Find("CoinShop");
  ASSERT_NE(panel, nullptr);
  engine::SceneObject& shop = panel->object();
  ASSERT_TRUE(shop.activeSelf());
  // The balance is taken before the purchase, so the check holds whatever the garage visit has
  // already given.
  const int before = g.rt.store().GetInt("Coins");
  g.Find(shop, "Pack40000/Buy").Press();
  // Frames run before the balance is read, so coins that arrive on a later update are counted.
  g.Frames(3);
  EXPECT_EQ(g.rt.store().GetInt("Coins"), before + 40000);
}

TEST(GaragePanelsTest, BuyingACarFromTheCarShopRow) {
  Garage g;
  auto* cars = g.rt.FindFirst<game::VehicleChooser>(true);
  ASSERT_NE(cars, nullptr);
  g.Frames(2);
  ASSERT_EQ(g.rt.store().GetInt("Coins"), 7000) << "the first garage visit's gift";
  // Index 1 is the second car, which is not owned yet: pressing its button only brings up the
  // price, and the Buy button below does the paying.
  cars->choseButtons[1]->Press();
  EXPECT_TRUE(cars->shopComponents.priceArea->activeSelf());
  g.Find(cars->object(), "PriceArea/Buy").Press();
  EXPECT_TRUE(game::IsOwned(g.rt.store(), game::CarIdKey(1)));
  // The price comes from the catalogue, so this line follows a price change. At a price of 2500
  // the balance would be 4500.
  EXPECT_EQ(g.rt.store().GetInt("Coins"), 7000 - game::GarageCatalogueOf(g.rt)->cars[1].price);
  // Buying also selects the car, with no second press on its row.
  EXPECT_EQ(cars->State(1), game::ChoiceState::kSelected);
}

}  // namespace
}  // namespace content
