/*
 * Serves configuration numbers from local files behind an asynchronous interface. Initialise,
 * SignInAnonymously and Fetch settle their outcome and change state during the call, then queue
 * the notification, which Update delivers. GetFloat and HasKey read values_, which Load replaces
 * when a file is accepted.
 */
#include "engine/services/local_remote_config_service.h"

#include <nlohmann/json.hpp>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace engine {

namespace {
constexpr const char* kOfflineError = "no network connection";
}  // namespace

LocalRemoteConfigService::LocalRemoteConfigService(std::vector<std::filesystem::path> files)
    : files_(std::move(files)) {}

void LocalRemoteConfigService::Initialise(Done done) {
  const RemoteConfigResult result = offline ? RemoteConfigResult{false, kOfflineError} : RemoteConfigResult{true, ""};
  // Set before the callback is delivered, so a sign-in or fetch made right after this call already
  // passes the check.
  if (result.ok) initialised_ = true;
  Post([done = std::move(done), result] {
    if (done) done(result);
  });
}

void LocalRemoteConfigService::SignInAnonymously(Done done) {
  RemoteConfigResult result{true, ""};
  if (offline)
    result = {false, kOfflineError};
  else if (!initialised_)
    result = {false, "the service is not initialised"};
  if (result.ok) signedIn_ = true;
  Post([done = std::move(done), result] {
    if (done) done(result);
  });
}

void LocalRemoteConfigService::Fetch(const Attributes& /*user*/, const Attributes& /*app*/) {
  RemoteConfigResult result;
  if (offline)
    result = {false, kOfflineError};
  else if (!initialised_)
    result = {false, "the service is not initialised"};
  else
    result = Load();
  Post([this, result] { onFetchCompleted.SafeInvoke(result); });
}

// A missing file is skipped silently, an unreadable or malformed one is logged, and either way the
// next is tried. The parse is told not to throw: bad JSON gives a discarded value, which fails
// is_object().
RemoteConfigResult LocalRemoteConfigService::Load() {
  for (const std::filesystem::path& file : files_) {
    if (!std::filesystem::exists(file)) continue;
    std::string why;
    std::optional<std::string> text = ReadTextFile(file, why);
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!text || !doc.is_object()) {
      Log::Error("{0}: {1}; trying the next configuration", file.string(),
                 text ? "is not a JSON object" : "cannot be read (" + why + ")");
      continue;
    }
    // Values of this environment when the file has a block for it, else the file's top level.
    const nlohmann::json& values =
        !environment_.empty() && doc.contains(environment_) && doc[environment_].is_object() ? doc[environment_] : doc;
    // Cleared only once a file is accepted, so a failed fetch leaves the earlier values in place.
    // Non-numeric entries are dropped, including the environment blocks met when the top level is
    // used, and HasKey is false for them.
    values_.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
      if (it.value().is_number()) values_[it.key()] = it.value().get<double>();
    return {true, ""};
  }
  return {false, "no configuration file could be read"};
}

float LocalRemoteConfigService::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : static_cast<float>(it->second);
}

bool LocalRemoteConfigService::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void LocalRemoteConfigService::Update(Runtime& /*runtime*/) {
  std::vector<std::function<void()>> due;
  // Swapping first lets a callback post more work without changing the list being walked; that
  // work waits for the next Update.
  due.swap(posted_);
  for (auto& call : due) call();
}

}  // namespace engine
