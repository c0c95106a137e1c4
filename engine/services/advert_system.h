#pragma once
// Holds the runtime's advert service and pumps it once per frame, so game code reaches the service
// through the runtime (AdvertSystem::Of) and tests can put a double in its place.
#include <memory>

#include "engine/run/system.h"
#include "engine/services/advert_service.h"

namespace engine {

class AdvertSystem final : public System {
 public:
  explicit AdvertSystem(std::unique_ptr<AdvertService> service);

  // None only when constructed with none (logged).
  AdvertService* service() const { return service_.get(); }

  void OnFrame(Runtime& runtime, float deltaTime) override;

  // The service of the runtime's AdvertSystem; none when the runtime has no such system.
  static AdvertService* Of(const Runtime& runtime);

 private:
  std::unique_ptr<AdvertService> service_;
};

}  // namespace engine
