#pragma once
// Holds the runtime's analytics and attribution services, so game code reaches them through the
// runtime (AnalyticsSystem::Of) and tests can put doubles in their place.
#include <memory>

#include "engine/run/system.h"
#include "engine/services/analytics_service.h"

namespace engine {

class Runtime;

class AnalyticsSystem final : public System {
 public:
  AnalyticsSystem(std::unique_ptr<AnalyticsService> analytics, std::unique_ptr<AttributionService> attribution);

  AnalyticsService* analytics() const { return analytics_.get(); }
  AttributionService* attribution() const { return attribution_.get(); }

  // None when the runtime has no such system.
  static AnalyticsSystem* Of(const Runtime& runtime);

 private:
  std::unique_ptr<AnalyticsService> analytics_;
  std::unique_ptr<AttributionService> attribution_;
};

}  // namespace engine
