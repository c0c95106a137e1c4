/*
 * Hands the UI focus to First on enable, and leaves the focus alone when First or the UI system is
 * missing.
 */
#include "game/flow/menu_focus.h"

#include "engine/run/runtime.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace game {

void MenuFocus::OnEnable() {
  auto* ui = runtime().GetSystem<engine::UiSystem>();
  if (ui && First) ui->SetFocus(First.get());
}

}  // namespace game
