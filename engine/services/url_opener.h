#pragma once
// Opens a web page in the player's browser (privacy policy, terms, the settings' links). The desktop
// build opens it through SDL (engine/platform/sdl_url_opener.h); headless runs and tests use the
// logging opener, which only says which page it would have opened, so no run of the suite starts a
// browser. Whichever opener is used, a page that does not open is logged with its address, so the
// player can still type it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/service_system.h"

namespace engine {

class Runtime;

class UrlOpener {
 public:
  static constexpr const char* kName = "UrlOpener";
  virtual ~UrlOpener() = default;
  // Returns whether a browser took the page. An empty address is refused with an error.
  virtual bool Open(std::string_view url) = 0;
  virtual void Update(Runtime&) {}
};

// Logs "open URL: <address>" and opens nothing. Keeps the addresses for tests.
class LoggingUrlOpener final : public UrlOpener {
 public:
  bool Open(std::string_view url) override;
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

using UrlOpenerSystem = ServiceSystem<UrlOpener>;

// Through the runtime's opener; without one the address is logged as not opened.
bool OpenUrl(const Runtime& runtime, std::string_view url);

}  // namespace engine
