/*
 * Checks the purchase event that AttributionEvents sends: its name, its parameters and the text
 * form of the revenue. Purchases go to the attribution recorder only, and the analytics recorder
 * must stay empty.
 */
#include "game/services/attribution_events.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "tests/game/services/recording_analytics.h"

namespace game {
namespace {

TEST(AttributionEvents, APurchaseSendsItsRevenueAsANumberInItsOwnCurrency) {
  engine::LogCapture log;
  engine::Runtime rt;
  auto [analytics, attribution] = testing::InstallRecorders(rt);
  auto& events = rt.activeScene().CreateObject("Attribution").AddComponent<AttributionEvents>();
  events.IapEvent(4.99, "EUR", "money10k");
  // A whole amount in another currency: the revenue becomes "120" without a decimal point, and the
  // currency is the one passed in, not the one used before.
  events.IapEvent(120, "JPY", "noads");
  ASSERT_EQ(attribution->events.size(), 2u);
  using P = std::map<std::string, std::variant<std::string, long long>>;
  EXPECT_EQ(attribution->events[0].name, "af_purchase");
  EXPECT_EQ(attribution->events[0].parameters,
            (P{{"af_currency", "EUR"}, {"af_revenue", "4.99"}, {"af_quantity", "1"}, {"af_content_id", "money10k"}}));
  EXPECT_EQ(attribution->events[1].parameters.at("af_currency"), P::mapped_type("JPY"));
  EXPECT_EQ(attribution->events[1].parameters.at("af_revenue"), P::mapped_type("120"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "money10k Buying"));
  EXPECT_TRUE(analytics->events.empty());
}

TEST(AttributionEvents, RevenueTextIsPlainDecimal) {
  struct Case {
    double revenue;
    const char* text;
  };
  // Amounts are rounded to two decimals and trailing zeros are dropped: 1234.567 becomes 1234.57,
  // 0.5 stays 0.5, and 19.999 rounds to 20.00 and is written as 20.
  for (const Case c : {Case{4.99, "4.99"}, Case{10, "10"}, Case{0.5, "0.5"}, Case{0, "0"}, Case{1234.567, "1234.57"},
                       Case{19.999, "20"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RevenueText(c.revenue), c.text);
  }
}

}  // namespace
}  // namespace game
