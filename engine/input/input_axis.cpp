/*
 * Turns the JSON text of an axis table into InputAxis values and logs whatever has to be dropped.
 * ReadJson fills optional fields through the Describe overloads, ParseInputAxes files the reader's
 * issues under the entry they belong to, and ToAxis then converts the entries that came through
 * without one. Numeric ranges are given in Describe, while checks that need a name lookup or two
 * fields together sit in ToAxis. Line numbers for the messages come from a separate scan of the
 * same text.
 */
#include "engine/input/input_axis.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/input/json_lines.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"

namespace engine {

namespace {

// A count, so the mouse accepts 0..2; the two limits below are themselves the highest accepted
// values.
constexpr int kMouseAxisCount = 3;
constexpr int kMaxPadAxis = 5;  // the six game-controller axes, 0..5
// 0 means every pad and 1..8 mean slots 0..7, so this has to stay in step with Input::kMaxPads.
constexpr int kMaxJoyNum = 8;

// An entry as written; what is missing keeps InputAxis's default.
struct AxisEntry {
  std::optional<std::string> name, descriptiveName, positiveButton, negativeButton, altPositiveButton,
      altNegativeButton, type;
  std::optional<float> gravity, sensitivity, dead;
  std::optional<bool> snap, invert;
  std::optional<int> axis, joyNum;
};

void Describe(JsonArchive& a, AxisEntry& e) {
  a.Field("name", e.name);
  a.Field("descriptiveName", e.descriptiveName);
  a.Field("positiveButton", e.positiveButton);
  a.Field("negativeButton", e.negativeButton);
  a.Field("altPositiveButton", e.altPositiveButton);
  a.Field("altNegativeButton", e.altNegativeButton);
  a.Field("gravity", e.gravity, {0, 1e6});
  a.Field("sensitivity", e.sensitivity, {0, 1e6});
  // The cap stays below 1 so that some travel is left outside the dead zone to stretch back to
  // 0..1.
  a.Field("dead", e.dead, {0, 0.99});
  a.Field("snap", e.snap);
  a.Field("invert", e.invert);
  a.Field("type", e.type);
  // Uses the wider game-pad range, because which limit applies depends on the entry's type; ToAxis
  // narrows it for the mouse.
  a.Field("axis", e.axis, {0, kMaxPadAxis});
  a.Field("joyNum", e.joyNum, {0, kMaxJoyNum});
}

struct AxisTable {
  std::optional<std::vector<AxisEntry>> axes;
};

void Describe(JsonArchive& a, AxisTable& t) {
  a.Field("axes", t.axes);
}

std::optional<AxisType> AxisTypeFromName(std::string_view name) {
  if (name == "key") return AxisType::KeyOrMouseButton;
  if (name == "mouse") return AxisType::MouseMovement;
  if (name == "joystick") return AxisType::JoystickAxis;
  return std::nullopt;
}

// The entry as an axis, or the first thing wrong with it ("'axes[3].type' ..." ).
std::optional<InputAxis> ToAxis(const AxisEntry& e, const std::string& at, std::string& problem) {
  // Fills `problem` and yields nullopt, so a check can report and leave in one return.
  auto fail = [&](std::string_view field, std::string message) {
    problem = JsonIssue{at + "." + std::string(field), std::move(message)}.Text();
    return std::nullopt;
  };
  InputAxis a;
  a.name = e.name.value_or("");
  if (a.name.empty()) return fail("name", "is missing");
  a.descriptiveName = e.descriptiveName.value_or("");
  const std::pair<const char*, const std::optional<std::string>*> keys[] = {
      {"positiveButton", &e.positiveButton},
      {"negativeButton", &e.negativeButton},
      {"altPositiveButton", &e.altPositiveButton},
      {"altNegativeButton", &e.altNegativeButton}};
  // Parallel to `keys`: the same index must mean the same button in both, or a key ends up in the
  // wrong field.
  KeyCode* targets[] = {&a.positiveButton, &a.negativeButton, &a.altPositiveButton, &a.altNegativeButton};
  for (size_t i = 0; i < std::size(keys); ++i) {
    if (!*keys[i].second) continue;
    // A blank name comes back as KeyCode::None and counts as no key; a name the key table lacks
    // rejects the whole entry.
    std::optional<KeyCode> k = KeyFromName(**keys[i].second);
    if (!k) return fail(keys[i].first, Format("names no key: '{0}'", **keys[i].second));
    *targets[i] = *k;
  }
  a.gravity = e.gravity.value_or(a.gravity);
  a.sensitivity = e.sensitivity.value_or(a.sensitivity);
  a.dead = e.dead.value_or(a.dead);
  a.snap = e.snap.value_or(a.snap);
  a.invert = e.invert.value_or(a.invert);
  const std::string type = e.type.value_or("key");
  std::optional<AxisType> t = AxisTypeFromName(type);
  if (!t) return fail("type", Format("= '{0}' is not key, mouse or joystick", type));
  a.type = *t;
  a.axis = e.axis.value_or(a.axis);
  // Axis 3 is within the 0..5 given in Describe, but with type mouse it is refused here as outside
  // 0..2.
  if (a.type == AxisType::MouseMovement && a.axis >= kMouseAxisCount)
    return fail("axis", Format("= {0} is outside 0..{1} for the mouse", a.axis, kMouseAxisCount - 1));
  a.joyNum = e.joyNum.value_or(a.joyNum);
  return a;
}

// The entry an issue's path lies in ("axes[3].gravity" is in entry 3), or -1 for the table itself.
long EntryOf(const std::string& path) {
  constexpr std::string_view kPrefix = "axes[";
  if (path.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  // strtol stops at the closing bracket, so "axes[12].dead" gives 12.
  return std::strtol(path.c_str() + kPrefix.size(), nullptr, 10);
}

}  // namespace

std::optional<std::vector<InputAxis>> ParseInputAxes(std::string_view text, std::string_view source) {
  JsonRead<AxisTable> read = ReadJson<AxisTable>(text);
  if (!read.value) {
    Log::Error("{0}: {1}", source, read.error);
    return std::nullopt;
  }
  const std::optional<std::vector<AxisEntry>>& entries = read.value->axes;
  if (!entries) {
    Log::Error("{0}: expected an object with an \"axes\" array", source);
    return std::nullopt;
  }
  // The first problem of each entry leaves that entry out; one about the table is only said.
  std::vector<std::string> problems(entries->size());
  // Has to run before the conversion loop, which skips ToAxis for an entry that already has a
  // problem and logs the reader's message instead.
  for (const JsonIssue& issue : read.issues) {
    const long entry = EntryOf(issue.path);
    if (entry < 0 || static_cast<size_t>(entry) >= problems.size())
      Log::Error("{0}: {1}", source, issue.Text());
    else if (problems[static_cast<size_t>(entry)].empty())
      problems[static_cast<size_t>(entry)] = issue.Text();
  }
  // Placed after the early returns because the scan needs valid JSON with an object at the top.
  const std::vector<int> lines = detail::ArrayElementLines(text, "axes");
  std::vector<InputAxis> out;
  for (size_t i = 0; i < entries->size(); ++i) {
    std::string& problem = problems[i];
    std::optional<InputAxis> axis;
    if (problem.empty()) axis = ToAxis((*entries)[i], Format("axes[{0}]", i), problem);
    if (axis) {
      out.push_back(std::move(*axis));
      continue;
    }
    Log::Error("{0}: line {1}, {2}; the entry is left out", source, i < lines.size() ? lines[i] : 0, problem);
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
  // Reached only by a value cast from outside the enumerators.
  return "?";
}

}  // namespace engine
