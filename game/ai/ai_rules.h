#pragma once
// The arithmetic the computer drivers share, as pure functions so their tables are tested without a
// scene. Angles in degrees, speeds in m/s, distances in m.
#include "engine/core/vector3.h"

namespace game::ai {

// Signed angle from the forward axis (0, 0, 1) to `local` with its height dropped, + on the +x side;
// 0 when the point is (nearly) at the origin.
float FlatSignedAngle(const engine::Vector3& local);

// 1 on a straight, 0 at a turn of `lookAngle`, back to 1 at twice that angle and beyond.
float SpeedFactor(float turnAngle, float lookAngle);

// The pedal ratio that brings speed `v` toward `allowed`: + throttle, - brake, in [-1, 1]. At
// standstill a positive allowed speed gives full throttle and an allowed speed of 0 gives nothing
// (the pedal would reverse a stopped car); never NaN or infinite.
float Throttle(float allowed, float v);

// Steering input toward an aim point `angle` degrees off the nose, in [-1, 1].
float Steer(float angle, float maxSteerAngle, float gain);

// What the forward and side probes of the race driver saw on their last passes.
struct ProbeView {
  bool leftCorner = false, rightCorner = false, centre = false;
  float leftCornerDistance = 0.0f, rightCornerDistance = 0.0f;
  bool leftSide = false, rightSide = false;
};

// The overtaking offset the race driver heads for (+ right of the line), from the probe view, the
// current offset `o` and the room either side. `coin` decides the side when both corners are blocked
// and the driver aims at its own progress point (offsetToTarget 0): true is right.
float OvertakeTarget(const ProbeView& view, float o, float leftWidth, float rightWidth, float offsetToTarget,
                     bool coin);

// `o` moved toward `target` by at most `maxStep`, landing on it when closer (a difference of 0
// counts as positive).
float StepToward(float o, float target, float maxStep);

}  // namespace game::ai
