#pragma once
// A camera: renders the scene from its transform (looking along its +z) into a rectangle of the
// screen. Cameras render in order of `depth`; a camera with a higher depth draws over the others.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/core/vector2_int.h"
#include "engine/scene/component.h"

namespace engine {

class Runtime;

enum class CameraClearFlags {
  Skybox,      // the sky gradient of the render settings
  SolidColor,  // backgroundColor
  Depth,       // keep the colour of cameras drawn before, clear depth
  Nothing,
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;     // vertical (degrees)
  float nearClipPlane = 0.3f;    // m
  float farClipPlane = 1000.0f;  // m
  bool orthographic = false;
  float orthographicSize = 5.0f;            // half the view height when orthographic (m)
  Rect rect{0, 0, 1, 1};                    // part of the screen drawn to, in 0..1 of its size, origin bottom-left
  float depth = 0.0f;                       // lower renders first
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // layers (bit n = layer n) this camera draws
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  bool renderShadows = true;

  // The first enabled camera (live, in the order they were enabled) whose object is tagged
  // "MainCamera"; nullptr when there is none.
  static Camera* main(Runtime& runtime);
  // Live cameras of the runtime, in the order they were enabled.
  static const std::vector<Camera*>& allCameras(Runtime& runtime);

  // rect clipped to the screen, in pixels of a screen of that size.
  Rect PixelRect(Vector2Int screenSize) const;
  // The same for the current screen (the render backend's target; 1280x720 before any is set).
  Rect pixelRect() const;
  Vector2Int screenSize() const;
  float aspect() const;  // of pixelRect

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // Screen points are pixels with z the distance in front of the camera along its forward (m).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // Viewport points are 0..1 over pixelRect, z as above.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  // Ray from the near plane through a screen pixel (touch picking): unit direction.
  void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
