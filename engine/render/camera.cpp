/*
 * Keeps the runtime's list of enabled cameras and converts points between world, viewport and
 * screen space. The conversions build on each other: screen points go through pixelRect to
 * viewport points, which go through the projection and the camera's transform. Matrices are
 * computed anew on each call, so changes to the fields or the transform take effect at once.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

void Camera::OnEnable() { runtime().Enabled<Camera>().push_back(this); }
// Enabling again appends at the end, which can change which camera main finds first.
void Camera::OnDisable() { std::erase(runtime().Enabled<Camera>(), this); }

Camera* Camera::main(Runtime& runtime) {
  for (Camera* c : runtime.Enabled<Camera>())
    if (c->IsLive() && c->object().CompareTag("MainCamera")) return c;
  return nullptr;
}

// Returns the list itself, so enabling or disabling a camera while iterating over it invalidates
// the iteration.
const std::vector<Camera*>& Camera::allCameras(Runtime& runtime) { return runtime.Enabled<Camera>(); }

// Clamps the edges, not the size: x -0.25 with width 0.5 becomes 0 to 0.25, or 320 pixels of 1280.
Rect Camera::PixelRect(Vector2Int size) const {
  const float x0 = math::Clamp01(rect.xMin()), x1 = math::Clamp01(rect.xMax());
  const float y0 = math::Clamp01(rect.yMin()), y1 = math::Clamp01(rect.yMax());
  return Rect(x0 * size.x, y0 * size.y, (x1 - x0) * size.x, (y1 - y0) * size.y);
}

Vector2Int Camera::screenSize() const {
  if (RenderSystem* rs = runtime().GetSystem<RenderSystem>()) return rs->screenSize();
  return {1280, 720};
}

Rect Camera::pixelRect() const {
  return PixelRect(screenSize());
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  // An empty rectangle gives 1, which keeps a zero or a division by zero out of the projection.
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Unit scale keeps the object's own scale from distorting the view.
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::One()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  // Keeps the far plane beyond the near one, as equal planes would make the depth range zero.
  const float n = nearClipPlane, f = std::max(farClipPlane, nearClipPlane + 0.01f);
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
  return Matrix4x4::Perspective(fieldOfView, a, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
  // Avoids dividing by zero for a point in the camera's own plane.
  const float w = clip.w != 0 ? clip.w : 1e-6f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  // Unproject the point on the near plane and the far plane, then pick the one at depth z.
  const Matrix4x4 inv = projectionMatrix().inverse();
  const float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
  const Vector3 nearView = inv.MultiplyPoint({nx, ny, -1});
  const Vector3 farView = inv.MultiplyPoint({nx, ny, 1});
  const float dz = farView.z - nearView.z;
  // viewport.z is a distance along the view axis, not clip depth, so t is linear between the
  // planes: near gives 0, far gives 1. The unclamped lerp also handles depths outside them.
  const float t = dz != 0 ? (viewport.z - nearView.z) / dz : 0;
  const Vector3 view = Vector3::LerpUnclamped(nearView, farView, t);
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * view;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Rect r = pixelRect();
  const float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0, vy = r.height > 0 ? (screen.y - r.y) / r.height : 0;
  return ViewportToWorldPoint({vx, vy, screen.z});
}

// Taking two points on the same pixel gives the right direction in both projections: spreading
// rays in perspective, parallel ones in orthographic.
void Camera::ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const {
  origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  const Vector3 far = ScreenToWorldPoint({screen.x, screen.y, farClipPlane});
  direction = (far - origin).normalized();
}

}  // namespace engine
