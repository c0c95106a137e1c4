/*
 * Tests the garage's car and character choosers, which share one template rig because they behave
 * alike and differ mainly in member names. The rig builds models, buttons, locks, a price area and
 * a wallet, then runs one frame to start the chooser, which reads ownership, selection and coins
 * from the store. Tests that need an earlier save pass start as false, fill the store and call
 * Start themselves. Choosing shows an item and, if it is owned, stores it as the selection; buying
 * goes through the same choice by clicking the item's button.
 */
#include "game/garage/chooser.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/local_rating_service.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/garage/car_select_button_properties.h"
#include "game/garage/character_chooser.h"
#include "game/garage/t_money.h"
#include "game/garage/vehicle_chooser.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;

// A garage of `prices.size()` cars or characters: models, choice buttons bound to show their item,
// markers, locks and a price area, and a coin wallet.
template <typename C>
struct Rig {
  explicit Rig(std::vector<int> prices, bool start = true) {
    // Added before the components, so it is in place when the first frame starts them.
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    engine::Scene& s = rt.activeScene();
    wallet = &s.CreateObject("Wallet").AddComponent<T_Money>();
    engine::SceneObject& root = s.CreateObject("Chooser");
    chooser = &root.AddComponent<C>();
    priceArea = &s.CreateObject("PriceArea");
    priceText = &s.CreateObject("Price", &priceArea->transform()).AddComponent<engine::Text>();
    chooser->shopComponents.priceArea = priceArea;
    chooser->shopComponents.priceText = priceText;
    chooser->shopComponents.Values = prices;
    // Counts the requests, so a test can tell a refused purchase from one that went through.
    chooser->openCoinShop = [this] { ++coinShopOpened; };
    for (size_t i = 0; i < prices.size(); ++i) {
      models.push_back(&s.CreateObject("Model" + std::to_string(i)));
      engine::SceneObject& b = s.CreateObject("Button" + std::to_string(i));
      b.AddComponent<engine::RectTransform>();
      auto& button = b.AddComponent<engine::Button>();
      auto& markers = b.AddComponent<CarSelectButtonProperties>();
      markers.ownPanel = &s.CreateObject("Own", &b.transform());
      markers.selectedPanel = &s.CreateObject("Selected", &b.transform());
      const int index = static_cast<int>(i);
      // The subscription matters to buying: a purchase clicks this button to select the new item.
      // The index is captured by value because the loop variable changes.
      button.onClick.Subscribe([this, index] { Choose(index); });
      chooser->choseButtons.push_back(&button);
      locks.push_back(&s.CreateObject("Lock" + std::to_string(i)));
      chooser->shopComponents.LockPanels.push_back(locks.back());
    }
    // The branch is resolved at compile time, since each chooser has members that the other lacks
    // and a plain if would not compile for both.
    if constexpr (std::is_same_v<C, VehicleChooser>) {
      for (auto* m : models) chooser->vehicles.push_back(m);
      customise = &s.CreateObject("Customise");
      chooser->carCustomizeButtons.push_back(customise);
    } else {
      for (auto* m : models) chooser->Characters.push_back(m);
    }
    if (start) Start();
  }
  void Start() { rt.Frame(kDt); }
  void Choose(int i) {
    if constexpr (std::is_same_v<C, VehicleChooser>)
      chooser->chooseActiveCar(i);
    else
      chooser->chooseActiveCharacter(i);
  }
  void Buy() {
    if constexpr (std::is_same_v<C, VehicleChooser>)
      chooser->BuyCar();
    else
      chooser->BuyCharacter();
  }
  // Joins the states of the items into one line such as "selected affordable locked", so a whole
  // garage is compared at once.
  std::string States() {
    std::string out;
    for (int i = 0; i < chooser->Count(); ++i) out += std::string(i ? " " : "") + ToText(chooser->State(i));
    return out;
  }
  bool Marked(int i, bool selected) {
    // The template keyword is required because the chooser's type depends on C; without it the
    // compiler would read the angle bracket as a comparison.
    auto* m =
        chooser->choseButtons[static_cast<size_t>(i)]->object().template GetComponent<CarSelectButtonProperties>();
    return (selected ? m->selectedPanel : m->ownPanel)->activeSelf();
  }
  int Coins() { return rt.store().GetInt("Coins"); }

  // The runtime owns the scene objects; the pointers below are non-owning and live as long as it
  // does.
  engine::Runtime rt;
  T_Money* wallet = nullptr;
  C* chooser = nullptr;
  engine::SceneObject* priceArea = nullptr;
  engine::Text* priceText = nullptr;
  engine::SceneObject* customise = nullptr;
  std::vector<engine::SceneObject*> models, locks;
  int coinShopOpened = 0;
};

using CarRig = Rig<VehicleChooser>;
using CharacterRig = Rig<CharacterChooser>;

