/*
 * Reports a purchase to the attribution service, with the price formatted by RevenueText, and logs
 * it. Without an analytics system or attribution service only the log line is written.
 */
#include "game/services/attribution_events.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/services/analytics_system.h"

namespace game {

std::string RevenueText(double revenue) {
  char text[48];
  // Two decimals are always printed, so the trimming below stops at the point and keeps whole
  // zeros: 10 goes "10.00", "10.", "10".
  std::snprintf(text, sizeof text, "%.2f", std::round(revenue * 100.0) / 100.0);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative amount such as -0.001 rounds to negative zero and trims to "-0".
  return s == "-0" ? "0" : s;
}

void AttributionEvents::AwakeSingleton() {
  engine::Log::Info("{0}", object().name());
}

void AttributionEvents::IapEvent(double revenue, std::string_view currencyCode, std::string_view contentName) {
  if (engine::AnalyticsSystem* system = engine::AnalyticsSystem::Of(runtime()))
    if (engine::AttributionService* service = system->attribution())
      service->SendEvent("af_purchase", {{"af_currency", std::string(currencyCode)},
                                         {"af_revenue", RevenueText(revenue)},
                                         {"af_quantity", "1"},
                                         {"af_content_id", std::string(contentName)}});
  engine::Log::Info("{0} Buying", contentName);
}

}  // namespace game
