/*
 * Tests the shop from button press to granted goods, using a local store service whose answer each
 * test can choose. A press starts a purchase, the following frames deliver the store's answer, and
 * the goods are written to the player's key-value store along with one attribution event. The two
 * grant functions are tested on their own first: one maps a product to its coins, cars and ad
 * removal, the other works out what a restore still has to add. Restores run through the same shop
 * but give no coins and send no event.
 */
#include "game/services/in_app_purchase.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/analytics_system.h"
#include "engine/services/local_store_service.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"
#include "game/garage/t_money.h"
#include "game/services/attribution_events.h"
#include "game/services/purchase_grants.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;

// Only two products carry a localizedPrice, and those are the ones the label test reads. The car
// packs have no value field, because their coins come from the grant rules and not from the
// catalogue.
constexpr const char* kCatalogue = R"({"products": [
  {"name": "money10k", "type": "consumable", "value": 10000, "price": 0.99, "currencyCode": "EUR", "localizedPrice": "0,99 €"},
  {"name": "money40k", "type": "consumable", "value": 40000, "price": 2.99, "currencyCode": "EUR"},
  {"name": "money200k", "type": "consumable", "value": 200000, "price": 9.99, "currencyCode": "EUR"},
  {"name": "money500k", "type": "consumable", "value": 500000, "price": 19.99, "currencyCode": "EUR"},
  {"name": "LuxuryPack", "type": "nonConsumable", "price": 6.99, "currencyCode": "EUR"},
  {"name": "RetroPack", "type": "nonConsumable", "price": 4.99, "currencyCode": "EUR"},
  {"name": "SportPack", "type": "nonConsumable", "price": 5.99, "currencyCode": "USD", "localizedPrice": "$5.99"},
  {"name": "NoAds", "type": "nonConsumable", "price": 2.99, "currencyCode": "EUR"}
]})";

class RecordingAttribution final : public engine::AttributionService {
 public:
  std::vector<std::map<std::string, std::string>> purchases;
  void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) override {
    // Other event names are ignored, so the list's size is the number of reported purchases.
    if (name == "af_purchase") purchases.push_back(values);
  }
};