// An empty store means a first run: car 0 becomes owned, the first-run mark is set and 7000 coins
// are paid. The second garage starts with that mark and must stay at 0 coins.
TEST(VehicleChooserTest, FirstRunOwnsAndSelectsCarZeroAndPaysTheGiftOnce) {
  CarRig r({0, 2500, 9000});
  EXPECT_TRUE(IsOwned(r.rt.store(), CarIdKey(0)));
  EXPECT_EQ(Read(r.rt.store(), keys::kFirstRun), kOwned);
  EXPECT_EQ(r.Coins(), 7000) << "stored at once; only the label counts";
  // The label is still counting after the first frame although the store already holds the full
  // sum, so leaving early loses no coins.
  EXPECT_TRUE(r.wallet->isCounting());
  EXPECT_EQ(r.chooser->ID, 0);
  EXPECT_TRUE(r.models[0]->activeSelf());
  EXPECT_FALSE(r.models[1]->activeSelf());
  EXPECT_FALSE(r.priceArea->activeSelf());
  EXPECT_TRUE(r.customise->activeSelf());

  // Not started yet, because the chooser would otherwise treat the empty store as a first run.
  CarRig again({0, 2500, 9000}, false);
  again.rt.store().SetInt("FirstRun", kOwned);
  again.rt.store().SetInt("CarID0", kOwned);
  again.Start();
  EXPECT_EQ(again.Coins(), 0) << "no gift on later runs";
}

TEST(VehicleChooserTest, StatesOfTheChoiceButtons) {
  struct Case {
    int coins;
    std::vector<int> owned;
    int selected;
    const char* states;
  };
  // Having exactly the price is enough: 2500 coins make car 1 affordable while car 2 at 9000 stays
  // locked. Owned cars show as owned or selected whatever the balance.
  for (const Case& c :
       {Case{0, {0}, 0, "selected locked locked"}, Case{2500, {0}, 0, "selected affordable locked"},
        Case{9000, {0, 2}, 2, "owned affordable selected"}, Case{100000, {0, 1, 2}, 1, "owned selected owned"}}) {
    CarRig r({0, 2500, 9000}, false);
    // Suppresses the gift, which would add 7000 coins and shift the states.
    r.rt.store().SetInt("FirstRun", kOwned);
    for (int i : c.owned) SetOwned(r.rt.store(), CarIdKey(i));
    r.rt.store().SetInt("CarID", c.selected);
    r.rt.store().SetInt("Coins", c.coins);
    r.Start();
    EXPECT_EQ(r.States(), c.states) << c.coins << " coins";
    for (int i = 0; i < 3; ++i) {
      const bool owned = std::find(c.owned.begin(), c.owned.end(), i) != c.owned.end();
      // The lock follows ownership alone, so a car that is affordable but not bought still carries
      // it.
      EXPECT_EQ(r.locks[static_cast<size_t>(i)]->activeSelf(), !owned) << i;
      EXPECT_EQ(r.Marked(i, true), owned && i == c.selected) << i;
      EXPECT_EQ(r.Marked(i, false), owned && i != c.selected) << i;
    }
  }
}

TEST(VehicleChooserTest, BrowsingKeepsTheSelectionOnTheLastOwnedCarAndBackShowsItAgain) {
  // Car 2 is free yet not owned, which separates a price of 0 from ownership.
  CarRig r({0, 2500, 0});
  r.Choose(1);
  EXPECT_TRUE(r.priceArea->activeSelf());
  EXPECT_FALSE(r.customise->activeSelf());
  EXPECT_EQ(r.priceText->text, "2500");
  // Looking at a car that is not owned must leave the stored selection alone, or the player could
  // drive it without paying.
  EXPECT_EQ(Read(r.rt.store(), keys::kCarId), 0);
  r.Choose(2);
  EXPECT_EQ(r.priceText->text, "2500") << "a price of 0 leaves the text as it was";
  r.chooser->BackButton();
  EXPECT_EQ(r.chooser->ID, 0);
  EXPECT_TRUE(r.models[0]->activeSelf());
  EXPECT_FALSE(r.models[2]->activeSelf());
}

TEST(VehicleChooserTest, BuyingWithExactlyThePriceLeavesNothingAndSelectsTheCar) {
  // The price of car 1 equals the first-run gift, so the purchase hits the boundary and leaves
  // 7000 - 7000 = 0.
  CarRig r({0, 7000, 9000});
  r.Choose(1);
  r.Buy();
  EXPECT_TRUE(IsOwned(r.rt.store(), CarIdKey(1)));
  EXPECT_EQ(r.Coins(), 0);
  EXPECT_EQ(Read(r.rt.store(), keys::kCarId), 1) << "the choice button's click selected it";
  EXPECT_FALSE(r.priceArea->activeSelf());
  EXPECT_TRUE(r.customise->activeSelf());
  EXPECT_EQ(r.coinShopOpened, 0);
}

