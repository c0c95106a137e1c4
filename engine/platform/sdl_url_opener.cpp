/*
 * Passes a non-empty URL to SDL and returns whether SDL accepted it, logging the attempt and a
 * failure.
 */
#include "engine/platform/sdl_url_opener.h"

#include <SDL.h>

#include <string>

#include "engine/core/log.h"

namespace engine {

bool SdlUrlOpener::Open(std::string_view url) {
  if (url.empty()) {
    Log::Error("open URL: no address given");
    return false;
  }
  // SDL needs a terminated string, which a string_view does not promise.
  const std::string address(url);
  Log::Info("open URL: {0}", address);
  if (SDL_OpenURL(address.c_str()) == 0) return true;
  Log::Warning("open URL: no browser opened {0} ({1})", address, SDL_GetError());
  return false;
}

}  // namespace engine
