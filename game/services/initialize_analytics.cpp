/*
 * Starts the analytics dependency check and reports a failed result from the frame loop. The two
 * sides share only an atomic status, which OnFrame polls until it leaves kPending.
 */
#include "game/services/initialize_analytics.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/analytics_system.h"

namespace game {

void InitializeAnalytics::OnStart() {
  engine::AnalyticsSystem* system = engine::AnalyticsSystem::Of(runtime());
  engine::AnalyticsService* service = system ? system->analytics() : nullptr;
  if (!service) {
    engine::Log::Error("[{0}] InitializeAnalytics without an analytics service", name());
    SetEnabled(false);
    return;
  }
  status_ = std::make_shared<std::atomic<int>>(kPending);
  // Captures the shared status and the service but not this, so the callback stays valid if the
  // component is destroyed first.
  service->CheckAndFixDependenciesAsync([service, status = status_](engine::DependencyStatus result) {
    if (result == engine::DependencyStatus::kAvailable) {
      service->SetAnalyticsCollectionEnabled(true);
      service->SetSessionTimeout(kSessionTimeout);
      service->MarkReady();
    }
    // Stored last, so once OnFrame sees a result the service has already been set up.
    status->store(static_cast<int>(result));
  });
}

void InitializeAnalytics::OnFrame() {
  // status_ stays null when OnStart found no service.
  if (reported_ || !status_) return;
  const int status = status_->load();
  if (status == kPending) return;
  reported_ = true;
  const auto result = static_cast<engine::DependencyStatus>(status);
  if (result != engine::DependencyStatus::kAvailable)
    engine::Log::Error("Could not resolve all analytics dependencies: {0}", engine::ToText(result));
}

}  // namespace game
