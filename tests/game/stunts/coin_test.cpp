/*
 * Lets a car with two colliders meet coins in a physics world, then reads the stored balance and
 * the state of the coin's object. Steps last 0.02 s, so step counts stand for times.
 */
#include "game/stunts/coin.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "game/flow/player_data.h"
#include "tests/game/stunts/trigger_world.h"

namespace game {
namespace {

Coin& MakeCoin(testing::TriggerWorld& w, const engine::Vector3& at) {
  engine::SceneObject& o = w.Zone("Coin", at, 1);
  o.AddComponent<engine::MeshRenderer>();
  auto& coin = o.AddComponent<Coin>();
  engine::SceneObject& effect = w.rt.activeScene().CreateObject("Sparkle", &o.transform());
  // Starts hidden, so that finding it active later proves the pickup switched it on.
  effect.SetActive(false);
  coin.coinParticle = &effect;
  return coin;
}

TEST(Coin, ACarWithTwoCollidersPaysOnceAndTheCoinGoesTwoSecondsLater) {
  testing::TriggerWorld w;
  Write(w.rt.store(), keys::kCoins, 1000);
  Coin& coin = MakeCoin(w, {0, 0, 0});
  engine::SceneObject& effect = *coin.coinParticle;
  // The object is expected to vanish during the test; a Ref can still be asked about it
  // afterwards.
  const engine::Ref<engine::SceneObject> coinObject = &coin.object();
  w.Car("Player");
  w.Steps(20);
  ASSERT_TRUE(coin.Collected());
  // 1000 + 250 = 1250; a payment per collider would give 1500.
  EXPECT_EQ(Read(w.rt.store(), keys::kCoins), 1250) << "both colliders entered; one payment";
  EXPECT_FALSE(coin.GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(coin.GetComponent<engine::MeshRenderer>()->enabled());
  EXPECT_TRUE(effect.activeSelf());
  w.Steps(30);
  EXPECT_FLOAT_EQ(effect.transform().localScale().x, 10.0f);
  // At most 1 s after the pickup, since 50 steps have run; the next 60 bring the total to 2.2 s.
  EXPECT_TRUE(coinObject);
  w.Steps(60);
  EXPECT_FALSE(coinObject) << "gone 2 s after the pickup";
}

TEST(Coin, TwoCoinsInOneStepPayTwice) {
  testing::TriggerWorld w;
  // One coin for each collider of the car. The store starts without a balance, so 2 × 250 = 500.
  Coin& left = MakeCoin(w, {-0.6f, 0, 0});
  Coin& right = MakeCoin(w, {0.6f, 0, 0});
  w.Car("Player");
  w.Steps(20);
  EXPECT_TRUE(left.Collected());
  EXPECT_TRUE(right.Collected());
  EXPECT_EQ(Read(w.rt.store(), keys::kCoins), 500);
}

TEST(Coin, OtherBodiesPassThrough) {
  testing::TriggerWorld w;
  Coin& coin = MakeCoin(w, {0, 0, 0});
  w.Car("Untagged");
  w.Steps(20);
  EXPECT_FALSE(coin.Collected());
  EXPECT_FALSE(Has(w.rt.store(), keys::kCoins));
}

}  // namespace
}  // namespace game
