/*
 * Reads a JSON timeline of input events, checks it as a whole and feeds the events to the input
 * service as frames pass. Loading goes from text to RawEvent to Event, and nothing is kept unless
 * each event passes. Two index lists, one ordered by frame and one by time, then serve as queues
 * with a cursor each. Poll advances the frame count and the clock, merges what is due from both
 * queues and hands it to Play, so it has to run once per frame.
 */
#include "engine/input/scripted_input_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"
#include "engine/input/json_lines.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {

using Event = ScriptedInputSource::Event;
using Kind = ScriptedInputSource::Kind;

struct KindName {
  Kind kind;
  const char* name;
};
constexpr KindName kKinds[] = {
    {Kind::Key, "key"},         {Kind::MouseMove, "mouseMove"},   {Kind::MouseButton, "mouseButton"},
    {Kind::Scroll, "scroll"},   {Kind::PadConnect, "padConnect"}, {Kind::PadDisconnect, "padDisconnect"},
    {Kind::PadAxis, "padAxis"}, {Kind::PadButton, "padButton"},   {Kind::Touch, "touch"},
    {Kind::Tilt, "tilt"},       {Kind::Focus, "focus"},           {Kind::Text, "text"},
};

// The limit is passed on as a double; 2^40 is far below 2^53, so it is held exactly.
constexpr long long kMaxFrame = 1LL << 40;
constexpr JsonRange kPixels{-1e6, 1e6};

// An event as written: every field any kind may have. Which ones a kind needs, and which it
// refuses, is checked after reading.
struct RawEvent {
  // Optional members keep a field that was left out apart from one written as 0 or false; Need and
  // RefuseUnused depend on that.
  std::optional<std::int64_t> frame;
  std::optional<double> time;
  std::optional<std::string> type, key, name, phase, text;
  std::optional<bool> down, focused;
  std::optional<int> button, pad, axis, finger;
  std::optional<float> value;
  std::optional<std::vector<float>> position, delta, acceleration;
};

void Describe(JsonArchive& a, RawEvent& e) {
  a.Field("frame", e.frame, {1, static_cast<double>(kMaxFrame)});
  a.Field("time", e.time, {0, 1e9});
  a.Field("type", e.type);
  a.Field("key", e.key);
  a.Field("down", e.down);
  a.Field("position", e.position, kPixels);
  // One field serves mouse and pad buttons, so the larger of the two counts sets the limit here;
  // ReadEvent narrows it for the mouse.
  a.Field("button", e.button, {0, std::max(kMouseButtonCount, Input::kPadButtonCount) - 1});
  a.Field("delta", e.delta, kPixels);
  a.Field("pad", e.pad, {0, Input::kMaxPads - 1});
  a.Field("name", e.name);
  a.Field("axis", e.axis, {0, Input::kPadAxisCount - 1});
  a.Field("value", e.value, {-1, 1});
  a.Field("finger", e.finger, {0, 1 << 20});
  a.Field("phase", e.phase);
  a.Field("acceleration", e.acceleration, {-100, 100});
  a.Field("focused", e.focused);
  a.Field("text", e.text);
}

struct Timeline {
  std::optional<std::vector<RawEvent>> events;
};

void Describe(JsonArchive& a, Timeline& t) {
  a.Field("events", t.events);
}

// Turns one event as written into an Event; the first problem becomes the timeline's one error.
class EventReader {
 public:
  // Keeps a reference to the raw event, which has to outlive the reader.
  EventReader(const RawEvent& e, std::string at) : e_(e), at_(std::move(at)) {}

  const std::string& problem() const { return problem_; }
  bool ok() const { return problem_.empty(); }
  void Fail(std::string_view field, std::string message) {
    // Later problems are dropped, so checks may go on with the default value left by an earlier
    // failure without hiding the cause.
    if (!ok()) return;
    // An empty field name blames the event as a whole: 'events[3]' rather than 'events[3].key'.
    problem_ = JsonIssue{field.empty() ? at_ : at_ + "." + std::string(field), std::move(message)}.Text();
  }

