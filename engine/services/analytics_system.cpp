/*
 * Takes ownership of both services and hands out the system rather than a service, so callers test
 * the system pointer first and then the service they want.
 */
#include "engine/services/analytics_system.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {

AnalyticsSystem::AnalyticsSystem(std::unique_ptr<AnalyticsService> analytics,
                                 std::unique_ptr<AttributionService> attribution)
    : analytics_(std::move(analytics)), attribution_(std::move(attribution)) {
  // Checked separately, since one can be missing without the other.
  if (!analytics_) Log::Error("AnalyticsSystem: no analytics service given; analytics events are dropped");
  if (!attribution_) Log::Error("AnalyticsSystem: no attribution service given; attribution events are dropped");
}

AnalyticsSystem* AnalyticsSystem::Of(const Runtime& runtime) {
  return runtime.GetSystem<AnalyticsSystem>();
}

}  // namespace engine
