/*
 * Animates menu objects in two ways: RotateGameObject turns its transform itself on each step,
 * while the other two classes start one endless yoyo tween in OnStart and leave the rest to the
 * tween system. Those two drive the RectTransform where the object has one and the plain Transform
 * otherwise, and stay still without a TweenSystem.
 */
#include "game/flow/menu_props.h"

#include "engine/core/quaternion.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"

namespace game {

void RotateGameObject::OnStep() {
  // Scaling by the step's time keeps the speed independent of the step rate: 90 degrees per second
  // at a 0.02 s step turns 1.8 degrees.
  const float dt = time().deltaTime();
  if (local)
    transform().Rotate({0, rot_speed_x * dt, 0}, false);
  else
    transform().Rotate(engine::Vector3(rot_speed_x, rot_speed_y, rot_speed_z) * dt, true);
}

void AnimationMenu::OnStart() {
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  if (!tweens) return;
  if (auto* rect = GetComponent<engine::RectTransform>()) {  // a widget: its anchored position
    // Read once, so the slide runs between the place the widget had at the start and x, with y
    // held.
    const engine::Vector2 from = rect->anchoredPosition;
    tweens
        ->To(
            this, [rect](engine::Vector2 v) { rect->anchoredPosition = v; }, from, engine::Vector2(x, from.y), AnimTime)
        .SetLoops(-1, engine::LoopType::Yoyo);
    return;
  }
  engine::Transform& t = transform();
  const engine::Vector3 from = t.localPosition();
  tweens->To(t, &engine::Transform::SetLocalPosition, from, engine::Vector3(x, from.y, from.z), AnimTime)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

void ImageAnimationScript::OnStart() {
  auto* tweens = runtime().GetSystem<engine::TweenSystem>();
  if (!tweens) return;
  if (auto* rect = GetComponent<engine::RectTransform>()) {  // a widget is drawn from its own scale
    // 1.05 is an absolute target and not a factor: a widget that starts at scale 0.5 swells to
    // more than twice its size.
    tweens
        ->To(
            this, [rect](engine::Vector2 v) { rect->localScale = v; }, rect->localScale, engine::Vector2(1.05f, 1.05f),
            1.0f)
        .SetLoops(-1, engine::LoopType::Yoyo);
    return;
  }
  engine::Transform& t = transform();
  tweens->To(t, &engine::Transform::SetLocalScale, t.localScale(), engine::Vector3(1.05f, 1.05f, 1.05f), 1.0f)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace game