  // A field the event's kind needs; marks it used.
  template <typename T>
  T Need(const char* field, const std::optional<T>& v) {
    used_.push_back(field);
    if (!v) {
      Fail(field, "is missing");
      return T{};
    }
    return *v;
  }
  template <typename T>
  T Maybe(const char* field, const std::optional<T>& v, T otherwise) {
    used_.push_back(field);
    return v.value_or(otherwise);
  }
  Vector3 Numbers(const char* field, const std::optional<std::vector<float>>& v, size_t count) {
    const std::vector<float> n = Need(field, v);
    Vector3 out;
    // Covers an earlier failure as well as a missing array, since ok() speaks for the whole event.
    if (!ok()) return out;
    if (n.size() != count) {
      Fail(field, Format("should be {0} numbers", count));
      return out;
    }
    // count may be at most 3, the size of the vector; with 2, z keeps its initial value.
    for (size_t i = 0; i < count; ++i) out[static_cast<int>(i)] = n[i];
    return out;
  }
  void IntegerAtMost(const char* field, int v, int max) {
    if (v > max) Fail(field, Format("= {0} is outside 0..{1}", v, max));
  }

  // Every field present must have been read by the event's kind.
  void RefuseUnused(std::string_view kind) {
    // frame, time and type are not listed because an event of any kind may carry them. A field
    // added to RawEvent must be added here too, or it is never refused.
    const std::pair<const char*, bool> present[] = {{"key", e_.key.has_value()},
                                                    {"down", e_.down.has_value()},
                                                    {"position", e_.position.has_value()},
                                                    {"button", e_.button.has_value()},
                                                    {"delta", e_.delta.has_value()},
                                                    {"pad", e_.pad.has_value()},
                                                    {"name", e_.name.has_value()},
                                                    {"axis", e_.axis.has_value()},
                                                    {"value", e_.value.has_value()},
                                                    {"finger", e_.finger.has_value()},
                                                    {"phase", e_.phase.has_value()},
                                                    {"focused", e_.focused.has_value()},
                                                    {"acceleration", e_.acceleration.has_value()},
                                                    {"text", e_.text.has_value()}};
    for (const auto& [field, there] : present)
      if (there && std::find(used_.begin(), used_.end(), std::string_view(field)) == used_.end())
        Fail(field, Format("is not a field of a {0} event", kind));
  }

 private:
  const RawEvent& e_;
  std::string at_;
  std::string problem_;
  std::vector<std::string_view> used_;
};

