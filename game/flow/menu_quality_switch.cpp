/*
 * Keeps the stored quality level, the render system and the label in step. Click writes the next
 * index to the store, and Apply reads it back through QualityIndex, so a click and the first frame
 * take the same path.
 */
#include "game/flow/menu_quality_switch.h"

#include "engine/core/format.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/extensions.h"
#include "game/flow/player_data.h"

namespace game {

int QualitySwitch::QualityIndex() const {
  const auto* render = runtime().GetSystem<engine::RenderSystem>();
  return ReadOr(runtime().store(), keys::kQuality, render ? render->quality.level() : 0);
}

// Only stores the index; Apply has to follow before the picture or the label changes.
void QualitySwitch::SetQualityIndex(int index) {
  Write(runtime().store(), keys::kQuality, index);
}

void QualitySwitch::OnStart() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe(this, [this] { Click(); });
  Apply();
}

void QualitySwitch::Click() {
  const auto* render = runtime().GetSystem<engine::RenderSystem>();
  const int count = render ? render->quality.levelCount() : 1;
  // The upper bound is the last valid index: with 3 levels the bounds are 0 and 2, so a click at
  // level 2 asks for 3 and wraps to 0.
  SetQualityIndex(MathExtentions::Repeat(QualityIndex() + 1, 0, count - 1));
  Apply();
}

void QualitySwitch::Apply() {
  auto* render = runtime().GetSystem<engine::RenderSystem>();
  if (!render) return;
  render->quality.SetLevel(QualityIndex());
  if (engine::Text* label = CurrentFpsText.get())
    label->text = engine::Format("Quality: {0}", render->quality.current().name);
}

}  // namespace game
