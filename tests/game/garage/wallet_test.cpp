/*
 * Covers the coin and diamond wallets, from the functions that format a balance to the labels that
 * count toward it. A change is written to the key-value store first, and tweens then move the
 * shown number over about a second, so the tests compare the store at once and the labels after
 * Run(). UpdateDisplay skips the count and shows the stored balance in its resting form. The last
 * tests cover the development keys and which coin wallet is the instance.
 */
#include "game/garage/wallet.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "game/garage/t_diamond.h"
#include "game/garage/t_money.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;

TEST(WalletTextTest, CoinLabels) {
  // At rest a balance up to 50, negatives included, is shown plain, and anything above it in
  // thousands. While counting, everything is in thousands. Tenths are cut off, so 7250 gives 7.2K
  // and 51 gives 0.0K.
  struct Case {
    int balance;
    const char* rest;
    const char* counting;
  };
  for (const Case& c :
       {Case{0, "0", "0.0K"}, Case{40, "40", "0.0K"}, Case{50, "50", "0.0K"}, Case{51, "0.0K", "0.0K"},
        Case{999, "0.9K", "0.9K"}, Case{1000, "1.0K", "1.0K"}, Case{7250, "7.2K", "7.2K"}, Case{4500, "4.5K", "4.5K"},
        Case{1234567, "1234.5K", "1234.5K"}, Case{-2500, "-2500", "-2.5K"}}) {
    EXPECT_EQ(CoinText(c.balance), c.rest) << c.balance;
    EXPECT_EQ(CoinCountText(static_cast<float>(c.balance)), c.counting) << c.balance;
  }
  EXPECT_EQ(CoinCountText(6999.9f), "6.9K") << "the counter is truncated, not rounded";
}

TEST(WalletTextTest, DiamondLabels) {
  // The two forms differ only at zero, which is empty while counting; from 1000 on, both group the
  // digits with commas.
  struct Case {
    int balance;
    const char* rest;
    const char* counting;
  };
  for (const Case& c :
       {Case{0, "0", ""}, Case{10, "10", "10"}, Case{50, "50", "50"}, Case{51, "51", "51"}, Case{999, "999", "999"},
        Case{1000, "1,000", "1,000"}, Case{30000, "30,000", "30,000"}, Case{1234567, "1,234,567", "1,234,567"}}) {
    EXPECT_EQ(DiamondText(c.balance), c.rest) << c.balance;
    EXPECT_EQ(DiamondCountText(static_cast<float>(c.balance)), c.counting) << c.balance;
  }
  EXPECT_EQ(DiamondCountText(9.6f), "10") << "the counter is rounded";
  // 0.4 rounds to 0, and a counter at zero shows nothing.
  EXPECT_EQ(DiamondCountText(0.4f), "");
}

// Both wallets sit on one object and share the store, under the keys Coins and Diamonds.
struct Rig {
  Rig() {
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    engine::SceneObject& o = rt.activeScene().CreateObject("Wallet");
    label = &rt.activeScene().CreateObject("Label", &o.transform()).AddComponent<engine::Text>();
    other = &rt.activeScene().CreateObject("Label2", &o.transform()).AddComponent<engine::Text>();
    coins = &o.AddComponent<T_Money>();
    coins->totalMoneyTexts = {label, other};
    // The labels are assigned after the component was added, so the resting text has to be asked
    // for.
    coins->UpdateDisplay();
    diamondLabel = &rt.activeScene().CreateObject("Diamonds", &o.transform()).AddComponent<engine::Text>();
    diamonds = &o.AddComponent<T_Diamond>();
    diamonds->totalDiamondTexts = diamondLabel;
    diamonds->UpdateDisplay();
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) rt.Frame(kDt);
  }
  // Reads the store directly, so a wallet that changed only its own number would be caught.
  int Stored() { return rt.store().GetInt("Coins"); }

  engine::Runtime rt;
  engine::Text* label = nullptr;
  engine::Text* other = nullptr;
  engine::Text* diamondLabel = nullptr;
  T_Money* coins = nullptr;
  T_Diamond* diamonds = nullptr;
};

TEST(WalletTest, TheBalanceIsStoredAtOnceAndTheLabelsCountToIt) {
  Rig r;
  r.rt.store().SetInt("Coins", 7000);
  r.coins->UpdateDisplay();
  EXPECT_EQ(r.label->text, "7.0K");
  // SetMoney adds its argument to the balance: 7000 - 2500 = 4500.
  r.coins->SetMoney(-2500);
  EXPECT_EQ(r.Stored(), 4500) << "stored before the count starts: a scene change or a kill loses nothing";
  EXPECT_EQ(r.coins->GetMoney(), 4500);
  r.Run(0.5f);
  EXPECT_TRUE(r.coins->isCounting());
  // SetMoney counts in the gain colour even for a negative amount; the spend colour shows up with
  // ChangeMoney in the next test.
  EXPECT_EQ(r.label->color, Wallet::kGainColor);
  EXPECT_GT(r.coins->shownCounter(), 4500);
  EXPECT_LT(r.coins->shownCounter(), 7000);
  EXPECT_EQ(r.other->text, r.label->text) << "every label shows the balance";
  // 0.5 s and 0.6 s together outlast the count, so the labels are back at rest.
  r.Run(0.6f);
  EXPECT_FALSE(r.coins->isCounting());
  EXPECT_EQ(r.label->text, "4.5K");
  EXPECT_EQ(r.label->color, Wallet::kRestColor);
}

