#pragma once
// The remote-configuration service with anonymous sign-in, and the device's network reachability:
// initialise, sign in, check for an internet connection, fetch the configuration (with user and app
// attributes) for an environment, and read values from the last fetch. A mobile build wraps the
// vendor's SDK; desktops use LocalRemoteConfigService. Completions arrive on the main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/run/event.h"
#include "engine/services/service_system.h"

namespace engine {

class Runtime;

struct RemoteConfigResult {
  bool ok = false;
  std::string error;  // why not
};

class RemoteConfigService {
 public:
  static constexpr const char* kName = "RemoteConfigService";
  using Done = std::function<void(const RemoteConfigResult&)>;
  using Attributes = std::map<std::string, std::string>;

  virtual ~RemoteConfigService() = default;

  // Whether the device has a network at all (the platform's reachability query).
  virtual bool IsNetworkReachable() const = 0;
  // The service's own check that it can reach its servers.
  virtual bool CheckInternetConnection() const = 0;

  virtual void Initialise(Done done) = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void SignInAnonymously(Done done) = 0;
  virtual void SetEnvironmentId(std::string_view id) = 0;
  // onFetchCompleted follows once per call.
  virtual void Fetch(const Attributes& user, const Attributes& app) = 0;
  Event<const RemoteConfigResult&> onFetchCompleted;

  // Values of the last successful fetch; `def` when none has completed or the key is missing or not
  // a number.
  virtual float GetFloat(std::string_view key, float def) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;

  virtual void Update(Runtime&) {}
};

using RemoteConfigSystem = ServiceSystem<RemoteConfigService>;

}  // namespace engine
