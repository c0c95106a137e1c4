#include "engine/input/input_axis.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/json_lines.h"

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr int kMouseAxisCount = 3;
constexpr int kMaxPadAxis = 5;  // the six game-controller axes, 0..5
constexpr int kMaxJoyNum = 8;

// Reads one entry; the first bad field logs the error and fails the entry.
class EntryReader {
 public:
  EntryReader(const Json& entry, std::string where) : entry_(entry), where_(std::move(where)) {}

  bool ok() const { return ok_; }

  void Fail(std::string_view field, std::string_view problem) {
    if (!ok_) return;
    ok_ = false;
    if (field.empty())
      Log::Error("{0}: {1}", where_, problem);
    else
      Log::Error("{0}.{1}: {2}", where_, field, problem);
  }

  const Json* Find(const char* key, const char* expected, bool (Json::*check)() const) {
    auto it = entry_.find(key);
    if (it == entry_.end()) return nullptr;
    if (!((*it).*check)()) {
      Fail(key, Format("should be {0}, found {1}", expected, it->type_name()));
      return nullptr;
    }
    return &*it;
  }
  void Text(const char* key, std::string& out) {
    if (const Json* j = Find(key, "a string", &Json::is_string)) out = j->get<std::string>();
  }
  void Key(const char* key, KeyCode& out) {
    const Json* j = Find(key, "a key name", &Json::is_string);
    if (!j) return;
    const std::string name = j->get<std::string>();
    if (std::optional<KeyCode> k = KeyFromName(name))
      out = *k;
    else
      Fail(key, Format("unknown key name '{0}'", name));
  }
  void Number(const char* key, float& out, float min, float max) {
    const Json* j = Find(key, "a number", &Json::is_number);
    if (!j) return;
    const double v = j->get<double>();
    if (v < min || v > max)
      Fail(key, Format("{0} is outside {1}..{2}", v, min, max));
    else
      out = static_cast<float>(v);
  }
  void Whole(const char* key, int& out, int min, int max) {
    const Json* j = Find(key, "a whole number", &Json::is_number_integer);
    if (!j) return;
    const long long v = j->get<long long>();
    if (v < min || v > max)
      Fail(key, Format("{0} is outside {1}..{2}", v, min, max));
    else
      out = static_cast<int>(v);
  }
  void Flag(const char* key, bool& out) {
    if (const Json* j = Find(key, "true or false", &Json::is_boolean)) out = j->get<bool>();
  }
  void RefuseUnknown(std::initializer_list<std::string_view> known) {
    for (auto it = entry_.begin(); it != entry_.end(); ++it) {
      bool found = false;
      for (std::string_view k : known) found = found || it.key() == k;
      if (!found) Fail(it.key(), "unknown field");
    }
  }

 private:
  const Json& entry_;
  std::string where_;
  bool ok_ = true;
};

std::optional<AxisType> AxisTypeFromName(std::string_view name) {
  if (name == "key") return AxisType::KeyOrMouseButton;
  if (name == "mouse") return AxisType::MouseMovement;
  if (name == "joystick") return AxisType::JoystickAxis;
  return std::nullopt;
}

std::optional<InputAxis> ReadAxis(const Json& entry, std::string where) {
  EntryReader r(entry, std::move(where));
  if (!entry.is_object()) {
    r.Fail("", Format("should be an object, found {0}", entry.type_name()));
    return std::nullopt;
  }
  r.RefuseUnknown({"name", "descriptiveName", "positiveButton", "negativeButton", "altPositiveButton",
                   "altNegativeButton", "gravity", "sensitivity", "dead", "snap", "invert", "type", "axis", "joyNum"});
  InputAxis a;
  r.Text("name", a.name);
  if (r.ok() && a.name.empty()) r.Fail("name", "is missing");
  r.Text("descriptiveName", a.descriptiveName);
  r.Key("positiveButton", a.positiveButton);
  r.Key("negativeButton", a.negativeButton);
  r.Key("altPositiveButton", a.altPositiveButton);
  r.Key("altNegativeButton", a.altNegativeButton);
  r.Number("gravity", a.gravity, 0, 1e6f);
  r.Number("sensitivity", a.sensitivity, 0, 1e6f);
  r.Number("dead", a.dead, 0, 0.99f);
  r.Flag("snap", a.snap);
  r.Flag("invert", a.invert);
  std::string type = "key";
  r.Text("type", type);
  if (std::optional<AxisType> t = AxisTypeFromName(type))
    a.type = *t;
  else
    r.Fail("type", Format("'{0}' is not key, mouse or joystick", type));
  const int maxAxis = a.type == AxisType::MouseMovement ? kMouseAxisCount - 1 : kMaxPadAxis;
  r.Whole("axis", a.axis, 0, maxAxis);
  r.Whole("joyNum", a.joyNum, 0, kMaxJoyNum);
  if (!r.ok()) return std::nullopt;
  return a;
}

}  // namespace

std::optional<std::vector<InputAxis>> ParseInputAxes(std::string_view text, std::string_view source) {
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    Log::Error("{0}: {1}", source, detail::ParseErrorText(text, e.byte, e.what()));
    return std::nullopt;
  }
  auto axes = doc.is_object() ? doc.find("axes") : doc.end();
  if (!doc.is_object() || axes == doc.end() || !axes->is_array()) {
    Log::Error("{0}: expected an object with an \"axes\" array", source);
    return std::nullopt;
  }
  const std::vector<int> lines = detail::ArrayElementLines(text, "axes");
  std::vector<InputAxis> out;
  for (size_t i = 0; i < axes->size(); ++i) {
    const int line = i < lines.size() ? lines[i] : 0;
    if (auto a = ReadAxis((*axes)[i], Format("{0}: line {1}, axes[{2}]", source, line, i)))
      out.push_back(std::move(*a));
  }
  return out;
}

std::string ToText(AxisType type) {
  switch (type) {
    case AxisType::KeyOrMouseButton:
      return "key";
    case AxisType::MouseMovement:
      return "mouse";
    case AxisType::JoystickAxis:
      return "joystick";
  }
  return "?";
}

}  // namespace engine