TEST(WalletTest, OverlappingChangesAllCountAndTheLabelsEndOnTheSum) {
  Rig r;
  r.coins->SetMoney(7000);
  r.Run(0.3f);
  // Changes start at 0, 0.3 and 0.6 s, each while the one before is still counting. The sum is
  // 7000 - 2500 + 100 = 4600.
  r.coins->ChangeMoney(-2500);
  r.Run(0.3f);
  EXPECT_EQ(r.label->color, Wallet::kSpendColor);
  r.coins->SetMoney(100);
  EXPECT_EQ(r.Stored(), 4600);
  // The time is measured from the last change, so its count ends as well.
  r.Run(1.1f);
  EXPECT_EQ(r.label->text, "4.6K");
  EXPECT_FLOAT_EQ(r.coins->shownCounter(), 4600);
}

TEST(WalletTest, SmallBalancesShowPlainAtRestAndInThousandsAfterACount) {
  Rig r;
  r.rt.store().SetInt("Coins", 40);
  r.coins->UpdateDisplay();
  EXPECT_EQ(r.label->text, "40");
  r.coins->SetMoney(20);
  r.Run(1.1f);
  EXPECT_EQ(r.label->text, "0.0K") << "60, shown in thousands";
  r.coins->ChangeMoney(-15);
  r.Run(1.1f);
  EXPECT_EQ(r.label->text, "0.0K") << "45: a count ends in thousands too";
  // Only UpdateDisplay returns to the resting form, in which 45 is shown plain.
  r.coins->UpdateDisplay();
  EXPECT_EQ(r.label->text, "45");
}

TEST(WalletTest, CoinsPaidIntoTheStoreElsewhereAreKept) {
  Rig r;
  r.rt.store().SetInt("Coins", 1000);
  r.coins->UpdateDisplay();
  r.rt.store().SetInt("Coins", 6000);  // a level reward while the wallet lives
  // The change starts from the stored 6000, not from the 1000 last shown, which would leave 500.
  r.coins->ChangeMoney(-500);
  EXPECT_EQ(r.Stored(), 5500);
}

TEST(WalletTest, DiamondsCountGroupedAndSwellWhileCounting) {
  Rig r;
  EXPECT_EQ(r.diamondLabel->text, "0");
  r.diamonds->SetMoney(10);
  // One frame is enough for the larger font to be in place.
  r.rt.Frame(kDt);
  EXPECT_EQ(r.diamondLabel->fontSize, T_Diamond::kCountFontSize);
  r.Run(1.1f);
  EXPECT_EQ(r.diamondLabel->text, "10");
  EXPECT_EQ(r.diamondLabel->fontSize, T_Diamond::kRestFontSize);
  EXPECT_EQ(r.rt.store().GetInt("Diamonds"), 10);
  EXPECT_EQ(r.rt.store().GetInt("Coins"), 0) << "the two wallets keep apart";
}

TEST(WalletTest, TheDevelopmentKeysAreNotInThisBuild) {
  EXPECT_FALSE(kDevelopmentKeys) << "H (wipe the store) and R (30000 diamonds) belong to development builds only";
  Rig r;
  EXPECT_FALSE(r.diamonds->developmentKeys);
}

TEST(WalletTest, DevelopmentKeysWipeTheStoreAndAddDiamondsWhereSwitchedOn) {
  for (bool on : {false, true}) {
    Rig r;
    auto& input = r.rt.AddSystem(std::make_unique<engine::Input>());
    auto& script = input.AddSource(std::make_unique<engine::ScriptedInputSource>());
    ASSERT_TRUE(script.Load(R"({"events": [
      {"frame": 2, "type": "key", "key": "r", "down": true}, {"frame": 3, "type": "key", "key": "r", "down": false},
      {"frame": 5, "type": "key", "key": "h", "down": true}, {"frame": 6, "type": "key", "key": "h", "down": false}]})"));
    // The switch belongs to the component, so a test can turn the keys on even where the build's
    // default is off.
    r.diamonds->developmentKeys = on;
    r.rt.store().SetInt("Coins", 500);
    // Four frames take in the R press at frame 2 but stop short of the H press at frame 5; the
    // three frames run below reach it.
    r.Run(4 * kDt);
    EXPECT_EQ(r.rt.store().GetInt("Diamonds"), on ? 30000 : 0);
    EXPECT_EQ(r.diamondLabel->text, "0") << "R leaves the label alone";
    r.Run(3 * kDt);
    EXPECT_EQ(r.rt.store().GetInt("Coins"), on ? 0 : 500) << "H deletes everything";
  }
}

TEST(WalletTest, TheFirstCoinWalletIsTheInstanceUntilItGoes) {
  Rig r;
  EXPECT_EQ(T_Money::instance(r.rt), r.coins);
  T_Money& second = r.rt.activeScene().CreateObject("Second").AddComponent<T_Money>();
  EXPECT_EQ(T_Money::instance(r.rt), r.coins);
  r.rt.activeScene().Destroy(r.coins->object());
  // The frame lets the destruction finish before the instance is asked for again.
  r.rt.Frame(kDt);
  // The second wallet is still there but does not move up; only a wallet created after the first
  // has gone takes its place.
  EXPECT_EQ(T_Money::instance(r.rt), nullptr);
  T_Money& third = r.rt.activeScene().CreateObject("Third").AddComponent<T_Money>();
  EXPECT_EQ(T_Money::instance(r.rt), &third);
  (void)second;
}

}  // namespace
}  // namespace game
