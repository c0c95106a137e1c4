/*
 * Shows a label at full opacity, then fades it, with one countdown, remaining_, driving both
 * phases. Show starts or restarts it, OnFrame lowers it and Apply turns it into alpha or hides the
 * label.
 */
#include "game/flow/timed_text.h"

#include <algorithm>

#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace game {

void TimedText::OnCreate() {
  if (engine::Text* label = Label.get()) {
    fullAlpha_ = label->color.a;
    haveAlpha_ = true;
    // A Show that came before this leaves remaining_ above zero, and its text must stay visible.
    if (remaining_ <= 0) label->object().SetActive(false);
  }
}

void TimedText::Show(std::string text) {
  engine::Text* label = Label.get();
  if (!label) return;
  if (!haveAlpha_) {
    fullAlpha_ = label->color.a;
    haveAlpha_ = true;
  }
  label->text = std::move(text);
  label->object().SetActive(true);
  remaining_ = HoldSeconds + FadeSeconds;
  Apply();
}

void TimedText::OnFrame() {
  if (remaining_ <= 0) return;
  remaining_ -= time().unscaledDeltaTime();
  Apply();
}

void TimedText::Apply() {
  engine::Text* label = Label.get();
  if (!label) return;
  if (remaining_ <= 0) {
    label->object().SetActive(false);
    return;
  }
  // With a hold of 3 and a fade of 1, remaining_ starts at 4 and clamps to 1; at 0.25 the alpha is
  // a quarter of the full one. A fade of 0 skips the division.
  const float fade = FadeSeconds > 0 ? std::clamp(remaining_ / FadeSeconds, 0.0f, 1.0f) : 1.0f;
  label->color.a = fullAlpha_ * fade;
}

}  // namespace game
