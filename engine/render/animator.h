#pragma once
// A small animator: named states that each play a clip (curves applied to whatever the game binds
// them to, and named events at set times), parameters (float, int, bool, trigger) set by game code,
// and transitions between states when a condition on the parameters holds. Events call the callback
// registered under their name. Advances in OnFrame while enabled, on game time times `speed`.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/curve.h"
#include "engine/scene/component.h"

namespace engine {

struct AnimationEvent {
  float time = 0;  // s into the clip
  std::string name;
};

struct AnimationTrack {
  Curve curve;                       // value over clip time (s)
  std::function<void(float)> apply;  // receives the value every frame the state plays
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // s
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
};

class Animator;
using AnimatorCondition = std::function<bool(const Animator&)>;

class Animator : public Component {
 public:
  float speed = 1.0f;
  bool useUnscaledTime = false;  // menus animate while the game is paused

  // Same hash for the same name; parameters and states can be addressed by either.
  static constexpr int StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<std::uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  // Parameters are created by their first Set. Reading one that does not exist, or with another
  // type, logs a warning and gives 0 / false.
  void SetFloat(int id, float value);
  void SetInteger(int id, int value);
  void SetBool(int id, bool value);
  // A bool that stays set until a transition consumes it (or ResetTrigger).
  void SetTrigger(int id);
  void ResetTrigger(int id);
  float GetFloat(int id) const;
  int GetInteger(int id) const;
  bool GetBool(int id) const;  // also reads triggers
  bool HasParameter(int id) const { return params_.count(id) > 0; }
  void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
  void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v); }
  void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

  // States. The first state added is the default, entered when the animator first runs.
  void AddState(AnimationClip clip);
  // From `from` (empty: any state) to `to` when the condition holds, checked every frame. A trigger
  // named in `consumes` is reset when the transition fires.
  void AddTransition(std::string from, std::string to, AnimatorCondition condition, std::string consumes = {});
  // Jumps to a state at a point of its clip (0..1); an unknown state logs a warning.
  void Play(std::string_view state, float normalizedTime = 0);
  const std::string& currentState() const;
  bool IsInState(std::string_view state) const { return currentState() == state; }
  float stateTime() const { return stateTime_; }  // s into the current clip
  float normalizedTime() const;                   // can pass 1 on looping clips (loops played)

  // Events: the callback registered under an event's name runs when the clip passes its time (or
  // FireEvent is called). An event nobody registered logs a warning once.
  void RegisterEvent(std::string name, std::function<void()> callback);
  void FireEvent(std::string_view name);

  // Advances by dt seconds (OnFrame does this).
  void Advance(float dt);
  void OnFrame() override;

 private:
  enum class ParamType { Float, Int, Bool, Trigger };
  struct Param {
    ParamType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Transition {
    std::string from, to;
    AnimatorCondition condition;
    int consumes = 0;
    bool hasConsumes = false;
  };
  const Param* Read(int id, ParamType type, const char* what) const;
  Param& Write(int id, ParamType type);
  void Enter(int state, float time);
  void Apply();

  std::unordered_map<int, Param> params_;
  std::vector<AnimationClip> states_;
  std::vector<Transition> transitions_;
  std::unordered_map<std::string, std::function<void()>> callbacks_;
  std::vector<std::string> warnedEvents_;
  int current_ = -1;
  float stateTime_ = 0;
};

}  // namespace engine
