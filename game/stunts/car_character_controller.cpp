/*
 * Shows one of the five characters sitting in a car and hides the rest. OnStart collects the
 * seat's children, switches them all off, then maps the stored choice to a child index and
 * switches that one on. Driver() keeps no index of its own but looks for the active character, so
 * it finds none before OnStart has run.
 */
#include "game/stunts/car_character_controller.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/flow/player_data.h"

namespace game {

// Garage id 2 gives seat child 0 and id 3 gives child 3; ids below 0 or above 4 give -1, which
// OnStart takes as nobody to show.
int CarCharacterController::SeatChildFor(int chrId) {
  constexpr int kSeatChild[kCharacterCount] = {1, 2, 0, 3, 4};
  return chrId >= 0 && chrId < kCharacterCount ? kSeatChild[chrId] : -1;
}

engine::SceneObject* CarCharacterController::Driver() const {
  for (const auto& c : Characters)
    if (c && c->activeSelf()) return c.get();
  return nullptr;
}

void CarCharacterController::OnStart() {
  Characters.clear();
  const auto& children = transform().children();
  for (int i = 0; i < kCharacterCount && i < static_cast<int>(children.size()); ++i)
    Characters.push_back(&children[static_cast<size_t>(i)]->object());
  for (const auto& c : Characters) c->SetActive(false);
  const int chrId = Read(runtime().store(), keys::kChrId);
  engine::Log::Info("{0} Acildi", chrId);
  if (static_cast<int>(Characters.size()) < kCharacterCount) {
    engine::Log::Error("[{0}] CarCharacterController: the seat has {1} characters of {2}; no driver shown",
                       object().name(), Characters.size(), kCharacterCount);
    return;
  }
  const int child = SeatChildFor(chrId);
  if (child >= 0) Characters[static_cast<size_t>(child)]->SetActive(true);
}

}  // namespace game
