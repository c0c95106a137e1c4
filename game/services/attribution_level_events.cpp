/*
 * Reports one-time milestones from a table when the component starts. Each row passes three gates:
 * the scene's flag is set, no marker is stored yet and the required career level, if there is one,
 * is unlocked. A row that passes is sent, logged and then marked in the store, which stops later
 * scenes from repeating it.
 */
#include "game/services/attribution_level_events.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/analytics_system.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

struct Milestone {
  // Pointer to the component's flag for this row, so one loop can test a different member per
  // milestone.
  bool AttributionLevelEvents::*enabledBy;
  IntKey marker;
  int unlockedLevel;  // 0-based career level that must be unlocked; -1: none
  const char* event;
  const char* level;  // value of "af_level"
  const char* logLine;
};

constexpr Milestone kMilestones[] = {
    {&AttributionLevelEvents::isFreeMode, keys::kFreeModeFirst, -1, "af_level_free_achieved", "FreeMode",
     "FreeModStartFirstTime"},
    {&AttributionLevelEvents::LevelOneFinish, keys::kLevelOne, 0, "af_level_1_achieved", "1", "LevelOneStart"},
    {&AttributionLevelEvents::LevelFiveFinish, keys::kLevelFive, 4, "af_level_5_achieved", "5", "LevelFiveStart"},
    {&AttributionLevelEvents::LevelTenFinish, keys::kLevelTen, 9, "af_level_10_achieved", "10", "LevelTenStart"},
};

}  // namespace

void AttributionLevelEvents::OnStart() {
  engine::KeyValueStore& store = runtime().store();
  engine::AnalyticsSystem* system = engine::AnalyticsSystem::Of(runtime());
  engine::AttributionService* service = system ? system->attribution() : nullptr;
  for (const Milestone& m : kMilestones) {
    if (!(this->*m.enabledBy) || Has(store, m.marker)) continue;
    if (m.unlockedLevel >= 0 && Read(store, CareerLevelKey(m.unlockedLevel)) != kUnlocked) continue;
    if (service) service->SendEvent(m.event, {{"af_level", m.level}});
    engine::Log::Info("{0}", m.logLine);
    // Written even when there is no attribution service, so a milestone reached then is not sent
    // later.
    Write(store, m.marker, kUnlocked);
  }
}

}  // namespace game