// Gives the checked event, or nullopt with problem set. Timing and type are checked first, as the
// type decides which fields to expect; then come the fields of that kind, then leftovers.
std::optional<Event> ReadEvent(const RawEvent& raw, std::string& problem, const std::string& at) {
  EventReader r(raw, at);
  Event e;
  // e.time stays at -1 for a frame event, and Load tells the two sorts apart by that sign.
  if (raw.frame && raw.time)
    r.Fail("time", "is given with a frame: give either, not both");
  else if (raw.frame)
    e.frame = *raw.frame;
  else if (raw.time)
    e.time = *raw.time;
  else
    r.Fail("", "needs a \"frame\" or a \"time\"");

  const std::string type = r.Need("type", raw.type);
  const KindName* kind =
      std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return type == k.name; });
  if (r.ok() && kind == std::end(kKinds)) r.Fail("type", Format("names no event type: '{0}'", type));
  // Has to stop here: kind may be the end of the table, and the next step dereferences it.
  if (!r.ok()) {
    problem = r.problem();
    return std::nullopt;
  }
  e.kind = kind->kind;
  switch (e.kind) {
    case Kind::Key: {
      const std::string name = r.Need("key", raw.key);
      // A name that reads as None is refused as well, since None is no key to press.
      if (std::optional<KeyCode> k = KeyFromName(name); k && *k != KeyCode::None)
        e.key = *k;
      else if (r.ok())
        r.Fail("key", Format("names no key: '{0}'", name));
      e.down = r.Need("down", raw.down);
      break;
    }
    case Kind::MouseMove:
      e.vector = r.Numbers("position", raw.position, 2);
      break;
    case Kind::MouseButton:
      e.index = r.Need("button", raw.button);
      // The shared limit may have let a pad's button number through; with three mouse buttons, 3
      // is refused here.
      r.IntegerAtMost("button", e.index, kMouseButtonCount - 1);
      e.down = r.Need("down", raw.down);
      break;
    case Kind::Scroll:
      e.vector = r.Numbers("delta", raw.delta, 2);
      break;
    case Kind::PadConnect:
      e.index = r.Need("pad", raw.pad);
      e.name = r.Maybe("name", raw.name, std::string());
      // This is also the name Play gives to a pad that it connects by itself.
      if (e.name.empty()) e.name = Format("Scripted pad {0}", e.index);
      break;
    case Kind::PadDisconnect:
      e.index = r.Need("pad", raw.pad);
      break;
    case Kind::PadAxis:
      e.index = r.Need("pad", raw.pad);
      e.item = r.Need("axis", raw.axis);
      e.value = r.Need("value", raw.value);
      break;
    case Kind::PadButton:
      e.index = r.Need("pad", raw.pad);
      e.item = r.Need("button", raw.button);
      e.down = r.Need("down", raw.down);
      break;
    case Kind::Touch: {
      e.index = r.Need("finger", raw.finger);
      const std::string phase = r.Need("phase", raw.phase);
      if (phase == "began")
        e.touch = ScriptedInputSource::TouchStep::Began;
      else if (phase == "moved")
        e.touch = ScriptedInputSource::TouchStep::Moved;
      else if (phase == "ended")
        e.touch = ScriptedInputSource::TouchStep::Ended;
      else if (phase == "canceled")
        e.touch = ScriptedInputSource::TouchStep::Canceled;
      else if (r.ok())
        r.Fail("phase", Format("= '{0}' is not began, moved, ended or canceled", phase));
      // A canceled touch takes no position, so one written there is refused as a leftover.
      if (e.touch != ScriptedInputSource::TouchStep::Canceled) e.vector = r.Numbers("position", raw.position, 2);
      break;
    }
    case Kind::Tilt:
      e.vector = r.Numbers("acceleration", raw.acceleration, 3);
      break;
    case Kind::Focus:
      e.down = r.Need("focused", raw.focused);
      break;
    case Kind::Text:
      e.name = r.Need("text", raw.text);
      break;
  }
  // Comes after the switch, because only then has each field of the kind been marked as used.
  r.RefuseUnused(kind->name);
  if (!r.ok()) {
    problem = r.problem();
    return std::nullopt;
  }
  return e;
}

}  // namespace

// Goes back to the inactive state with both cursors and both clocks at zero, so a second Load
// starts again from frame 1.
void ScriptedInputSource::Clear() {
  events_.clear();
  byFrame_.clear();
  byTime_.clear();
  nextFrame_ = nextTime_ = 0;
  frame_ = 0;
  elapsed_ = 0;
  active_ = false;
}

bool ScriptedInputSource::Load(std::string_view json, std::string_view source) {
  // Cleared before parsing, so any failure below leaves the source empty and inactive.
  Clear();
  auto fail = [&](const std::string& what) {
    Log::Error("input timeline {0}: {1}; the timeline is not played", source, what);
    return false;
  };
  JsonRead<Timeline> read = ReadJson<Timeline>(json);
  if (!read.value) return fail(read.error);
  if (!read.value->events) return fail("expected an object with an \"events\" array");
  const std::vector<RawEvent>& raw = *read.value->events;
  const std::vector<int> lines = detail::ArrayElementLines(json, "events");
  auto lineOf = [&](size_t i) { return i < lines.size() ? lines[i] : 0; };
  // Reading issues end the load before ReadEvent, which would otherwise judge events whose fields
  // did not read properly.
  if (!read.issues.empty()) {
    // "events[3].key" lies on the line of event 3.
    const JsonIssue& issue = read.issues.front();
    constexpr std::string_view kPrefix = "events[";
    // strtoul stops at the closing bracket, so "events[12].key" gives 12.
    if (issue.path.compare(0, kPrefix.size(), kPrefix) == 0)
      return fail(Format("line {0}, {1}", lineOf(std::strtoul(issue.path.c_str() + kPrefix.size(), nullptr, 10)),
                         issue.Text()));
    return fail(issue.Text());
  }
  // Collected in a local list, so events_ is filled only after the last event has passed.
  std::vector<Event> events;
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string problem;
    std::optional<Event> e = ReadEvent(raw[i], problem, Format("events[{0}]", i));
    if (!e) return fail(Format("line {0}, {1}", lineOf(i), problem));
    events.push_back(std::move(*e));
  }

  events_ = std::move(events);
  // The lists hold indices and leave events_ in file order. An event at time 0 goes to byTime_,
  // since only a negative time marks a frame event.
  for (size_t i = 0; i < events_.size(); ++i) (events_[i].time < 0 ? byFrame_ : byTime_).push_back(i);
  std::stable_sort(byFrame_.begin(), byFrame_.end(),
                   [&](size_t a, size_t b) { return events_[a].frame < events_[b].frame; });
  std::stable_sort(byTime_.begin(), byTime_.end(),
                   [&](size_t a, size_t b) { return events_[a].time < events_[b].time; });
  active_ = true;
  return true;
}

