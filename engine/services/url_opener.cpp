/*
 * Hands a page address to the opener found through the runtime, or logs the address when there is
 * none.
 */
#include "engine/services/url_opener.h"

#include "engine/core/log.h"

namespace engine {

bool LoggingUrlOpener::Open(std::string_view url) {
  if (url.empty()) {
    Log::Error("open URL: no address given");
    return false;
  }
  opened_.emplace_back(url);
  Log::Info("open URL: {0}", url);
  // False even for a recorded address, since no browser took the page.
  return false;
}

bool OpenUrl(const Runtime& runtime, std::string_view url) {
  if (UrlOpener* opener = UrlOpenerSystem::Of(runtime)) return opener->Open(url);
  Log::Warning("open URL: no browser here; the page is {0}", url);
  return false;
}

}  // namespace engine