// The menu's shop with a local store that approves every purchase, and a coin wallet.
struct Rig {
  Rig() {
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    // The service keeps its record of purchases in an in-memory store of its own, apart from the
    // runtime's store. Wiping the player's data therefore does not make it forget a pack.
    auto store = std::make_unique<engine::LocalStoreService>(rt, engine::ParseStoreCatalogue(kCatalogue, "test"),
                                                             engine::KeyValueStore::OpenInMemory());
    store->answer = engine::StoreAnswer::kApprove;
    // The local variable hides the member of the same name, hence this->. The pointer is taken
    // before ownership moves to the StoreSystem.
    this->store = store.get();
    rt.AddSystem(std::make_unique<engine::StoreSystem>(std::move(store)));
    auto attribution = std::make_unique<RecordingAttribution>();
    events = attribution.get();
    rt.AddSystem(std::make_unique<engine::AnalyticsSystem>(nullptr, std::move(attribution)));
    engine::Scene& s = rt.activeScene();
    s.CreateObject("Attribution").AddComponent<AttributionEvents>();
    wallet = &s.CreateObject("Wallet").AddComponent<T_Money>();
    engine::SceneObject& o = s.CreateObject("Shop");
    label10k = &s.CreateObject("Label10k").AddComponent<engine::Text>();
    sportA = &s.CreateObject("SportA").AddComponent<engine::Text>();
    sportB = &s.CreateObject("SportB").AddComponent<engine::Text>();
    success = &s.CreateObject("Success");
    // Starts hidden, so finding it active later proves that a purchase opened it.
    success->SetActive(false);
    shop = &o.AddComponent<InAppPurchase>();
    shop->money10k = label10k;
    shop->SportPack = sportA;
    shop->SportPackPriceText = sportB;
    shop->successPanel = success;
    // The labels were assigned after the component was added, so it needs these frames to fill in
    // the prices before a test looks at them.
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  // Reads the saved amount rather than asking the wallet, so it still works after the wallet
  // object has been destroyed.
  int Coins() { return rt.store().GetInt("Coins"); }

  engine::Runtime rt;
  engine::LocalStoreService* store = nullptr;
  RecordingAttribution* events = nullptr;
  T_Money* wallet = nullptr;
  InAppPurchase* shop = nullptr;
  engine::Text *label10k = nullptr, *sportA = nullptr, *sportB = nullptr;
  engine::SceneObject* success = nullptr;
};

TEST(PurchaseGrantTest, WhatEachProductGrants) {
  struct Case {
    const char* product;
    // The amount configured for the product. Coin products grant exactly this, while the packs are
    // given 0 here and still grant 20000.
    int configured;
    PurchaseGrant grant;
  };
  // The last case has an amount but no known name, so it grants nothing: money20k with 20000 gives
  // an empty grant.
  for (const Case& c :
       {Case{"money10k", 10000, {10000, {}, false}}, Case{"money40k", 40000, {40000, {}, false}},
        Case{"money200k", 200000, {200000, {}, false}}, Case{"money500k", 500000, {500000, {}, false}},
        Case{"LuxuryPack", 0, {20000, {14, 12}, false}}, Case{"RetroPack", 0, {20000, {4, 10}, false}},
        Case{"SportPack", 0, {20000, {7, 13}, false}}, Case{"NoAds", 0, {0, {}, true}}, Case{"money20k", 20000, {}}})
    EXPECT_EQ(GrantOnPurchase(c.product, c.configured), c.grant) << c.product;
}

TEST(PurchaseGrantTest, ARestoreGrantsOnlyTheMissingCarsAndNoAdsAndNeverCoins) {
  auto store = engine::KeyValueStore::OpenInMemory();
  // With nothing owned the restore returns both cars, 4 and 10, but 0 coins, where buying the same
  // pack gives 20000.
  EXPECT_EQ(GrantOnRestore(*store, "RetroPack"), (PurchaseGrant{0, {4, 10}, false}));
  SetOwned(*store, CarIdKey(10));
  // Car 10 is now owned, so only car 4 is left to grant; once that is owned as well the grant is
  // empty.
  EXPECT_EQ(GrantOnRestore(*store, "RetroPack"), (PurchaseGrant{0, {4}, false}));
  SetOwned(*store, CarIdKey(4));
  EXPECT_TRUE(GrantOnRestore(*store, "RetroPack").empty());
  EXPECT_EQ(GrantOnRestore(*store, "NoAds"), (PurchaseGrant{0, {}, true}));
  SetOwned(*store, keys::kNoAds);
  EXPECT_TRUE(GrantOnRestore(*store, "NoAds").empty());
  // Coin products are used up when bought, so a restore has nothing to give for them.
  EXPECT_TRUE(GrantOnRestore(*store, "money500k").empty());
}

TEST(InAppPurchaseTest, ThePriceLabelsShowTheStoresPrices) {
  Rig r;
  EXPECT_EQ(r.label10k->text, "0,99 €");
  EXPECT_EQ(r.sportA->text, "$5.99");
  EXPECT_EQ(r.sportB->text, "$5.99") << "a car pack has its price on the special offer too";
}

TEST(InAppPurchaseTest, BuyingTheSportPackGrantsItsCarsAndCoinsAndSendsOneEvent) {
  Rig r;
  // Packs are numbered from 0 as Luxury, Retro, Sport, so 2 is the SportPack with cars 7 and 13.
  r.shop->CarPack(2);
  r.Frames(2);
  EXPECT_TRUE(IsOwned(r.rt.store(), CarIdKey(7)));
  EXPECT_TRUE(IsOwned(r.rt.store(), CarIdKey(13)));
  EXPECT_EQ(r.Coins(), 20000);
  EXPECT_TRUE(r.success->activeSelf());
  ASSERT_EQ(r.events->purchases.size(), 1u);
  EXPECT_EQ(r.events->purchases[0].at("af_content_id"), "SportPack");
  EXPECT_EQ(r.events->purchases[0].at("af_currency"), "USD");
  EXPECT_EQ(r.events->purchases[0].at("af_revenue"), "5.99");
  // 70 frames at 1/60 s are about 1.17 s, enough to pass the second for which the panel stays
  // open.
  for (int i = 0; i < 70; ++i) r.rt.Frame(kDt);
  EXPECT_FALSE(r.success->activeSelf()) << "the result panel shows for a second";
}

TEST(InAppPurchaseTest, ButtonsBuyTheirProductsAndNothingElse) {
  struct Case {
    std::function<void(InAppPurchase&)> press;
    int coins;
    bool noAds;
  };
  // The amount 20000 has no matching product and pack 3 does not exist, as the packs end at 2.
  // Both presses must leave coins and NoAds untouched.
  for (const Case& c :
       {Case{[](InAppPurchase& s) { s.buyMoney(10000); }, 10000, false},
        Case{[](InAppPurchase& s) { s.buyMoney(500000); }, 500000, false},
        Case{[](InAppPurchase& s) { s.buyMoney(20000); }, 0, false},
        Case{[](InAppPurchase& s) { s.CarPack(3); }, 0, false}, Case{[](InAppPurchase& s) { s.noAds(); }, 0, true}}) {
    // A new rig for each case, since coins left from an earlier purchase would add to the next
    // total.
    Rig r;
    c.press(*r.shop);
    r.Frames(2);
    EXPECT_EQ(r.Coins(), c.coins);
    EXPECT_EQ(IsOwned(r.rt.store(), keys::kNoAds), c.noAds);
  }
}

TEST(InAppPurchaseTest, AFailedOrDeclinedPurchaseGrantsNothing) {
  for (engine::StoreAnswer answer : {engine::StoreAnswer::kFail, engine::StoreAnswer::kDecline}) {
    Rig r;
    r.store->answer = answer;
    r.shop->CarPack(0);
    r.Frames(2);
    EXPECT_EQ(r.Coins(), 0);
    // Car 14 belongs to the LuxuryPack, the pack that CarPack(0) asks for.
    EXPECT_FALSE(IsOwned(r.rt.store(), CarIdKey(14)));
    EXPECT_TRUE(r.events->purchases.empty());
  }
}

TEST(InAppPurchaseTest, RestoringTwiceChangesNothingTheSecondTime) {
  Rig r;
  r.shop->CarPack(1);
  r.Frames(2);
  r.shop->buyMoney(10000);
  r.Frames(2);
  // 20000 from the RetroPack plus 10000 from money10k.
  ASSERT_EQ(r.Coins(), 30000);
  // A reinstall: the player's data is gone, the store remembers the pack.
  r.rt.store().DeleteAll();
  r.shop->RestorePurchases();
  r.Frames(2);
  EXPECT_TRUE(IsOwned(r.rt.store(), CarIdKey(4)));
  EXPECT_TRUE(IsOwned(r.rt.store(), CarIdKey(10)));
  EXPECT_EQ(r.Coins(), 0) << "coins are never restored";
  // Counted after the first restore has written its cars, so the second restore may not add a
  // single key.
  const size_t keys = r.rt.store().KeyCount();
  r.shop->RestorePurchases();
  r.Frames(2);
  EXPECT_EQ(r.rt.store().KeyCount(), keys);
  EXPECT_EQ(r.Coins(), 0);
  // These two come from the pack and the coins bought at the start; neither restore adds one.
  EXPECT_EQ(r.events->purchases.size(), 2u) << "restores send no purchase event";
}

TEST(InAppPurchaseTest, APurchaseAnsweredAfterTheShopWentIsStillGranted) {
  Rig r;
  // Leaves the purchase waiting for an answer instead of approving it, which gives the test time
  // to remove the shop.
  r.store->answer = engine::StoreAnswer::kAsk;
  r.shop->buyMoney(40000);
  r.Frames(1);
  ASSERT_TRUE(r.store->isAsking());
  r.rt.activeScene().Destroy(r.shop->object());
  // With the wallet gone too, the coins can only be granted by writing them to the store directly.
  r.rt.activeScene().Destroy(r.wallet->object());
  r.Frames(1);
  // No frame runs after the press, so the coins must be saved while the answer is being handled.
  r.store->buyButton()->Press();
  EXPECT_EQ(r.Coins(), 40000);
}

}  // namespace
}  // namespace game
