/*
 * Out-of-line bodies of two helpers: one sets a layer through a whole subtree, the other forwards
 * to the rect transform.
 */
#include "game/core/extensions.h"

#include "engine/ui/rect_transform.h"

namespace game {

void OtherExtentions::SetLayerRecursively(engine::SceneObject& object, int layer) {
  object.SetLayer(layer);
  for (engine::Transform* child : object.transform().children()) SetLayerRecursively(child->object(), layer);
}

void TransformExtensions::SetAnchoredY(engine::RectTransform& rect, float y) {
  rect.SetAnchoredY(y);
}

}  // namespace game
