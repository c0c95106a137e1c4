/*
 * Settings overwrite plain fields, events are appended in call order, and the dependency check is
 * parked until a test invokes it. InstallRecorders gives ownership to the runtime's analytics
 * system and leaves the test raw pointers for reading the record. Nothing here locks, so a test
 * that calls in from another thread must join it before reading.
 */
#pragma once
// Analytics and attribution services that keep every event in memory, for tests of what the game sends.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/run/runtime.h"
#include "engine/services/analytics_service.h"
#include "engine/services/analytics_system.h"

namespace game::testing {

struct SentEvent {
  std::string name;
  // Attribution values are strings, while analytics also sends whole numbers; the variant lets
  // both recorders share this type.
  std::map<std::string, std::variant<std::string, long long>> parameters;
};

struct RecordingAnalytics : engine::AnalyticsService {
  std::vector<SentEvent> events;
  std::function<void(engine::DependencyStatus)> pendingCheck;
  bool collection = false, ready = false;
  double timeout = 0;

  void CheckAndFixDependenciesAsync(std::function<void(engine::DependencyStatus)> done) override {
    // Held, not called, so the test picks the status, the moment and the thread. A second check
    // would replace the first continuation.
    pendingCheck = std::move(done);
  }
  void SetAnalyticsCollectionEnabled(bool enabled) override { collection = enabled; }
  void SetSessionTimeout(double seconds) override { timeout = seconds; }
  void MarkReady() override { ready = true; }
  bool IsReady() const override { return ready; }
  void LogEvent(std::string_view name, std::span<const engine::AnalyticsParameter> parameters) override {
    // The name is copied because a string_view may point to text that is gone after the call.
    SentEvent e{std::string(name), {}};
    for (const auto& p : parameters) e.parameters[p.name] = p.value;
    events.push_back(std::move(e));
  }
};

struct RecordingAttribution : engine::AttributionService {
  std::vector<SentEvent> events;
  void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) override {
    SentEvent e{std::string(name), {}};
    for (const auto& [k, v] : values) e.parameters[k] = v;
    events.push_back(std::move(e));
  }
};

// Installs both on the runtime; returns pointers that live as long as it.
inline std::pair<RecordingAnalytics*, RecordingAttribution*> InstallRecorders(engine::Runtime& rt) {
  auto analytics = std::make_unique<RecordingAnalytics>();
  auto attribution = std::make_unique<RecordingAttribution>();
  // Read before the moves below empty both unique_ptrs.
  auto pointers = std::make_pair(analytics.get(), attribution.get());
  rt.AddSystem(std::make_unique<engine::AnalyticsSystem>(std::move(analytics), std::move(attribution)));
  return pointers;
}

}  // namespace game::testing
