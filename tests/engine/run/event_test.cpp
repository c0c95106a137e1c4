/*
 * Raises events with no subscribers, with subscribers that edit the list from inside their own
 * call, and with one bound to a component. Subscribers run inside SafeInvoke, so calls are
 * compared right after it returns.
 */
#include "engine/run/event.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"

namespace engine {
namespace {

TEST(Event, RaisingAnEmptyEventDoesNothing) {
  Event<int> e;
  e.SafeInvoke(1);
  EXPECT_TRUE(e.Empty());
}

TEST(Event, SubscribersMayChangeTheListWhileItIsRaised) {
  Event<> e;
  std::vector<std::string> calls;
  // Declared ahead of the first subscriber, which captures it by reference; the real id is stored
  // before the first raise.
  SubscriptionId second = 0;
  e.Subscribe([&] {
    calls.push_back("first");
    e.Unsubscribe(second);                               // removes one not yet reached
    e.Subscribe([&] { calls.push_back("late"); });  // waits for the next raise
  });
  second = e.Subscribe([&] { calls.push_back("second"); });
  SubscriptionId self = 0;
  self = e.Subscribe([&] {
    calls.push_back("self");
    e.Unsubscribe(self);
  });
  e.SafeInvoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
  calls.clear();
  // The first subscriber adds another "late" here too, which again waits, so just one shows.
  e.SafeInvoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Event, OwnerBoundSubscriptionsDropWithTheirOwner) {
  Runtime rt;
  struct Listener : Component {};
  Listener& l = rt.activeScene().CreateObject("Hud").AddComponent<Listener>();
  Event<float> health;
  int calls = 0;
  health.Subscribe(&l, [&](float) { ++calls; });
  health.SafeInvoke(1);
  rt.activeScene().Destroy(l.object());
  health.SafeInvoke(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(health.Empty());
}

}  // namespace
}  // namespace engine
