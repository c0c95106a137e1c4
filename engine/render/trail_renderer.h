#pragma once
// A ribbon left behind a moving transform: skid marks, light streaks. Each frame (OnLateFrame) it
// records its transform's position once that is at least minVertexDistance from the last point, and
// drops points older than `time`. The ribbon runs from the newest point (the live head at the
// transform) to the oldest; turning `emitting` off stops recording, and turning it on again starts a
// new, separate piece, so skid marks have gaps where the tyres gripped.
#include <vector>

#include "engine/core/gradient.h"
#include "engine/core/vector3.h"
#include "engine/render/renderer.h"

namespace engine {

enum class TrailAlignment {
  View,        // the ribbon turns to face the camera
  TransformZ,  // the ribbon lies across the transform's z axis at each point (flat on the road when z points up)
};

class TrailRenderer : public Renderer {
 public:
  float time = 5.0f;               // lifetime of a point (s)
  float startWidth = 1.0f;         // at the head (m)
  float endWidth = 0.0f;           // at a point about to expire (m)
  float minVertexDistance = 0.1f;  // m
  bool emitting = true;
  Gradient colorGradient;  // over a point's life, 0 = new; multiplies the material colour
  TrailAlignment alignment = TrailAlignment::View;

  TrailRenderer();

  struct Point {
    Vector3 position;
    Vector3 normal;            // the transform's z at the time (TransformZ alignment)
    float time = 0;            // game time it was recorded (s)
    bool startsPiece = false;  // not joined to the point before it
  };

  // Recorded points, oldest first.
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  const std::vector<Point>& points() const { return points_; }
  // Adds a point at `position` now, as if the transform had passed there.
  void AddPosition(const Vector3& position);
  void Clear();

  // Records and expires points at game time `now` (OnLateFrame calls it).
  void Sample(float now);

  void OnLateFrame() override;
  void OnDisable() override;
  bool GetWorldBounds(Bounds& out) const override;
  void Submit(RenderContext& context) const override;

 private:
  std::vector<Point> points_;
  float now_ = 0;
  bool wasEmitting_ = false;
};

}  // namespace engine
