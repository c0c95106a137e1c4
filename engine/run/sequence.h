#pragma once
// Timed sequences: spans of behaviour that last several frames (fades, restores, blink cycles),
// written as C++20 coroutines returning `Sequence`:
//
//   Sequence Blink(float period) {
//     for (;;) { lamp->SetOn(!lamp->IsOn()); co_await WaitSeconds{period}; }
//   }
//   blink_ = StartSequence(Blink(0.5f));        // from a component; stops with it
//
// A sequence runs synchronously up to its first wait when started. It may await another Sequence,
// which then runs to completion before the awaiting one continues. Write sequences as member or
// free functions taking their arguments by value: a lambda's captures do not live in the coroutine.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {

class Time;

enum class WaitKind { None, NextFrame, NextStep, GameSeconds, RealSeconds, EndOfFrame };

// Shared by a started sequence and every sequence it awaits: what the innermost one waits for.
struct SequenceState {
  std::coroutine_handle<> resume;
  WaitKind wait = WaitKind::None;
  float seconds = 0;   // requested length of a timed wait
  double until = 0;    // game or real time the wait ends (filled in by the Sequencer)
  std::int64_t after = 0;  // frame or step index that must have passed
};

class Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    std::coroutine_handle<> continuation;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Final {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          auto next = h.promise().continuation;
          return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return Final{};
    }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  ~Sequence();

  // Awaiting a child sequence: it inherits the parent's state and resumes the parent when done.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    handle_.promise().state = parent.promise().state;
    handle_.promise().continuation = parent;
    return handle_;
  }
  void await_resume() const noexcept {}

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    SequenceState* s = h.promise().state;
    s->resume = h;
    s->wait = kind;
    s->seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume at the next frame, after the frame callbacks.
struct NextFrame : detail::WaitAwaiter {
  NextFrame() : WaitAwaiter{WaitKind::NextFrame} {}
};
// Resume in the next physics step, after the step callbacks and before the world step.
struct NextStep : detail::WaitAwaiter {
  NextStep() : WaitAwaiter{WaitKind::NextStep} {}
};
// Resume once this many seconds of game (scaled) time have passed; at least one frame later.
struct WaitSeconds : detail::WaitAwaiter {
  explicit WaitSeconds(float s) : WaitAwaiter{WaitKind::GameSeconds, s} {}
};
// Like WaitSeconds on the real clock, ignoring time scale (pause menus, slow motion).
struct WaitRealSeconds : detail::WaitAwaiter {
  explicit WaitRealSeconds(float s) : WaitAwaiter{WaitKind::RealSeconds, s} {}
};
// Resume after this frame has been rendered.
struct EndOfFrame : detail::WaitAwaiter {
  EndOfFrame() : WaitAwaiter{WaitKind::EndOfFrame} {}
};

struct SequenceHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

// Runs the started sequences of a runtime. Each sequence has an owner and dies with it.
class Sequencer {
 public:
  explicit Sequencer(const Time& time) : time_(time) {}
  ~Sequencer();
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  // Runs `sequence` up to its first wait. Returns an empty handle when it finished at once.
  SequenceHandle Start(const Object* owner, std::string name, Sequence sequence);
  void Stop(SequenceHandle handle);
  void StopNamed(const Object* owner, std::string_view name);
  void StopOwnedBy(const Object* owner);
  void StopAll();
  bool IsRunning(SequenceHandle handle) const;
  size_t RunningCount() const;

  // Resumes, in start order, every sequence whose wait belongs to `phase` and is over.
  // The frame phase serves NextFrame, GameSeconds and RealSeconds.
  void RunPhase(WaitKind phase);

 private:
  struct Entry {
    std::uint64_t id;
    const Object* owner;
    std::shared_ptr<const LifeToken> ownerToken;
    std::string name;
    Sequence::Handle root;
    std::unique_ptr<SequenceState> state;
    bool running = false;
    bool stopped = false;
  };

  Entry* Find(SequenceHandle handle) const;  // none for an empty or finished handle
  void Resume(Entry& e);
  void NoteWait(Entry& e);
  bool Due(const Entry& e, WaitKind phase) const;
  void Collect();

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 1;
  WaitKind currentPhase_ = WaitKind::None;
  int depth_ = 0;
};

}  // namespace engine
