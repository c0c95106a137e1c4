/*
 * Runs a capped array of particles from birth to death and turns the live ones into quads. OnFrame
 * calls Simulate, which first ages and moves what is there, then converts the rates into whole
 * particles that EmitOne appends. GetWorldBounds and Submit read the same array, mapping positions
 * through the transform when the simulation space is Local. Removal reorders the array, so an
 * index does not identify a particle from one step to the next.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;  // m/s^2, as the physics world's default
}  // namespace

ParticleSystem::ParticleSystem() {
  shadowCasting = ShadowCasting::Off;
  receiveShadows = false;
  material = Material::Particle();
}

void ParticleSystem::OnCreate() {
  // Stored in 64 bits so the shift by 32 keeps it, and drawn in its own statement so the order of
  // the two draws is fixed.
  const std::uint64_t high = runtime().effectSeeds().NextUInt();
  rng_.Seed(high << 32 | runtime().effectSeeds().NextUInt());
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (playOnAwake) Play();
}

void ParticleSystem::OnFrame() {
  Simulate(time().deltaTime());
}

void ParticleSystem::Play() {
  // Calling Play during emission leaves the cycle running; after a Stop or a finished cycle it
  // starts again from zero.
  if (!emitting_) {
    cycleTime_ = 0;
    emitDebt_ = 0;
    // Forgetting the old position keeps distance travelled while stopped from being paid out as a
    // burst.
    hasLastPosition_ = false;
  }
  playing_ = emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) EmitOne(&params);
}

void ParticleSystem::EmitOne(const EmitParams* params) {
  // At the cap a request is dropped, not queued for later.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Vector3 pos, dir{0, 0, 1};
  switch (shape) {
    case EmitShape::Point:
      dir = rng_.OnUnitSphere();
      break;
    case EmitShape::Sphere:
      pos = rng_.InsideUnitSphere() * shapeRadius;
      // Within 0.1 mm of the centre (1e-8 squared) the offset gives no usable direction, so a
      // random one is taken.
      dir = pos.sqrMagnitude() > 1e-8f ? pos.normalized() : rng_.OnUnitSphere();
      break;
    case EmitShape::Cone: {
      const Vector2 d = rng_.InsideUnitCircle();
      // The same disc point sets both start and tilt, so the centre goes straight and the rim
      // leaves at the full angle: at 45 degrees spread is 1, and d = (1, 0) gives (1, 0, 1) before
      // normalizing. The clamp stops short of 90 degrees, where the tangent blows up.
      const float spread = std::tan(math::Clamp(shapeAngle, 0.0f, 89.0f) * math::kDeg2Rad);
      pos = Vector3(d.x * shapeRadius, d.y * shapeRadius, 0);
      dir = Vector3(d.x * spread, d.y * spread, 1).normalized();
      break;
    }
    case EmitShape::Box:
      pos = Vector3(rng_.Range(-0.5f, 0.5f) * shapeBoxSize.x, rng_.Range(-0.5f, 0.5f) * shapeBoxSize.y,
                    rng_.Range(-0.5f, 0.5f) * shapeBoxSize.z);
      break;
  }
  Vector3 velocity = dir * Pick(startSpeed);
  // World particles are placed by the transform once, at birth. The overrides below replace the
  // result after this step, so they are never transformed here.
  if (simulationSpace == SimulationSpace::World && IsAlive()) {
    pos = transform().TransformPoint(pos);
    velocity = transform().TransformDirection(velocity);
  }
  Particle p;
  p.position = params && params->position ? *params->position : pos;
  p.velocity = params && params->velocity ? *params->velocity : velocity;
  p.startSize = params && params->startSize ? *params->startSize : Pick(startSize);
  // The floor keeps the lifetime above zero, since Submit divides by it.
  p.startLifetime = std::max(params && params->startLifetime ? *params->startLifetime : Pick(startLifetime), 1e-4f);
  p.remainingLifetime = p.startLifetime;
  p.startColor =
      params && params->startColor ? *params->startColor : Color::Lerp(startColor, startColor2, rng_.Value());
  p.rotation = Pick(startRotation);
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt > 0) {
    Vector3 gravity(0, -kGravity * gravityModifier, 0);
    // Gravity points down in the world, so it has to be turned into the transform's axes for Local
    // particles.
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0)
      gravity = transform().InverseTransformDirection(gravity);
    // Clamped so a long step stops a particle instead of reversing it: drag 2 with dt 0.1 keeps
    // 0.8 of the velocity, with dt 1 it keeps none.
    const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    for (size_t i = 0; i < particles_.size();) {
      Particle& p = particles_[i];
      p.remainingLifetime -= dt;
      if (p.remainingLifetime <= 0) {
        // The last particle fills the gap and i stays put, so the moved one still gets its own
        // update in this step.
        p = particles_.back();
        particles_.pop_back();
        continue;
      }
      p.velocity = (p.velocity + gravity * dt) * keep;
      p.position += p.velocity * dt;
      ++i;
    }
  }

  if (emitting_) {
    float active = std::max(dt, 0.0f);
    // The last step of a single cycle counts only the time left: at 4.5 s of 5, a dt of 0.75 emits
    // for 0.5 s. Clearing emitting_ here does not cancel that final share.
    if (!looping && cycleTime_ + active >= duration) {
      active = std::max(duration - cycleTime_, 0.0f);
      emitting_ = false;
    }
    cycleTime_ += active;
    if (looping && duration > 0 && cycleTime_ >= duration) cycleTime_ = std::fmod(cycleTime_, duration);
    float owed = rateOverTime * active;
    if (rateOverDistance > 0 && IsAlive()) {
      const Vector3 here = transform().position();
      if (hasLastPosition_) owed += rateOverDistance * Vector3::Distance(here, lastPosition_);
      lastPosition_ = here;
      hasLastPosition_ = true;
    }
    emitDebt_ += owed;
    // Whole particles are emitted and the fraction carried over: 10 per second at dt 0.25 owes
    // 2.5, so 2 appear now and 3 in the next such step.
    const int n = static_cast<int>(std::floor(emitDebt_));
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
  // Checked after emission, so particles born in the final step still keep the system playing.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

bool ParticleSystem::GetWorldBounds(Bounds& out) const {
  if (particles_.empty()) return false;
  const bool local = simulationSpace == SimulationSpace::Local;
  const Matrix4x4 m = local ? LocalToWorldMatrix(transform()) : Matrix4x4::Identity();
  float maxSize = 0;
  Vector3 lo = Vector3::PositiveInfinity(), hi = Vector3::NegativeInfinity();
  for (const Particle& p : particles_) {
    const Vector3 w = local ? m.MultiplyPoint3x4(p.position) : p.position;
    lo = Vector3::Min(lo, w), hi = Vector3::Max(hi, w);
    maxSize = std::max(maxSize, p.startSize);
  }
  if (useSizeOverLifetime) {
    float peak = 0;
    for (const Keyframe& k : sizeOverLifetime.keys()) peak = std::max(peak, k.value);
    // The highest key scales the box, but never below 1, so a shrinking curve leaves the start
    // size in force.
    maxSize *= std::max(peak, 1.0f);
  }
  out = Bounds::FromMinMax(lo, hi);
  out.Expand(maxSize);
  return true;
}

void ParticleSystem::Submit(RenderContext& context) const {
  if (context.shadowPass() || particles_.empty()) return;
  const CameraPass& pass = context.pass();
  // The first two rows of the view matrix are the camera's right and up axes in world space, which
  // makes the quads face it.
  const Vector3 right(pass.view(0, 0), pass.view(0, 1), pass.view(0, 2));
  const Vector3 up(pass.view(1, 0), pass.view(1, 1), pass.view(1, 2));
  const bool local = simulationSpace == SimulationSpace::Local;
  const Matrix4x4 m = local ? LocalToWorldMatrix(transform()) : Matrix4x4::Identity();
  const Material& mat = materialOrDefault();

  // Alpha-blended particles are drawn farthest first so nearer puffs cover farther ones.
  std::vector<std::pair<float, std::uint32_t>>& order = drawOrder_;
  order.clear();
  for (size_t i = 0; i < particles_.size(); ++i) {
    const Vector3 w = local ? m.MultiplyPoint3x4(particles_[i].position) : particles_[i].position;
    // Depth is negated so an ascending sort puts the farthest first: depths 2 and 10 become -2 and
    // -10, and -10 leads. Equal depths fall back to the index.
    order.emplace_back(-Vector3::Dot(w - pass.position, pass.forward), static_cast<std::uint32_t>(i));
  }
  if (mat.blend == BlendMode::Transparent) std::sort(order.begin(), order.end());

  DynamicGeometry& g = context.AddDynamic(*this, &mat);
  g.vertices.reserve(particles_.size() * 4);
  g.indices.reserve(particles_.size() * 6);
  for (const auto& [depth, index] : order) {
    const Particle& p = particles_[index];
    const float t = math::Clamp01(p.age() / p.startLifetime);
    Color c = p.startColor;
    if (useColorOverLifetime) c = c * colorOverLifetime.Evaluate(t);
    float size = p.startSize;
    if (useSizeOverLifetime) size *= sizeOverLifetime.Evaluate(t);
    const float half = size * 0.5f;
    const float rad = p.rotation * math::kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    // Rolls the two half-edges within the view plane; at 90 degrees r lies along up and u along
    // -right.
    const Vector3 r = (right * cs + up * sn) * half, u = (up * cs - right * sn) * half;
    const Vector3 center = local ? m.MultiplyPoint3x4(p.position) : p.position;
    const auto base = static_cast<std::uint32_t>(g.vertices.size());
    g.vertices.push_back({center - r - u, {0, 0}, c});
    g.vertices.push_back({center - r + u, {0, 1}, c});
    g.vertices.push_back({center + r + u, {1, 1}, c});
    g.vertices.push_back({center + r - u, {1, 0}, c});
    // Clockwise as seen by the camera.
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

}  // namespace engine
