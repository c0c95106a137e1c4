/*
 * Shows a text at full alpha, holds it, then fades it, all in one restartable sequence.
 */
#include "game/feedback/popup_text.h"

#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace game {

void PopupText::OnCreate() {
  if (!Text) Text = GetComponent<engine::Text>();
}

void PopupText::Show() {
  // Without this stop, an earlier fade would keep writing alpha against the new one.
  StopSequence(popupSequence_);
  if (engine::Text* text = Text.get()) text->color.a = 1.0f;
  popupSequence_ = StartSequence(Popup());
}

engine::Sequence PopupText::Popup() {
  co_await engine::WaitRealSeconds{ShowTime};
  float left = FadeTime;
  // Alpha is written while time remains; the final zero is set after the loop.
  while ((left -= time().unscaledDeltaTime()) > 0.0f) {
    if (engine::Text* text = Text.get()) text->color.a = left / FadeTime;
    co_await engine::NextFrame{};
  }
  if (engine::Text* text = Text.get()) text->color.a = 0.0f;
  popupSequence_ = {};
}

}  // namespace game
