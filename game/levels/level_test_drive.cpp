/*
 * Ends a test drive on the back key, unless a text field is typing: it clears the session's
 * driving flag, then reloads the current scene.
 */
#include "game/levels/level_test_drive.h"

#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/levels/level_edit_session.h"

namespace game {

void LevelTestDrive::OnFrame() {
  const engine::Input& in = engine::Input::Of(runtime());
  if (!in.textEntry() && in.GetKeyDown(backKey)) Back();
}

void LevelTestDrive::Back() {
  if (std::shared_ptr<LevelEditSession> session = LevelEditSession::Find(runtime())) session->driving = false;
  runtime().LoadScene(scene().buildIndex());
}

}  // namespace game
