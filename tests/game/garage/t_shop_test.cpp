/*
 * Plays through buying a body colour: the panel's SelectColor previews a swatch and opens the shop
 * window, or picks the colour at once if it is owned, and BuyItem pays from the wallet. The
 * key-value store ties the parts together, holding the coins, the owned colours, the chosen id and
 * the paint's three channels per car. A test builds a Rig, may put values in its store, calls
 * Load() and then acts on the panel and shop. Results are read from the store and from the car's
 * material.
 */
#include "game/garage/t_shop.h"

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"
#include "game/garage/color_informer.h"
#include "game/garage/t_body_color.h"
#include "game/garage/t_body_color_selection.h"
#include "game/garage/t_money.h"
#include "game/garage/vehicle_chooser.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;
const engine::Color kFactory{0.8f, 0.1f, 0.1f, 1};
const engine::Color kBlue{0.1f, 0.2f, 0.9f, 1};
const engine::Color kGold{0.9f, 0.7f, 0.2f, 1};

// The garage (build index 1) with one car body of colour id 5, a colour panel of three swatches
// (factory red free, blue 1000, gold 5000) and the purchase window; or a gameplay scene with the body.
struct Rig {
  // The scene is only registered here and is built by Load(), so the component pointers are null
  // until then, while the store can already be filled. The callback captures this, so a Rig must
  // not be copied or moved.
  explicit Rig(int buildIndex = T_BodyColor::kGarageBuildIndex) {
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    rt.scenes().Add(buildIndex, "scene", [this](engine::Scene& s) { Build(s); });
    SetOwned(rt.store(), keys::kFirstRun);  // no starting gift here
    SetOwned(rt.store(), CarIdKey(0));
  }
  void Build(engine::Scene& s) {
    wallet = &s.CreateObject("Wallet").AddComponent<T_Money>();
    chooser = &s.CreateObject("Chooser").AddComponent<VehicleChooser>();
    panel = &s.CreateObject("Colours").AddComponent<T_BodyColorSelection>();
    panel->vehicleChooser = chooser;
    const engine::Color colours[] = {kFactory, kBlue, kGold};
    const int prices[] = {0, 1000, 5000};
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject& swatch = s.CreateObject("Swatch" + std::to_string(i));
      auto& info = swatch.AddComponent<ColorInformer>();
      info.baseColor = colours[i];
      info.id = i;
      info.Price = prices[i];
      // Child order matters: Frame is child 0 and NotOwned child 1, the index NotOwnedMarker()
      // reads.
      s.CreateObject("Frame", &swatch.transform());
      s.CreateObject("NotOwned", &swatch.transform());
      panel->Colors.push_back(&swatch);
      swatches.push_back(&swatch);
    }
    shop = &s.CreateObject("Shop").AddComponent<T_Shop>();
    window = &s.CreateObject("Window");
    iap = &s.CreateObject("CoinShop");
    iap->SetActive(false);
    shop->shopWindow.push_back(window);
    shop->IAPpanel = iap;
    shop->priceText = &s.CreateObject("Price").AddComponent<engine::Text>();
    shop->vehicleChooser = chooser;
    // Panel, wallet and shop are linked only now because the shop is created after the other two.
    panel->tShop = shop;
    wallet->tShop = shop;
    car = &s.CreateObject("Car");
    material = std::make_shared<engine::Material>("CarPaint");
    // White is none of the swatch colours, so a test can tell a repainted body from an untouched
    // one.
    material->SetColor(engine::Color::White());
    body = &car->AddComponent<T_BodyColor>();
    body->carMat = material;
    // The id differs from the car's place in the vehicles list, which is 0; the colour keys in the
    // store go by this id.
    body->CarID = 5;
    body->firstColorID = 0;
    chooser->vehicles.push_back(car);
    chooser->activeCar = car;
  }
  void Load() {
    // The constructor registers one scene, so the front entry is the garage or the gameplay scene
    // it was given.
    rt.LoadScene(rt.scenes().all().front().buildIndex);
    Run(0.2f);
  }
  // The small slack keeps rounding in the summed t from adding a frame: 0.2 s gives 12 frames.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) rt.Frame(kDt);
  }
  bool NotOwnedMarker(int i) {
    return swatches[static_cast<size_t>(i)]->transform().GetChild(1)->object().activeSelf();
  }
  engine::KeyValueStore& store() { return rt.store(); }

  engine::Runtime rt;
  // These pointers do not own anything; the objects belong to the scene inside rt.
  T_Money* wallet = nullptr;
  VehicleChooser* chooser = nullptr;
  T_BodyColorSelection* panel = nullptr;
  T_Shop* shop = nullptr;
  T_BodyColor* body = nullptr;
  engine::SceneObject *car = nullptr, *window = nullptr, *iap = nullptr;
  std::vector<engine::SceneObject*> swatches;
  std::shared_ptr<engine::Material> material;
};

