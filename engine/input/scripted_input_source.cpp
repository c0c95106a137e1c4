#include "engine/input/scripted_input_source.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/json_lines.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {

using Json = nlohmann::json;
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
    {Kind::Tilt, "tilt"},       {Kind::Focus, "focus"},
};

// Reads the fields of one event; the first problem becomes the timeline's one error.
class EventReader {
 public:
  EventReader(const Json& e, std::string& error, std::string where) : e_(e), error_(error), where_(std::move(where)) {}

  bool ok() const { return error_.empty(); }
  void Fail(std::string_view field, std::string_view problem) {
    if (!ok()) return;
    error_ = field.empty() ? Format("{0}: {1}", where_, problem) : Format("{0}.{1}: {2}", where_, field, problem);
  }
  bool Has(const char* key) const { return e_.contains(key); }

  const Json* Get(const char* key, const char* expected, bool (Json::*check)() const, bool required) {
    if (!ok()) return nullptr;
    auto it = e_.find(key);
    if (it == e_.end()) {
      if (required) Fail(key, "is missing");
      return nullptr;
    }
    if (!((*it).*check)()) {
      Fail(key, Format("should be {0}, found {1}", expected, it->type_name()));
      return nullptr;
    }
    used_.push_back(key);
    return &*it;
  }
  std::string Text(const char* key, bool required = true) {
    const Json* j = Get(key, "a string", &Json::is_string, required);
    return j ? j->get<std::string>() : std::string();
  }
  bool Flag(const char* key) {
    const Json* j = Get(key, "true or false", &Json::is_boolean, true);
    return j && j->get<bool>();
  }
  long long Whole(const char* key, long long min, long long max) {
    const Json* j = Get(key, "a whole number", &Json::is_number_integer, true);
    if (!j) return min;
    const long long v = j->get<long long>();
    if (v < min || v > max) Fail(key, Format("{0} is outside {1}..{2}", v, min, max));
    return v;
  }
  double Number(const char* key, double min, double max) {
    const Json* j = Get(key, "a number", &Json::is_number, true);
    if (!j) return min;
    const double v = j->get<double>();
    if (!(v >= min && v <= max)) Fail(key, Format("{0} is outside {1}..{2}", v, min, max));
    return v;
  }
  Vector3 Numbers(const char* key, size_t count) {
    const Json* j = Get(key, "an array of numbers", &Json::is_array, true);
    Vector3 out;
    if (!j) return out;
    bool good = j->size() == count;
    for (size_t i = 0; good && i < count; ++i) {
      good = (*j)[i].is_number();
      if (good) out[static_cast<int>(i)] = (*j)[i].get<float>();
    }
    if (!good) Fail(key, Format("should be an array of {0} numbers", count));
    return out;
  }
  // Every field present must have been read by the event's kind.
  void RefuseUnused() {
    for (auto it = e_.begin(); ok() && it != e_.end(); ++it)
      if (std::find(used_.begin(), used_.end(), it.key()) == used_.end())
        Fail(it.key(), "unknown field for this event");
  }

 private:
  const Json& e_;
  std::string& error_;
  std::string where_;
  std::vector<std::string> used_;
};

constexpr long long kMaxFrame = 1LL << 40;