bool ScriptedInputSource::LoadFile(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = ReadTextFile(file, why);
  if (!text) {
    Log::Error("input timeline {0}: cannot be read ({1}); the timeline is not played", file.string(), why);
    // Load was not reached, so its Clear has not run and an older timeline would go on playing.
    Clear();
    return false;
  }
  return Load(*text, file.string());
}

void ScriptedInputSource::Poll(Runtime& runtime, Input& input) {
  if (!active_) return;
  // Counted before the comparison below, so the first Poll after loading is frame 1.
  ++frame_;
  elapsed_ += runtime.time().unscaledDeltaTime();
  // Sums of frame times drift by a few ulps; an event at 0.5 s must not slip a frame for it.
  constexpr double kTimeSlack = 1e-6;
  std::vector<size_t> due;
  while (nextFrame_ < byFrame_.size() && events_[byFrame_[nextFrame_]].frame <= frame_)
    due.push_back(byFrame_[nextFrame_++]);
  // One frame can take several events: a first frame of 0.05 s plays those at 0.01 and 0.04 s
  // together. Stopping at the first event not yet due works only because the list is sorted.
  while (nextTime_ < byTime_.size() && events_[byTime_[nextTime_]].time <= elapsed_ + kTimeSlack)
    due.push_back(byTime_[nextTime_++]);
  // Indices follow file order, so sorting them merges the two queues back into it; without this,
  // frame events would all go before time events.
  std::sort(due.begin(), due.end());
  for (size_t i : due) Play(events_[i], runtime, input);
}

void ScriptedInputSource::Play(const Event& e, Runtime& runtime, Input& input) {
  const Vector2 xy(e.vector.x, e.vector.y);
  const bool padEvent = e.kind == Kind::PadAxis || e.kind == Kind::PadButton;
  // Makes sure the pad is there before its axis or button is set. A disconnect is not counted as
  // such an event and connects nothing.
  if (padEvent && !input.padConnected(e.index)) input.ConnectPad(e.index, Format("Scripted pad {0}", e.index));
  switch (e.kind) {
    case Kind::Key:
      input.SetKey(e.key, e.down);
      break;
    case Kind::MouseMove:
      input.SetMousePosition(xy);
      break;
    case Kind::MouseButton:
      input.SetMouseButton(e.index, e.down);
      break;
    case Kind::Scroll:
      input.AddScroll(xy);
      break;
    case Kind::PadConnect:
      input.ConnectPad(e.index, e.name);
      break;
    case Kind::PadDisconnect:
      input.DisconnectPad(e.index);
      break;
    case Kind::PadAxis:
      input.SetPadAxis(e.index, e.item, e.value);
      break;
    case Kind::PadButton:
      input.SetPadButton(e.index, e.item, e.down);
      break;
    case Kind::Touch:
      switch (e.touch) {
        case TouchStep::Began:
          input.BeginTouch(e.index, xy);
          break;
        case TouchStep::Moved:
          input.MoveTouch(e.index, xy);
          break;
        case TouchStep::Ended:
          input.EndTouch(e.index, xy);
          break;
        case TouchStep::Canceled:
          input.CancelTouch(e.index);
          break;
      }
      break;
    case Kind::Tilt:
      input.SetAcceleration(e.vector);
      break;
    case Kind::Focus:
      // Held input is let go before the runtime is told that focus is gone; gaining focus releases
      // nothing.
      if (!e.down) input.ReleaseAll();
      runtime.SetFocus(e.down);
      break;
    case Kind::Text:
      input.AddText(e.name);
      break;
  }
}

}  // namespace engine