TEST(ColourShopTest, AFirstGarageVisitStoresAndOwnsTheFactoryColour) {
  Rig r;
  r.Load();
  EXPECT_EQ(r.material->color(), kFactory);
  EXPECT_FLOAT_EQ(Read(r.store(), BodyColorRKey(5)), kFactory.r);
  EXPECT_TRUE(IsOwned(r.store(), BodyColorKey(5, 0)));
  EXPECT_FALSE(r.NotOwnedMarker(0));
  // Only the factory colour becomes owned, so blue keeps its marker.
  EXPECT_TRUE(r.NotOwnedMarker(1));
}

TEST(ColourShopTest, OutsideTheGarageABodyWithoutAStoredColourKeepsItsOwn) {
  Rig r(3);
  r.Load();
  EXPECT_EQ(r.material->color(), engine::Color::White());
  EXPECT_FALSE(Has(r.store(), BodyColorRKey(5)));
}

TEST(ColourShopTest, TheGameplayCarWearsTheColourBoughtInTheGarage) {
  Rig garage;
  // 1500 coins less blue's price of 1000 leave the 500 expected below.
  garage.store().SetInt("Coins", 1500);
  garage.Load();
  garage.panel->SelectColor(*garage.swatches[1]);
  ASSERT_TRUE(garage.shop->isOpen());
  EXPECT_EQ(garage.shop->price, 1000);
  garage.shop->BuyItem();
  EXPECT_EQ(garage.store().GetInt("Coins"), 500);
  EXPECT_TRUE(IsOwned(garage.store(), BodyColorKey(5, 1)));
  // With one argument the key holds the chosen colour's id; with two it marks one colour as owned.
  EXPECT_EQ(Read(garage.store(), BodyColorKey(5)), 1);
  EXPECT_FALSE(garage.shop->isOpen());
  EXPECT_FALSE(garage.NotOwnedMarker(1));

  // The second rig has a store of its own, so the three channels are copied over. Ownership and
  // the chosen id are not, which shows that the channels alone are enough to paint the body.
  Rig gameplay(3);
  for (auto key : {BodyColorRKey(5), BodyColorGKey(5), BodyColorBKey(5)})
    Write(gameplay.store(), key, Read(garage.store(), key));
  gameplay.Load();
  EXPECT_EQ(gameplay.material->color(), kBlue);
}

TEST(ColourShopTest, AnOwnedColourIsChosenAtOnceWithoutTheWindow) {
  Rig r;
  r.Load();
  // Ownership is written after the scene has loaded, so SelectColor has to look it up at the
  // moment of choosing.
  SetOwned(r.store(), BodyColorKey(5, 2));
  r.panel->SelectColor(*r.swatches[2]);
  EXPECT_FALSE(r.shop->isOpen());
  EXPECT_EQ(Read(r.store(), BodyColorKey(5)), 2);
  EXPECT_FLOAT_EQ(Read(r.store(), BodyColorBKey(5)), kGold.b);
}

TEST(ColourShopTest, APreviewEndsInTheStoredColourAndTooFewCoinsOpensTheCoinShop) {
  Rig r;
  r.Load();
  // The store holds no coins, so gold at 5000 can be previewed but not bought.
  r.panel->SelectColor(*r.swatches[2]);
  EXPECT_EQ(r.material->color(), kGold) << "a preview paints at once";
  r.shop->BuyItem();
  EXPECT_TRUE(r.iap->activeSelf());
  EXPECT_FALSE(r.shop->isOpen());
  EXPECT_FALSE(IsOwned(r.store(), BodyColorKey(5, 2)));
  // UnSelect drops the preview and paints the body from the stored colour again.
  r.panel->UnSelect();
  EXPECT_EQ(r.material->color(), kFactory);
}

TEST(ColourShopTest, TheAdvertPurchaseNeedsAnAdvert) {
  Rig r;
  r.Load();
  r.panel->SelectColor(*r.swatches[1]);
  EXPECT_FALSE(r.shop->BuyItemWithAds()) << "no advertising component: nothing shown, nothing granted";
  EXPECT_FALSE(IsOwned(r.store(), BodyColorKey(5, 1)));
}

}  // namespace
}  // namespace game
