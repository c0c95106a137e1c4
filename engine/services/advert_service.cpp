/*
 * Turns each advert error code into a string literal, so the returned pointer stays valid for the
 * whole run and the caller never frees it.
 */
#include "engine/services/advert_service.h"

namespace engine {

const char* ToText(AdvertErrorCode code) {
  switch (code) {
    case AdvertErrorCode::kUnspecified:
      return "Unspecified";
    case AdvertErrorCode::kNoFill:
      return "NoFill";
    case AdvertErrorCode::kAdLoadFailed:
      return "AdLoadFailed";
    case AdvertErrorCode::kNetworkError:
      return "NetworkError";
    case AdvertErrorCode::kNetworkTimeout:
      return "NetworkTimeout";
    case AdvertErrorCode::kNoNetwork:
      return "NoNetwork";
    case AdvertErrorCode::kFullscreenAdAlreadyShowing:
      return "FullscreenAdAlreadyShowing";
    case AdvertErrorCode::kFullscreenAdNotReady:
      return "FullscreenAdNotReady";
    case AdvertErrorCode::kAdDisplayFailed:
      return "AdDisplayFailed";
    case AdvertErrorCode::kNotInitialised:
      return "NotInitialised";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "Unspecified";
}

}  // namespace engine