std::optional<Event> ReadEvent(const Json& j, std::string& error, std::string where) {
  EventReader r(j, error, std::move(where));
  if (!j.is_object()) {
    r.Fail("", Format("should be an object, found {0}", j.type_name()));
    return std::nullopt;
  }
  Event e;
  if (r.Has("frame") && r.Has("time"))
    r.Fail("time", "give either frame or time, not both");
  else if (r.Has("frame"))
    e.frame = r.Whole("frame", 1, kMaxFrame);
  else if (r.Has("time"))
    e.time = r.Number("time", 0, 1e9);
  else
    r.Fail("", "needs a \"frame\" or a \"time\"");

  const std::string type = r.Text("type");
  if (!r.ok()) return std::nullopt;
  const KindName* kind =
      std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return type == k.name; });
  if (kind == std::end(kKinds)) {
    r.Fail("type", Format("unknown event type '{0}'", type));
    return std::nullopt;
  }
  e.kind = kind->kind;
  switch (e.kind) {
    case Kind::Key: {
      const std::string name = r.Text("key");
      if (std::optional<KeyCode> k = KeyFromName(name); k && *k != KeyCode::None)
        e.key = *k;
      else if (r.ok())
        r.Fail("key", Format("unknown key name '{0}'", name));
      e.down = r.Flag("down");
      break;
    }
    case Kind::MouseMove:
      e.vector = r.Numbers("position", 2);
      break;
    case Kind::MouseButton:
      e.index = static_cast<int>(r.Whole("button", 0, kMouseButtonCount - 1));
      e.down = r.Flag("down");
      break;
    case Kind::Scroll:
      e.vector = r.Numbers("delta", 2);
      break;
    case Kind::PadConnect:
      e.index = static_cast<int>(r.Whole("pad", 0, Input::kMaxPads - 1));
      e.name = r.Text("name", false);
      if (e.name.empty()) e.name = Format("Scripted pad {0}", e.index);
      break;
    case Kind::PadDisconnect:
      e.index = static_cast<int>(r.Whole("pad", 0, Input::kMaxPads - 1));
      break;
    case Kind::PadAxis:
      e.index = static_cast<int>(r.Whole("pad", 0, Input::kMaxPads - 1));
      e.item = static_cast<int>(r.Whole("axis", 0, Input::kPadAxisCount - 1));
      e.value = static_cast<float>(r.Number("value", -1, 1));
      break;
    case Kind::PadButton:
      e.index = static_cast<int>(r.Whole("pad", 0, Input::kMaxPads - 1));
      e.item = static_cast<int>(r.Whole("button", 0, Input::kPadButtonCount - 1));
      e.down = r.Flag("down");
      break;
    case Kind::Touch: {
      e.index = static_cast<int>(r.Whole("finger", 0, 1 << 20));
      const std::string phase = r.Text("phase");
      if (phase == "began")
        e.touch = ScriptedInputSource::TouchStep::Began;
      else if (phase == "moved")
        e.touch = ScriptedInputSource::TouchStep::Moved;
      else if (phase == "ended")
        e.touch = ScriptedInputSource::TouchStep::Ended;
      else if (phase == "canceled")
        e.touch = ScriptedInputSource::TouchStep::Canceled;
      else if (r.ok())
        r.Fail("phase", Format("'{0}' is not began, moved, ended or canceled", phase));
      if (e.touch != ScriptedInputSource::TouchStep::Canceled) e.vector = r.Numbers("position", 2);
      break;
    }
    case Kind::Tilt:
      e.vector = r.Numbers("acceleration", 3);
      break;
    case Kind::Focus:
      e.down = r.Flag("focused");
      break;
  }
  r.RefuseUnused();
  if (!r.ok()) return std::nullopt;
  return e;
}

}  // namespace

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
  Clear();

  Json doc;
  try {
    doc = Json::parse(json.begin(), json.end());
  } catch (const Json::parse_error& e) {
    Log::Error("input timeline {0}: {1}; the timeline is not played", source,
               detail::ParseErrorText(json, e.byte, e.what()));
    return false;
  }
  auto list = doc.is_object() ? doc.find("events") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) {
    Log::Error("input timeline {0}: expected an object with an \"events\" array; the timeline is not played", source);
    return false;
  }
  const std::vector<int> lines = detail::ArrayElementLines(json, "events");
  std::string error;
  std::vector<Event> events;
  for (size_t i = 0; i < list->size(); ++i) {
    const int line = i < lines.size() ? lines[i] : 0;
    std::optional<Event> e = ReadEvent((*list)[i], error, Format("line {0}, events[{1}]", line, i));
    if (!e) {
      Log::Error("input timeline {0}: {1}; the timeline is not played", source, error);
      return false;
    }
    events.push_back(std::move(*e));
  }

  events_ = std::move(events);
  for (size_t i = 0; i < events_.size(); ++i) (events_[i].time < 0 ? byFrame_ : byTime_).push_back(i);
  std::stable_sort(byFrame_.begin(), byFrame_.end(),
                   [&](size_t a, size_t b) { return events_[a].frame < events_[b].frame; });
  std::stable_sort(byTime_.begin(), byTime_.end(),
                   [&](size_t a, size_t b) { return events_[a].time < events_[b].time; });
  active_ = true;
  return true;
}

bool ScriptedInputSource::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("input timeline {0}: cannot be read; the timeline is not played", file.string());
    Clear();
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Load(text.str(), file.string());
}

void ScriptedInputSource::Poll(Runtime& runtime, Input& input) {
  if (!active_) return;
  ++frame_;
  elapsed_ += runtime.time().unscaledDeltaTime();
  // Sums of frame times drift by a few ulps; an event at 0.5 s must not slip a frame for it.
  constexpr double kTimeSlack = 1e-6;
  std::vector<size_t> due;
  while (nextFrame_ < byFrame_.size() && events_[byFrame_[nextFrame_]].frame <= frame_)
    due.push_back(byFrame_[nextFrame_++]);
  while (nextTime_ < byTime_.size() && events_[byTime_[nextTime_]].time <= elapsed_ + kTimeSlack)
    due.push_back(byTime_[nextTime_++]);
  std::sort(due.begin(), due.end());
  for (size_t i : due) Play(events_[i], runtime, input);
}

void ScriptedInputSource::Play(const Event& e, Runtime& runtime, Input& input) {
  const Vector2 xy(e.vector.x, e.vector.y);
  const bool padEvent = e.kind == Kind::PadAxis || e.kind == Kind::PadButton;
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
      if (!e.down) input.ReleaseAll();
      runtime.SetFocus(e.down);
      break;
  }
}

}  // namespace engine
