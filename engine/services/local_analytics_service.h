#pragma once
// Analytics and attribution that work without any network: each event is one JSON line appended to
// a file and flushed at once,
//   {"event":"Button_Pressed","parameters":{"ButtonName":"Play"},"time":1767000000.123}
// (integer parameters as JSON numbers; attribution values are all strings). The dependency check
// succeeds on a worker thread after `checkDelay`; the destructor waits for it.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/services/analytics_service.h"
#include "engine/services/event_log_file.h"

namespace engine {

inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";
inline constexpr const char* kAttributionFileName = "attribution.jsonl";

class LocalAnalyticsService final : public AnalyticsService {
 public:
  DependencyStatus checkResult = DependencyStatus::kAvailable;  // what the check reports
  float checkDelay = 0.05f;                                     // s (real time) the check takes

  explicit LocalAnalyticsService(std::filesystem::path file);
  ~LocalAnalyticsService() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collection_.store(enabled); }
  void SetSessionTimeout(double seconds) override { sessionTimeout_.store(seconds); }
  void MarkReady() override { ready_.store(true); }
  bool IsReady() const override { return ready_.load(); }
  bool IsCollectionEnabled() const { return collection_.load(); }
  double SessionTimeout() const { return sessionTimeout_.load(); }

  // Written only while collection is enabled (the default, as on the platforms).
  void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;

  const std::filesystem::path& path() const { return file_.path(); }

 private:
  EventLogFile file_;
  std::atomic<bool> collection_{true};
  std::atomic<double> sessionTimeout_{1800};
  std::atomic<bool> ready_{false};
  std::thread check_;
};

class LocalAttributionService final : public AttributionService {
 public:
  explicit LocalAttributionService(std::filesystem::path file) : file_(std::move(file)) {}
  void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) override;
  const std::filesystem::path& path() const { return file_.path(); }

 private:
  EventLogFile file_;
};

}  // namespace engine
