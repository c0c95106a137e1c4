/*
 * Writes events as JSON lines and imitates the dependency check on a worker thread. The worker
 * uses only copies of the settings and the callback, not the service's members. Each event becomes
 * one JSON object whose dump goes to the service's own EventLogFile.
 */
#include "engine/services/local_analytics_service.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace engine {

const char* ToText(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::kAvailable:
      return "Available";
    case DependencyStatus::kUnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::kUnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::kUnavailableOther:
      return "UnavailableOther";
  }
  return "Unknown";
}

LocalAnalyticsService::LocalAnalyticsService(std::filesystem::path file) : file_(std::move(file)) {}

LocalAnalyticsService::~LocalAnalyticsService() {
  // Destroying a joinable std::thread terminates the program.
  if (check_.joinable()) check_.join();
}

void LocalAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // A finished thread stays joinable until joined, and assigning over it would terminate too. This
  // blocks until the earlier callback has returned.
  if (check_.joinable()) check_.join();  // one check at a time
  check_ = std::thread([delay = checkDelay, result = checkResult, done = std::move(done)] {
    std::this_thread::sleep_for(std::chrono::duration<float>(delay));
    if (done) done(result);
  });
}

void LocalAnalyticsService::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
  if (!collection_.load()) return;
  nlohmann::json line;
  line["event"] = std::string(name);
  // Starts as an object so that no parameters gives {} and not null.
  nlohmann::json values = nlohmann::json::object();
  // The variant's type carries over: the integer 3 becomes 3, the text 3 becomes "3". A repeated
  // name keeps its last value.
  for (const AnalyticsParameter& p : parameters) std::visit([&](const auto& v) { values[p.name] = v; }, p.value);
  line["parameters"] = std::move(values);
  line["time"] = EventLogFile::Now();
  file_.Append(line.dump());
}

void LocalAttributionService::SendEvent(std::string_view name, const std::map<std::string, std::string>& values) {
  nlohmann::json line;
  line["event"] = std::string(name);
  line["parameters"] = values;
  line["time"] = EventLogFile::Now();
  file_.Append(line.dump());
}

}  // namespace engine
