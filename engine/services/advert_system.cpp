/*
 * Owns the advert service and passes each frame on to it, doing nothing when there is none.
 */
#include "engine/services/advert_system.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {

AdvertSystem::AdvertSystem(std::unique_ptr<AdvertService> service) : service_(std::move(service)) {
  if (!service_) Log::Error("AdvertSystem: no advert service given; adverts are off");
}

void AdvertSystem::OnFrame(Runtime& runtime, float /*deltaTime*/) {
  if (service_) service_->Update(runtime);
}

AdvertService* AdvertSystem::Of(const Runtime& runtime) {
  AdvertSystem* system = runtime.GetSystem<AdvertSystem>();
  // Null has two causes, no AdvertSystem in the runtime or one built without a service.
  return system ? system->service() : nullptr;
}

}  // namespace engine
