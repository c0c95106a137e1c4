// The shipped garage: its lists, the store's products, and the car the gameplay scenes give the
// player (the garage's choice, in the colour chosen there).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "content/content.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/local_store_service.h"
#include "engine/storage/key_value_store.h"
#include "game/core/settings.h"
#include "game/flow/player_data.h"
#include "game/garage/garage_catalogue.h"
#include "game/garage/t_body_color.h"
#include "game/player/game_controller.h"
#include "game/services/purchase_grants.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

// Checks the shipped garage data against the code that reads it. Game adds physics to a runtime
// and then registers the content, so the catalogue, the templates and the key-value store used
// here come from one registration. The store test needs no runtime: it parses store.json and
// compares it with what GrantOnPurchase gives. The last two tests write saved choices first and
// then let the game code read them back, one through kit::ChosenCarIndex, the other through cars
// built in a running scene.
struct Game {
  Game() {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    Register(rt);
  }
  const game::GarageCatalogue& garage() { return *game::GarageCatalogueOf(rt); }
  engine::Runtime rt;
};

TEST(GarageContentTest, FifteenCarsEachItsOwnTuningAndEveryPackCarAmongThem) {
  engine::LogCapture log;
  Game g;
  const game::GarageCatalogue& garage = g.garage();
  // Fifteen is a floor, so cars can be added to the list without touching this line.
  ASSERT_GE(garage.cars.size(), 15u);
  // A set drops repeats, so its size equals the list's only while no two entries name the same
  // template.
  std::set<std::string> names;
  for (const game::GarageCar& car : garage.cars) {
    EXPECT_TRUE(g.rt.templates().Has(car.car)) << car.car << " has a tuning file";
    names.insert(car.car);
    for (float bar : {car.topSpeed, car.power, car.brake, car.drift}) EXPECT_GT(bar, 0) << car.car;
  }
  EXPECT_EQ(names.size(), garage.cars.size()) << "no car twice";
  EXPECT_EQ(garage.cars[0].price, 0) << "the first car is everyone's";
  // A pack grants cars by their index in the garage list. With 15 cars index 14 passes and 15
  // fails, so shortening the list below a pack's highest car shows up here.
  for (const char* pack : {"LuxuryPack", "RetroPack", "SportPack"})
    for (int car : game::GrantOnPurchase(pack, 0).cars) EXPECT_LT(car, static_cast<int>(garage.cars.size())) << pack;
  EXPECT_EQ(garage.characters.size(), 5u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(garage.characters[static_cast<size_t>(i)].price, 0) << "characters 0-2 are free";
  EXPECT_GE(garage.swatches.size(), 8u);
  for (const game::GarageSwatch& s : garage.swatches) EXPECT_GT(s.price, 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(GarageContentTest, TheStoreSellsTheEightProductsWithPricesAndCurrencies) {
  auto products = engine::LoadStoreCatalogue(std::filesystem::path(ContentDir()) / "settings" / "store.json");
  std::vector<std::string> names;
  for (const engine::StoreProduct& p : products) {
    names.push_back(p.name);
    // The comparison works both ways: a consumable under another name fails, and so does a money
    // product of another type.
    EXPECT_EQ(p.type == engine::ProductType::kConsumable, p.name.starts_with("money")) << p.name;
    EXPECT_EQ(game::GrantOnPurchase(p.name, p.value).empty(), false) << p.name << " grants something";
    EXPECT_GT(p.price, 0) << p.name;
    EXPECT_EQ(p.currencyCode.size(), 3u) << p.name;
  }
  // Vectors compare in order, so moving a product within store.json fails as surely as removing
  // one.
  EXPECT_EQ(names, (std::vector<std::string>{"money10k", "money40k", "money200k", "money500k", "LuxuryPack",
                                             "RetroPack", "SportPack", "NoAds"}));
  for (const engine::StoreProduct& p : products) {
    // The amount is read out of the name: "money40k" loses its first five letters, stoi stops at
    // the k and gives 40, and 40 * 1000 is 40000. Packs and NoAds must carry the value 0.
    const int coins = p.name.starts_with("money") ? std::stoi(p.name.substr(5)) * 1000 : 0;
    EXPECT_EQ(p.value, coins) << p.name;
  }
}

TEST(GarageContentTest, TheSceneGivesTheCarChosenInTheGarage) {
  // An empty carId leaves the CarID key unwritten, which differs from storing 0. The drives field
  // is the template name the scene should end up with.
  struct Case {
    const char* what;
    std::optional<int> carId;
    std::vector<int> owned;
    std::string drives;
  };
  const std::vector<std::string> scene = {"Hatch", "Coupe", "Pickup"};
  Game g;
  const game::GarageCatalogue& garage = g.garage();
  const std::string garageOnly = garage.cars[7].car;
  for (const Case& c :
       {Case{"never chosen", std::nullopt, {}, "Hatch"}, Case{"chose car 2", 2, {0, 2}, garage.cars[2].car},
        Case{"a garage-only car", 7, {0, 7}, garageOnly}, Case{"not owned", 7, {0}, garage.cars[0].car},
        Case{"past the list", 99, {0}, garage.cars[0].car}}) {
    // One Game serves all five cases, so the store is cleared for each. Otherwise car 7, owned in
    // the third case, would still be owned in the fourth, which expects the fall back to car 0.
    g.rt.store().DeleteAll();
    if (c.carId) g.rt.store().SetInt("CarID", *c.carId);
    for (int i : c.owned) game::SetOwned(g.rt.store(), game::CarIdKey(i));
    std::vector<engine::Template> cars;
    for (const std::string& name : scene) cars.push_back(g.rt.templates().Get(name));
    engine::LogCapture log;
    // The list may be longer after this call than before it, so the index is looked up in cars and
    // not in scene.
    const int index = kit::ChosenCarIndex(g.rt, cars, "test");
    ASSERT_GE(index, 0);
    EXPECT_EQ(cars[static_cast<size_t>(index)].name(), c.drives) << c.what;
    EXPECT_GE(cars.size(), scene.size()) << c.what;
  }
}

TEST(GarageContentTest, AGameplayCarWearsItsStoredColour) {
  Game g;
  // The colour keys are built from the car's index in the garage list, not from its name, so the
  // index has to be found first.
  const int id = g.garage().IndexOf("Pickup");
  ASSERT_GE(id, 0);
  // The colour is stored before the scene and the cars exist, so it is already there when the car
  // first looks for it.
  game::Write(g.rt.store(), game::BodyColorRKey(id), 0.1f);
  game::Write(g.rt.store(), game::BodyColorGKey(id), 0.9f);
  game::Write(g.rt.store(), game::BodyColorBKey(id), 0.2f);
  ASSERT_TRUE(g.rt.LoadScene("proving-ground"));
  engine::SceneObject* pickup =
      g.rt.activeScene().Instantiate(g.rt.templates().Get("Pickup"), {40, 0, 40}, engine::Quaternion::Identity());
  engine::SceneObject* coupe =
      g.rt.activeScene().Instantiate(g.rt.templates().Get("Coupe"), {50, 0, 40}, engine::Quaternion::Identity());
  // Twelve frames, 0.2 s, pass before the paint is read, so the colour may be applied during the
  // first updates.
  for (int i = 0; i < 12; ++i) g.rt.Frame(1 / 60.0f);
  // Expects a child at Body/Shell with a MeshRenderer on it; a car template without that path
  // cannot be checked this way.
  auto paint = [](engine::SceneObject* car) {
    return car->transform().Find("Body/Shell")->object().GetComponent<engine::MeshRenderer>()->material->color();
  };
  EXPECT_EQ(paint(pickup), engine::Color(0.1f, 0.9f, 0.2f, 1));
  EXPECT_NE(paint(coupe), engine::Color(0.1f, 0.9f, 0.2f, 1)) << "a car with no stored colour keeps its own";
  EXPECT_EQ(pickup->GetComponent<game::T_BodyColor>()->CarID, id);
}

}  // namespace
}  // namespace content
