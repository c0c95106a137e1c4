/*
 * Keeps one edit session in the runtime's resources under kName: Start puts a fresh one there, and
 * Find returns it or null when none was made.
 */
#include "game/levels/level_edit_session.h"

#include "engine/run/runtime.h"

namespace game {

std::shared_ptr<LevelEditSession> LevelEditSession::Find(engine::Runtime& runtime) {
  engine::Resources& resources = runtime.resources();
  return resources.Has(kName) ? resources.Get<LevelEditSession>(kName) : nullptr;
}

std::shared_ptr<LevelEditSession> LevelEditSession::Start(engine::Runtime& runtime) {
  auto session = std::make_shared<LevelEditSession>();
  runtime.resources().Add(kName, session);
  return session;
}

}  // namespace game
