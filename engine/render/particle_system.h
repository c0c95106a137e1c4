#pragma once
// CPU particles drawn as camera-facing quads: dust, smoke, sparks, glass shards. The system emits at
// a rate over time (and over distance moved) while playing, or on demand with Emit; particles move
// under their velocity, gravity and drag, and die after their lifetime. Simulation runs in OnFrame on
// game time, so a paused game freezes its effects.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/curve.h"
#include "engine/core/gradient.h"
#include "engine/core/random.h"
#include "engine/core/vector3.h"
#include "engine/render/renderer.h"

namespace engine {

// A value picked uniformly between min and max for each particle (equal ends: a constant).
struct MinMaxFloat {
  float min = 0;
  float max = 0;
  constexpr MinMaxFloat() = default;
  constexpr MinMaxFloat(float constant) : min(constant), max(constant) {}
  constexpr MinMaxFloat(float min_, float max_) : min(min_), max(max_) {}
};

enum class SimulationSpace {
  Local,  // particles move with the transform
  World,  // particles stay where they were emitted (exhaust smoke behind a moving car)
};

enum class EmitShape {
  Point,
  Sphere,  // from inside a sphere of shapeRadius, outwards
  Cone,    // from a disc of shapeRadius, along +z spread by shapeAngle
  Box,     // from inside shapeBoxSize, along +z
};

struct Particle {
  Vector3 position;  // in the simulation space (m)
  Vector3 velocity;  // m/s
  Color startColor;
  float startSize = 1;          // m
  float rotation = 0;           // degrees about the view axis
  float startLifetime = 1;      // s
  float remainingLifetime = 1;  // s
  float age() const { return startLifetime - remainingLifetime; }
};

// Overrides for one Emit call; unset values come from the system's start settings. Position and
// velocity are in the simulation space.
struct EmitParams {
  std::optional<Vector3> position = std::nullopt;
  std::optional<Vector3> velocity = std::nullopt;
  std::optional<float> startSize = std::nullopt;
  std::optional<float> startLifetime = std::nullopt;
  std::optional<Color> startColor = std::nullopt;
};

class ParticleSystem : public Renderer {
 public:
  // Main settings.
  float duration = 5.0f;  // one cycle of emission (s)
  bool looping = true;
  bool playOnAwake = true;          // plays whenever it becomes live (activation, instantiation)
  MinMaxFloat startLifetime{5.0f};  // s
  MinMaxFloat startSpeed{5.0f};     // m/s along the shape's direction
  MinMaxFloat startSize{1.0f};      // m
  MinMaxFloat startRotation{0.0f};  // degrees
  Color startColor = Color::White();
  Color startColor2 = Color::White();  // each particle picks between startColor and this
  float gravityModifier = 0.0f;        // 1 = full gravity (9.81 m/s^2 down)
  float drag = 0.0f;                   // velocity lost per second, as a fraction (1/s)
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;  // emission stops at this many live particles

  // Emission.
  float rateOverTime = 10.0f;     // particles per second while playing
  float rateOverDistance = 0.0f;  // particles per metre the transform moves while playing

  // Shape.
  EmitShape shape = EmitShape::Cone;
  float shapeRadius = 1.0f;       // m
  float shapeAngle = 25.0f;       // cone spread (degrees)
  Vector3 shapeBoxSize{1, 1, 1};  // m

  // Over lifetime (t = age / lifetime, 0..1).
  bool useColorOverLifetime = false;
  Gradient colorOverLifetime;  // multiplies the start colour
  bool useSizeOverLifetime = false;
  Curve sizeOverLifetime;  // multiplies the start size

  ParticleSystem();

  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  // Between Play and Stop; a non-looping system also stops by itself once its cycle is over and its
  // last particle has died.
  bool isPlaying() const { return playing_; }
  // Playing and inside its emission cycle.
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float playbackTime() const { return cycleTime_; }

  // Emits now, whether playing or not, up to maxParticles.
  void Emit(int count);
  void Emit(const EmitParams& params, int count = 1);

  // Advances the simulation by dt seconds (OnFrame does this with the frame's game time).
  void Simulate(float dt);

  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  bool GetWorldBounds(Bounds& out) const override;
  void Submit(RenderContext& context) const override;

 private:
  void EmitOne(const EmitParams* params);
  float Pick(const MinMaxFloat& v) { return v.min == v.max ? v.min : rng_.Range(v.min, v.max); }

  std::vector<Particle> particles_;
  Random rng_;  // seeded from the runtime's effect seeds when created
  mutable std::vector<std::pair<float, std::uint32_t>> drawOrder_;  // Submit's scratch: depth, particle index
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;  // fractional particles owed to the rates
  bool hasLastPosition_ = false;
  Vector3 lastPosition_;
};

}  // namespace engine
