#pragma once
// Clocks of the loop. Written only by the Runtime; everything else reads.
#include <cstdint>

namespace engine {

class Time {
 public:
  // Settings.
  float fixedDeltaTime = 0.02f;  // length of one physics step (s of game time)
  float maximumDeltaTime = 0.1f;  // a longer real frame is clamped to this, so a stall is not a burst of steps (s)

  // Scaled seconds of the current frame; inside a physics step it equals fixedDeltaTime.
  float deltaTime() const { return inStep_ ? fixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Game time since start (s, scaled); inside a physics step, the time of that step.
  float time() const { return static_cast<float>(inStep_ ? fixedTime_ : time_); }
  double timeAsDouble() const { return inStep_ ? fixedTime_ : time_; }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  double fixedTimeAsDouble() const { return fixedTime_; }  // game time of the last physics step (s)
  // Real seconds since the application started; ignores time scale.
  float realtimeSinceStartup() const { return static_cast<float>(realTime_); }
  // Game seconds since the current scene finished loading.
  float timeSinceLevelLoad() const { return static_cast<float>(time_ - levelLoadTime_); }
  std::int64_t frameCount() const { return frameCount_; }
  std::int64_t stepCount() const { return stepCount_; }
  bool inPhysicsStep() const { return inStep_; }

  // 0 stops game time and physics steps; 1 is normal; every scene load sets it back to 1. Negative
  // reads as 0.
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

 private:
  friend class Runtime;

  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double fixedTime_ = 0;
  double realTime_ = 0;
  double levelLoadTime_ = 0;
  std::int64_t frameCount_ = 0;
  std::int64_t stepCount_ = 0;
  float timeScale_ = 1;
  bool inStep_ = false;
};

}  // namespace engine
