/*
 * Moves four sliders to the values listed for the chosen car. VehicleChooser calls LoadUpgrade
 * from FirstRun and OnShown, and LoadUpgrade reads the car index back from the chooser's ID, so ID
 * has to name the new car by then.
 */
#include "game/garage/upgrade_system.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/slider.h"
#include "game/garage/vehicle_chooser.h"

namespace game {

void UpgradeSystem::LoadUpgrade() {
  const int id = vehicleChooser ? vehicleChooser->ID : 0;
  // The lists and the bars are matched by position, so both arrays must keep the same order.
  const std::vector<float>* lists[] = {&values.TopSpeed, &values.Power, &values.Brake, &values.Drift};
  engine::Slider* bars[] = {TopSpeed.get(), Power.get(), Brake.get(), Drift.get()};
  bool missing = false;
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  for (int k = 0; k < 4; ++k) {
    const std::vector<float>& list = *lists[k];
    const bool has = id >= 0 && id < static_cast<int>(list.size());
    missing |= !has;
    const float to = has ? list[static_cast<size_t>(id)] : 0.0f;
    engine::Slider* bar = bars[k];
    if (!bar) continue;
    if (!tweens) {
      bar->SetValue(to);
      continue;
    }
    // The tween's callback looks the slider up through a Ref on each update and skips it once the
    // Ref is empty.
    engine::Ref<engine::Slider> ref(bar);
    tweens->To<float>(
        bar,
        [ref](float v) {
          if (engine::Slider* s = ref.get()) s->SetValue(v);
        },
        bar->value(), to, kSlideTime);
  }
  // One short list is enough to count as missing. The insert succeeds only for an id not yet in
  // the set, which limits the warning to one per car.
  if (missing && warned_.insert(id).second)
    engine::Log::Warning("[{0}] UpgradeSystem: no upgrade values for car {1}; showing zeros", object().name(), id);
}

}  // namespace game
