#pragma once
// The desktop's URL opener: SDL hands the address to the system's browser (xdg-open on Linux).
#include "engine/services/url_opener.h"

namespace engine {

class SdlUrlOpener final : public UrlOpener {
 public:
  // Logs "open URL: <address>" and, when no browser takes it, the SDL error with the address.
  bool Open(std::string_view url) override;
};

}  // namespace engine
