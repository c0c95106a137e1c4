/*
 * Records timestamped points behind a moving transform and builds ribbon geometry from them.
 * Sample stores the game time, drops expired points and then records a new one; GetWorldBounds and
 * Submit read that list without changing it, and Submit ages points against the stored time. The
 * memory of whether the trail was emitting decides where one piece of ribbon ends and the next
 * begins.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

TrailRenderer::TrailRenderer() {
  shadowCasting = ShadowCasting::Off;
  receiveShadows = false;
  // A ribbon of its own, as particles get theirs: a trail's material may be tinted.
  material = Material::Unlit(Color::White(), "Trail");
  material->blend = BlendMode::Transparent;
  material->cull = CullMode::Off;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(const Vector3& position) {
  const bool newPiece = points_.empty() || !wasEmitting_;
  points_.push_back({position, transform().forward(), now_, newPiece});
  wasEmitting_ = true;
}

void TrailRenderer::Clear() {
  points_.clear();
  wasEmitting_ = false;
}

void TrailRenderer::Sample(float now) {
  now_ = now;
  const float life = std::max(time, 0.0f);
  // Points are stored oldest first, so the expired ones form a prefix that ends at the first live
  // point.
  const auto firstAlive =
      std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time < life; });
  points_.erase(points_.begin(), firstAlive);
  if (!points_.empty()) points_.front().startsPiece = true;

  if (!emitting) {
    wasEmitting_ = false;
    return;
  }
  const Vector3 here = transform().position();
  // The first point after a gap is recorded whatever the distance. With a minimum of 0.1, moving
  // 0.06 a frame records every second frame (0.0144 >= 0.01).
  if (!wasEmitting_ || points_.empty() ||
      (here - points_.back().position).sqrMagnitude() >= minVertexDistance * minVertexDistance)
    AddPosition(here);
}

void TrailRenderer::OnLateFrame() {
  Sample(runtime().time().time());
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  // Recorded points stay, but the next one starts a new piece.
  wasEmitting_ = false;
}

bool TrailRenderer::GetWorldBounds(Bounds& out) const {
  if (points_.empty()) return false;
  Vector3 lo = points_[0].position, hi = lo;
  for (const Point& p : points_) lo = Vector3::Min(lo, p.position), hi = Vector3::Max(hi, p.position);
  if (emitting) {
    const Vector3 head = transform().position();
    lo = Vector3::Min(lo, head), hi = Vector3::Max(hi, head);
  }
  out = Bounds::FromMinMax(lo, hi);
  // Points mark the centre line, so the box grows to take in the ribbon's edges.
  out.Expand(std::max(startWidth, endWidth));
  return true;
}

void TrailRenderer::Submit(RenderContext& context) const {
  if (context.shadowPass() || points_.empty()) return;
  const CameraPass& pass = context.pass();
  // The floor keeps the division by life below defined when the lifetime is zero.
  const float life = std::max(time, 1e-4f);
  const Material& mat = materialOrDefault();

  // Pieces from oldest to newest; the live head joins the newest piece while emitting.
  std::vector<Point> chain(points_.begin(), points_.end());
  const Vector3 head = transform().position();
  if (emitting && wasEmitting_ && (head - chain.back().position).sqrMagnitude() > 1e-8f)
    chain.push_back({head, transform().forward(), now_, false});

  DynamicGeometry* g = nullptr;
  size_t start = 0;
  while (start < chain.size()) {
    size_t end = start + 1;
    while (end < chain.size() && !chain[end].startsPiece) ++end;
    if (end - start >= 2) {
      if (!g) g = &context.AddDynamic(*this, &mat);
      float along = 0;
      for (size_t i = start; i < end; ++i) {
        const Point& p = chain[i];
        // Neighbours are clamped to the piece: in points 0 to 2, point 1 spans 0 to 2 and point 0
        // spans 0 to 1.
        const Vector3 prev = chain[i > start ? i - 1 : i].position, next = chain[i + 1 < end ? i + 1 : i].position;
        const Vector3 tangent = (next - prev).normalized();
        const Vector3 facing = alignment == TrailAlignment::View ? (pass.position - p.position) : p.normal;
        Vector3 side = Vector3::Cross(tangent, facing).normalized();
        if (side.sqrMagnitude() == 0) side = Vector3::Right();
        // With life 5 and widths 1 to 0, a point 2 s old has t = 0.4 and half = 0.3.
        const float t = math::Clamp01((now_ - p.time) / life);
        const float half = math::Lerp(startWidth, endWidth, t) * 0.5f;
        const Color c = colorGradient.Evaluate(t);
        if (i > start) along += Vector3::Distance(p.position, chain[i - 1].position);
        const auto v = static_cast<std::uint32_t>(g->vertices.size());
        g->vertices.push_back({p.position - side * half, {along, 0}, c});
        g->vertices.push_back({p.position + side * half, {along, 1}, c});
        // Joins this pair of vertices to the previous one: v = 2 gives triangles 0,2,3 and 0,3,1.
        if (i > start) g->indices.insert(g->indices.end(), {v - 2, v, v + 1, v - 2, v + 1, v - 1});
      }
    }
    start = end;
  }
}

}  // namespace engine
