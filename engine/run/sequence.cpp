/*
 * Drives coroutines in slices from the phases of a frame. Start runs a sequence at once to its
 * first suspension; NoteWait then turns the requested wait into a count or time to pass, and
 * RunPhase resumes the entries that Due accepts. Stopping only marks an entry, and Collect
 * destroys its coroutine once no resume or phase is in progress, which depth_ tracks.
 */
#include "engine/run/sequence.h"

#include <algorithm>

#include "engine/run/time.h"

namespace engine {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    // The handle has one owner, so the source is emptied; otherwise both destructors would destroy
    // the same coroutine.
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

Sequencer::~Sequencer() {
  for (auto& e : entries_)
    if (e->root) e->root.destroy();
}

SequenceHandle Sequencer::Start(const Object* owner, std::string name, Sequence sequence) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner;
  e->ownerToken = owner ? owner->LifeTokenOf() : nullptr;
  e->name = std::move(name);
  // From here the sequencer owns the coroutine and must destroy it; an empty sequence adds no
  // entry.
  e->root = sequence.Release();
  if (!e->root) return {};
  e->state = std::make_unique<SequenceState>();
  e->root.promise().state = e->state.get();
  e->state->resume = e->root;
  // The reference survives growth of entries_, since the vector holds pointers; the first run may
  // itself start sequences.
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  Resume(ref);
  if (ref.root.done() || ref.stopped) {
    ref.stopped = true;
    if (depth_ == 0) Collect();
    return {};
  }
  return {ref.id};
}

void Sequencer::Resume(Entry& e) {
  e.running = true;
  ++depth_;
  std::coroutine_handle<> h = e.state->resume;
  // Cleared before resuming so that an old wait is not taken for a new one; None is never due.
  e.state->wait = WaitKind::None;
  h.resume();
  --depth_;
  e.running = false;
  if (e.root.done()) {
    e.stopped = true;
    return;
  }
  NoteWait(e);
}

void Sequencer::NoteWait(Entry& e) {
  SequenceState& s = *e.state;
  switch (s.wait) {
    case WaitKind::NextStep: s.after = time_.stepCount(); break;
    case WaitKind::GameSeconds:
      // A 0.5 s wait asked for at time 2.0 in frame 10 gives until = 2.5 and after = 10. Due also
      // requires a later frame, so even a zero wait lasts until the next frame.
      s.until = time_.timeAsDouble() + s.seconds;
      s.after = time_.frameCount();
      break;
    case WaitKind::RealSeconds:
      s.until = time_.realtimeSinceStartup() + static_cast<double>(s.seconds);
      s.after = time_.frameCount();
      break;
    case WaitKind::EndOfFrame:
      // Asked for while this frame's end is being processed: wait for the next one.
      s.after = time_.frameCount() + (currentPhase_ == WaitKind::EndOfFrame ? 1 : 0);
      break;
    case WaitKind::NextFrame: s.after = time_.frameCount(); break;
    case WaitKind::None: break;
  }
}

bool Sequencer::Due(const Entry& e, WaitKind phase) const {
  const SequenceState& s = *e.state;
  switch (phase) {
    case WaitKind::NextStep: return s.wait == WaitKind::NextStep && time_.stepCount() > s.after;
    // Accepts an equal count, unlike the other waits: one asked for earlier in frame 10 ends at
    // frame 10's end, while one asked for in that end phase stores 11.
    case WaitKind::EndOfFrame: return s.wait == WaitKind::EndOfFrame && time_.frameCount() >= s.after;
    case WaitKind::NextFrame:
      if (time_.frameCount() <= s.after) return false;
      if (s.wait == WaitKind::NextFrame) return true;
      if (s.wait == WaitKind::GameSeconds) return time_.timeAsDouble() >= s.until;
      if (s.wait == WaitKind::RealSeconds) return static_cast<double>(time_.realtimeSinceStartup()) >= s.until;
      return false;
    default: return false;
  }
}

void Sequencer::RunPhase(WaitKind phase) {
  currentPhase_ = phase;
  ++depth_;
  const size_t count = entries_.size();  // sequences started meanwhile wait for their own turn
  for (size_t i = 0; i < count; ++i) {
    // Indices stay valid throughout the loop because the raised depth_ holds back Collect, so
    // entries are only appended.
    Entry& e = *entries_[i];
    if (e.stopped || e.running) continue;
    if (e.ownerToken && !e.ownerToken->alive) {
      e.stopped = true;
      continue;
    }
    if (Due(e, phase)) Resume(e);
  }
  --depth_;
  currentPhase_ = WaitKind::None;
  if (depth_ == 0) Collect();
}

void Sequencer::Collect() {
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
    // A coroutine must be suspended when it is destroyed, so a running entry is kept for a later
    // pass.
    if (!e->stopped || e->running) return false;
    e->root.destroy();
    return true;
  });
}

Sequencer::Entry* Sequencer::Find(SequenceHandle handle) const {
  // Entries are kept in start order, so their ids ascend.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), handle.id,
                             [](const std::unique_ptr<Entry>& e, std::uint64_t id) { return e->id < id; });
  return it != entries_.end() && (*it)->id == handle.id ? it->get() : nullptr;
}

void Sequencer::Stop(SequenceHandle handle) {
  // A sequence that stops itself still runs on to its next suspension, and is then not resumed. An
  // unknown or finished handle has no effect.
  if (Entry* e = Find(handle)) e->stopped = true;
  if (depth_ == 0) Collect();
}

void Sequencer::StopNamed(const Object* owner, std::string_view name) {
  for (auto& e : entries_)
    if (e->owner == owner && e->name == name) e->stopped = true;
  if (depth_ == 0) Collect();
}

void Sequencer::StopOwnedBy(const Object* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
  if (depth_ == 0) Collect();
}

void Sequencer::StopAll() {
  for (auto& e : entries_) e->stopped = true;
  if (depth_ == 0) Collect();
}

bool Sequencer::IsRunning(SequenceHandle handle) const {
  const Entry* e = Find(handle);
  return e && !e->stopped;
}

size_t Sequencer::RunningCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; }));
}

}  // namespace engine
