#pragma once
// Remote configuration from files: a fetch reads the data folder's remote_config.json when there is
// one (a tester's overrides), else the shipped content/settings/remote_config.json. The file is a
// JSON object of environment ids to objects of values, or one flat object of values for every
// environment. Anonymous sign-in always succeeds. `offline` plays a device without a network: the
// reachability query and the internet check say no, and initialisation, sign-in and fetches fail.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/services/remote_config_service.h"

namespace engine {

inline constexpr const char* kRemoteConfigFileName = "remote_config.json";

class LocalRemoteConfigService final : public RemoteConfigService {
 public:
  bool offline = false;

  // Tried in order at each fetch; the first that reads wins.
  explicit LocalRemoteConfigService(std::vector<std::filesystem::path> files);

  bool IsNetworkReachable() const override { return !offline; }
  bool CheckInternetConnection() const override { return !offline; }
  void Initialise(Done done) override;
  bool IsSignedIn() const override { return signedIn_; }
  void SignInAnonymously(Done done) override;
  void SetEnvironmentId(std::string_view id) override { environment_ = std::string(id); }
  void Fetch(const Attributes& user, const Attributes& app) override;
  float GetFloat(std::string_view key, float def) const override;
  bool HasKey(std::string_view key) const override;
  void Update(Runtime& runtime) override;

 private:
  RemoteConfigResult Load();
  void Post(std::function<void()> call) { posted_.push_back(std::move(call)); }

  std::vector<std::filesystem::path> files_;
  bool initialised_ = false;
  bool signedIn_ = false;
  std::string environment_;
  std::map<std::string, double, std::less<>> values_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace engine