TEST(VehicleChooserTest, TooFewCoinsOpensTheCoinShopAndChangesNothing) {
  CarRig r({0, 2500, 9000});
  engine::LogCapture log;
  r.Choose(2);
  // Car 2 costs 9000 against 7000 coins, so the shop opens and ownership, coins and selection stay
  // as they were.
  r.Buy();
  EXPECT_EQ(r.coinShopOpened, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "not Enough Money"));
  EXPECT_FALSE(IsOwned(r.rt.store(), CarIdKey(2)));
  EXPECT_EQ(r.Coins(), 7000);
  EXPECT_EQ(Read(r.rt.store(), keys::kCarId), 0);
}

TEST(VehicleChooserTest, AnOwnedCarIsNeverPaidForTwice) {
  CarRig r({0, 2500, 9000});
  r.Choose(1);
  r.Buy();
  // 7000 - 2500 = 4500, which would still cover a second payment. An unchanged balance below
  // therefore shows that ownership stopped it, not a lack of coins.
  ASSERT_EQ(r.Coins(), 4500);
  r.Choose(1);
  r.Buy();  // a stale buy button, a double tap
  EXPECT_EQ(r.Coins(), 4500);
  EXPECT_EQ(Read(r.rt.store(), keys::kCarId), 1);
}

TEST(VehicleChooserTest, AStoredSelectionOutsideTheListOrNotOwnedShowsCarZero) {
  // One index past the end, one below zero, and one inside the list whose car is not owned.
  for (int stored : {7, -1, 2}) {
    CarRig r({0, 2500, 9000}, false);
    r.rt.store().SetInt("FirstRun", kOwned);
    r.rt.store().SetInt("CarID0", kOwned);
    r.rt.store().SetInt("CarID", stored);
    // Capturing begins before Start, so the single warning expected is the one about the stored
    // selection.
    engine::LogCapture log;
    r.Start();
    EXPECT_EQ(r.chooser->ID, 0) << stored;
    EXPECT_TRUE(r.models[0]->activeSelf()) << stored;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << stored;
  }
}

TEST(VehicleChooserTest, TheShownCarsButtonGrowsOverAThirdOfASecond) {
  CarRig r({0, 2500, 9000});
  r.Choose(2);
  // Twenty frames of 1/60 s make the third of a second that the growth takes.
  for (int i = 0; i < 20; ++i) r.rt.Frame(kDt);
  auto scale = [&](int i) {
    return r.chooser->choseButtons[static_cast<size_t>(i)]
        ->object()
        .GetComponent<engine::RectTransform>()
        ->localScale.x;
  };
  EXPECT_FLOAT_EQ(scale(2), VehicleChooser::kShownButtonScale);
  // The button of car 0, which was shown before, must be back at its normal size.
  EXPECT_FLOAT_EQ(scale(0), 1.0f);
}

TEST(CharacterChooserTest, ThreeCharactersAreEveryonesAndSelectingCountsARatingEvent) {
  CharacterRig r({0, 0, 0, 3000, 5000});
  // Added after the chooser has started but before the selection, which is the moment that reports
  // the event.
  r.rt.AddSystem(std::make_unique<engine::RatingSystem>(std::make_unique<engine::LocalRatingService>(r.rt)));
  // The first three need no purchase, and with 0 coins the two priced ones are locked.
  EXPECT_EQ(r.States(), "selected owned owned locked locked");
  EXPECT_EQ(r.Coins(), 0) << "no gift for characters";
  r.Choose(2);
  r.chooser->SelectCharacter();
  // Selecting writes the same index under two keys, and both must agree.
  EXPECT_EQ(Read(r.rt.store(), keys::kChrId), 2);
  EXPECT_EQ(Read(r.rt.store(), keys::kCharacter), 2);
  // Choosing and then confirming the character counts as one event, not two.
  EXPECT_EQ(r.rt.store().GetInt(engine::LocalRatingService::kEventsKey), 1);
  r.chooser->UnSelectCharacter();
  EXPECT_FALSE(Has(r.rt.store(), keys::kChrId));
}

TEST(CharacterChooserTest, BuyingACharacterTakesItsPrice) {
  CharacterRig r({0, 0, 0, 3000, 5000}, false);
  // 4000 coins cover character 3 at 3000 but leave 1000, too few for character 4 at 5000, so one
  // setup covers both outcomes.
  r.rt.store().SetInt("Coins", 4000);
  r.Start();
  r.Choose(3);
  r.Buy();
  EXPECT_EQ(r.Coins(), 1000);
  EXPECT_EQ(Read(r.rt.store(), keys::kChrId), 3);
  r.Choose(4);
  r.Buy();
  EXPECT_EQ(r.coinShopOpened, 1);
  // The refused purchase leaves character 3 selected and character 4 locked.
  EXPECT_EQ(r.States(), "owned owned owned selected locked");
}

}  // namespace
}  // namespace game
