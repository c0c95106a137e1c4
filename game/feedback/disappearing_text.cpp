/*
 * Fades a text out after a matching trigger event, then destroys the text's object; the sequence
 * handle guards against overlapping fades.
 */
#include "game/feedback/disappearing_text.h"

#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace game {

void DisappearingText::OnTriggerEnter(engine::Collider&) {
  if (Action == DisappearAction::WhenEntered) StartDisappear();
}

void DisappearingText::OnTriggerExit(engine::Collider&) {
  if (Action == DisappearAction::WhenLeft) StartDisappear();
}

void DisappearingText::StartDisappear() {
  if (IsRunning(disappearSequence_)) return;
  disappearSequence_ = StartSequence(Disappear());
}

engine::Sequence DisappearingText::Disappear() {
  float timer = DisappearTime;
  while (timer > 0.0f) {
    // Time is taken off before alpha is written, so the last pass sets exactly 0. After 1 s of a 3
    // s fade alpha is about 0.67.
    timer -= time().deltaTime();
    if (engine::Text* text = Text.get()) text->color.a = timer > 0.0f ? timer / DisappearTime : 0.0f;
    co_await engine::NextFrame{};
  }
  if (engine::Text* text = Text.get()) scene().Destroy(text->object());
  disappearSequence_ = {};
}

}  // namespace game
