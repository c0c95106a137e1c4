/*
 * Gives the player's car to a race driver on the usable route that passes closest to it. The car
 * and the route are both found before the driver component is added, so a failure leaves the scene
 * unchanged. The driver's route and settings are filled in straight after it is added, ahead of
 * the set-up on its first frame.
 */
#include "game/ai/autopilot.h"

#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_path.h"
#include "game/ai/race_ai_control.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

// How near the route comes to `at`, sampled every 2 m (squared m).
float SqrDistanceTo(AIPath& path, const engine::Vector3& at) {
  // Squared distances are enough because the results are only compared with each other.
  float best = std::numeric_limits<float>::max();
  for (float d = 0.0f; d <= path.Length(); d += 2.0f) {
    float l, r, s;
    best = std::min(best, (path.GetRoutePosition(d, l, r, s) - at).sqrMagnitude());
  }
  return best;
}

}  // namespace

bool EngageAutopilot(engine::Runtime& runtime) {
  GameController* controller = GameController::Instance(runtime);
  CarController* car = controller ? controller->PlayerCar1() : nullptr;
  if (!car) {
    engine::Log::Error("autopilot: the scene has no player car");
    return false;
  }
  const engine::Vector3 at = car->transform().position();
  AIPath* nearest = nullptr;
  float nearestSqr = std::numeric_limits<float>::max();
  for (const engine::Ref<AIPath>& ref : AIPath::AIPaths(runtime)) {
    AIPath* path = ref.get();
    // The list can still hold destroyed routes, and an unusable one has no curve to measure.
    if (!path || !path->Usable()) continue;
    if (const float sqr = SqrDistanceTo(*path, at); sqr < nearestSqr) {
      nearestSqr = sqr;
      nearest = path;
    }
  }
  if (!nearest) {
    engine::Log::Error("autopilot: no route to drive in scene {0}", runtime.activeScene().name());
    return false;
  }
  auto& driver = car->object().AddComponent<RaceAIControl>();
  driver.AIPath = nearest;
  // Default settings are supplied only when the route has none, so a route's own tuning is not
  // overridden.
  if (!nearest->AIConfigAsset) driver.AIConfigAsset = std::make_shared<RaceAIConfigAsset>();
  engine::Log::Info("autopilot: a race driver takes {0} on {1}", car->object().name(), nearest->object().name());
  return true;
}

}  // namespace game
