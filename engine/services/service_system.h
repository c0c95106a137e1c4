#pragma once
// Holds one of the runtime's platform services (store, rating prompts, remote configuration) and
// pumps it once per frame, so game code reaches the service through the runtime (`Of`) and tests can
// put a double in its place. The advert and analytics services have systems of their own.
#include <memory>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/run/system.h"

namespace engine {

// `Service` has `virtual void Update(Runtime&)` and a static `kName` for the log.
template <typename Service>
class ServiceSystem final : public System {
 public:
  explicit ServiceSystem(std::unique_ptr<Service> service) : service_(std::move(service)) {
    if (!service_) Log::Error("{0}: no service given; it is off", Service::kName);
  }

  Service* service() const { return service_.get(); }

  void OnFrame(Runtime& runtime, float /*deltaTime*/) override {
    if (service_) service_->Update(runtime);
  }

  // The service of the runtime's system of this kind; none when there is none.
  static Service* Of(const Runtime& runtime) {
    auto* system = runtime.GetSystem<ServiceSystem<Service>>();
    return system ? system->service() : nullptr;
  }

 private:
  std::unique_ptr<Service> service_;
};

}  // namespace engine
