#pragma once
// The analytics and attribution services the game reports to. A phone build wraps the vendors'
// SDKs; desktops use the local services, which append every event as one JSON line to a file in the
// data folder. Every call is made on the main thread, except what the dependency check's
// continuation does: it may run on a worker thread, so the calls it needs (collection, time-out,
// ready) are safe from any thread.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

enum class DependencyStatus { kAvailable, kUnavailableDisabled, kUnavailableMissing, kUnavailableOther };

// The status's name as logs show it ("UnavailableMissing").
const char* ToText(DependencyStatus status);

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, long long> value;
};

class AnalyticsService {
 public:
  // The service's own level events and their parameters.
  static constexpr const char* kEventLevelStart = "level_start";
  static constexpr const char* kEventLevelEnd = "level_end";
  static constexpr const char* kParameterLevel = "level";
  static constexpr const char* kParameterSuccess = "success";

  virtual ~AnalyticsService() = default;

  // Checks (and repairs) what the service needs; `done` may run on another thread and may touch only
  // this service's thread-safe calls below.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  // Thread-safe.
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  // Inactivity after which a return counts as a new visit (s). Thread-safe.
  virtual void SetSessionTimeout(double seconds) = 0;
  // The service is set up (after a successful check). Thread-safe.
  virtual void MarkReady() = 0;
  virtual bool IsReady() const = 0;

  virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) = 0;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  virtual void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) = 0;
};

}  // namespace engine
