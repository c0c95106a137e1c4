/*
 * Writes JSON straight into a string, and reads it by moving a cursor through a parsed document.
 * Both directions keep the path to the current value, so a warning or issue can name the spot,
 * such as 'events[3].key'. When writing, Begin and End calls must pair, and a key or separator
 * goes before each value inside a container. When reading, the cursor enters a child, the value is
 * checked and fetched there, and Leave goes back. A value that does not fit adds an issue and
 * reading can go on, while text that does not parse yields no archive.
 */
#include "engine/json/json_archive.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/json/json_document.h"

namespace engine {

namespace {

// The largest size_t marks a step as a key, so it cannot serve as an array index.
constexpr size_t kKeyStep = static_cast<size_t>(-1);

// One step of the path to the value being read or written: a key, or an index into an array.
struct PathStep {
  // A view, not a copy: the key's characters have to stay alive while the step is on the path.
  std::string_view key;
  size_t index = kKeyStep;
};

std::string PathText(const std::vector<PathStep>& path) {
  std::string out;
  for (const PathStep& step : path) {
    if (step.index != kKeyStep) {
      out += '[' + std::to_string(step.index) + ']';
    } else {
      if (!out.empty()) out += '.';
      out += step.key;
    }
  }
  return out;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one (overlong forms,
// surrogates and code points past U+10FFFF are refused, as JSON readers refuse them).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    // After E0, a second byte under A0 would make an overlong form; after ED, one above 9F would
    // make a surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    // After F0, a second byte under 90 would be overlong; after F4, one above 8F would pass
    // U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its later bytes are read.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

// Appends s as a JSON string literal. Non-ASCII text stays as it is (compact and readable); bytes that
// are not UTF-8 become U+FFFD, since no JSON reader would take the file back otherwise.
bool AppendString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  bool valid = true;
  out += '"';
  // Start of the run of bytes not yet copied. The run goes out in one append when something must
  // be escaped or replaced, and at the end.
  size_t plainStart = 0;
  auto flush = [&](size_t end) { out.append(s.data() + plainStart, end - plainStart); };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t n = Utf8SequenceLength(s, i);
      if (n > 0) {
        i += n;
        continue;
      }
      flush(i);
      out += "\xEF\xBF\xBD";
      valid = false;
      // Skips just one byte, so a broken sequence can give several marks: E2 82 at the end of the
      // text gives two.
      plainStart = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    plainStart = ++i;
  }
  flush(s.size());
  out += '"';
  return valid;
}

// Uses std::to_chars, which gives the shortest text that reads back as the same value of type T.
// The type matters: 0.1f gives 0.1, while the same value held as a double would give
// 0.10000000149011612.
template <typename T>
void AppendShortest(std::string& out, T v) {
  if constexpr (std::is_floating_point_v<T>) {
    // "-0" would read back as the integer 0 and lose its sign.
    if (v == 0 && std::signbit(v)) {
      out += "-0.0";
      return;
    }
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec == std::errc()) out.append(buf, end);
}

// nlohmann says "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error ...";
// the log line gives "at byte 11 (line 1, column 11): syntax error ...".
std::string ParseErrorText(std::string_view what, size_t byte) {
  if (!what.empty() && what.front() == '[') {
    size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  std::string out = "at byte " + std::to_string(byte);
  constexpr std::string_view kPrefix = "parse error at ";
  size_t colon = what.find(": ");
  if (what.substr(0, kPrefix.size()) == kPrefix && colon != std::string_view::npos) {
    out += " (";
    out += what.substr(kPrefix.size(), colon - kPrefix.size());
    out += ')';
    // Leaves the colon and space in place, and they join the position to the message.
    what.remove_prefix(colon);
  } else {
    out += ": ";
  }
  out += what;
  return out;
}

}  // namespace

std::string JsonIssue::Text() const {
  return path.empty() ? message : "'" + path + "' " + message;
}

// Serves both directions. While reading, nodes and hints have one entry more than path, because
// the top level has a node but no step. While writing, empty and path grow and shrink together.
struct JsonArchive::State {
  std::string source;
  std::vector<PathStep> path;
  std::vector<JsonIssue> issues;
  const JsonRange* range = nullptr;  // of the field being read

  // Writing: the text, and for each open object or array whether anything was written in it yet.
  std::string out;
  std::vector<bool> empty;

  // Reading: the parsed text, the node for each step of `path` (front is the top level), and for each
  // the member where the next key lookup starts.
  JsonDocument doc;
  std::vector<JsonDocument::NodeId> nodes;
  std::vector<std::uint32_t> hints;
  std::vector<bool> read;  // per member of every object: a field asked for it

  // Turns the path into text at once, since path changes as the cursor moves on.
  void Issue(std::string message) { issues.push_back({PathText(path), std::move(message)}); }

  const JsonDocument::Node& Node() const { return doc.At(nodes.back()); }
  void Push(JsonDocument::NodeId id) {
    nodes.push_back(id);
    hints.push_back(0);
  }
};

JsonArchive::JsonArchive(bool reading, std::unique_ptr<State> state) : state_(std::move(state)), reading_(reading) {}
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
JsonArchive::~JsonArchive() = default;
JsonArchive::JsonArchive(JsonArchive&&) noexcept = default;
JsonArchive& JsonArchive::operator=(JsonArchive&&) noexcept = default;

JsonArchive JsonArchive::ForWriting() {
  auto state = std::make_unique<State>();
  state->source = "output";
  return JsonArchive(false, std::move(state));
}

std::optional<JsonArchive> JsonArchive::ForReading(std::string_view text, std::string& error) {
  auto state = std::make_unique<State>();
  std::string why;
  size_t errorByte = 0;
  // A parse failure goes back through error; issues are only for text that parsed.
  std::optional<JsonDocument> doc = JsonDocument::Parse(text, why, errorByte);
  if (!doc) {
    error = "malformed " + ParseErrorText(why, errorByte);
    return std::nullopt;
  }
  state->doc = std::move(*doc);
  // One flag per member in the whole document: EnterKey sets them, and ReportUnreadKeys looks for
  // those still unset.
  state->read.assign(state->doc.MemberCount(), false);
  state->Push(JsonDocument::kRoot);
  return JsonArchive(true, std::move(state));
}

std::string JsonArchive::TakeText() {
  // Moves the text out, so it is to be called once, after the last write.
  return std::move(state_->out);
}

// ---- Writing ----

void JsonArchive::WriteKey(std::string_view key) {
  State& s = *state_;
  if (!s.empty.empty()) {
    if (!s.empty.back()) s.out += ',';
    s.empty.back() = false;
    // Set before the key is written, so a warning about bad bytes names this key. The same step is
    // reused for each member in turn.
    s.path.back() = PathStep{key};
  }
  if (!AppendString(s.out, key))
    Log::Warning("JSON {0}: key '{1}' is not UTF-8; bad bytes written as U+FFFD", s.source, PathText(s.path));
  s.out += ':';
}

void JsonArchive::WriteElementSeparator() {
  State& s = *state_;
  if (s.empty.empty()) return;
  PathStep& step = s.path.back();
  if (s.empty.back()) {
    // The first element turns the placeholder step into an index, and later elements count up from
    // it.
    step.index = 0;
  } else {
    s.out += ',';
    ++step.index;
  }
  s.empty.back() = false;
}

void JsonArchive::BeginObject() {
  state_->out += '{';
  state_->empty.push_back(true);
  // A placeholder until WriteKey names a member; pushed now so that EndObject has a step to pop
  // even for an empty object.
  state_->path.push_back(PathStep{});
}

void JsonArchive::BeginArray() {
  state_->out += '[';
  state_->empty.push_back(true);
  state_->path.push_back(PathStep{});
}

void JsonArchive::EndObject() {
  state_->out += '}';
  state_->empty.pop_back();
  state_->path.pop_back();
}

void JsonArchive::EndArray() {
  state_->out += ']';
  state_->empty.pop_back();
  state_->path.pop_back();
}

void JsonArchive::WriteNull() {
  state_->out += "null";
}
void JsonArchive::Write(bool v) {
  state_->out += v ? "true" : "false";
}

void JsonArchive::WriteInteger(long long v) {
  AppendShortest(state_->out, v);
}

void JsonArchive::Write(float v) {
  if (!std::isfinite(v)) {
    Log::Warning("JSON {0}: '{1}' is {2}, which JSON cannot hold; written as null", state_->source,
                 PathText(state_->path), v);
    WriteNull();
    return;
  }
  AppendShortest(state_->out, v);
}

void JsonArchive::Write(double v) {
  if (!std::isfinite(v)) {
    Log::Warning("JSON {0}: '{1}' is {2}, which JSON cannot hold; written as null", state_->source,
                 PathText(state_->path), v);
    WriteNull();
    return;
  }
  AppendShortest(state_->out, v);
}

void JsonArchive::Write(std::string_view v) {
  if (!AppendString(state_->out, v))
    Log::Warning("JSON {0}: '{1}' is not UTF-8; bad bytes written as U+FFFD", state_->source, PathText(state_->path));
}

// ---- Reading ----

namespace {

using Kind = JsonDocument::Kind;

// A Float is called a number, so 2.5 in an integer field reads "should be an integer, found a
// number".
const char* KindText(const JsonDocument::Node& n) {
  switch (n.kind) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "a boolean";
    case Kind::Integer:
    case Kind::Unsigned:
      return "an integer";
    case Kind::Float:
      return "a number";
    case Kind::String:
      return "a string";
    case Kind::Array:
      return "an array";
    case Kind::Object:
      return "an object";
  }
  return "something else";
}

bool IsNumber(const JsonDocument::Node& n) {
  return n.kind == Kind::Integer || n.kind == Kind::Unsigned || n.kind == Kind::Float;
}

double NumberOf(const JsonDocument::Node& n) {
  switch (n.kind) {
    case Kind::Integer:
      return static_cast<double>(n.integer);
    case Kind::Unsigned:
      return static_cast<double>(n.unsignedValue);
    default:
      return n.number;
  }
}

// Prints whole numbers from their own type, so a message shows digits that a double might have
// rounded.
std::string NumberText(const JsonDocument::Node& n) {
  switch (n.kind) {
    case Kind::Integer:
      return ToText(static_cast<long long>(n.integer));
    case Kind::Unsigned:
      return ToText(static_cast<unsigned long long>(n.unsignedValue));
    default:
      return ToText(n.number);
  }
}

}  // namespace

bool JsonArchive::Mismatch(const char* expected) {
  State& s = *state_;
  if (s.path.empty())
    s.Issue(Format("expected {0} at the top level, found {1}", expected, KindText(s.Node())));
  else
    s.Issue(Format("should be {0}, found {1}", expected, KindText(s.Node())));
  return false;
}

// The message begins with "=" because JsonIssue::Text puts the quoted path in front of it.
bool JsonArchive::OutOfRange() {
  State& s = *state_;
  if (s.range)
    s.Issue(Format("= {0} is outside {1}..{2}", NumberText(s.Node()), s.range->min, s.range->max));
  else
    s.Issue(Format("= {0} is out of range", NumberText(s.Node())));
  return false;
}

bool JsonArchive::InRange(double v) {
  const JsonRange* r = state_->range;
  // With no range set there is no limit. The bounds themselves are allowed, and a miss is recorded
  // by OutOfRange, which also supplies the false.
  return !r || (v >= r->min && v <= r->max) || OutOfRange();
}

const std::vector<JsonIssue>& JsonArchive::issues() const {
  return state_->issues;
}

void JsonArchive::AddIssue(std::string_view key, std::string message) {
  State& s = *state_;
  // The step is there only while the issue is made, so a problem can be tied to a key the cursor
  // has not entered.
  s.path.push_back(PathStep{key});
  s.Issue(std::move(message));
  s.path.pop_back();
}

const JsonRange* JsonArchive::SetRange(const JsonRange* range) {
  // The range in force before is handed back so that a caller can restore it. Only the pointer is
  // kept, so the range must live as long as it is set.
  const JsonRange* outer = state_->range;
  state_->range = range;
  return outer;
}

// Adds an issue for each member of the current object that no EnterKey call reached, so it has to
// run after the fields are read and before Leave.
void JsonArchive::ReportUnreadKeys() {
  State& s = *state_;
  const JsonDocument::Node& node = s.Node();
  if (node.kind != Kind::Object) return;
  for (std::uint32_t i = 0; i < node.size; ++i) {
    if (s.read[node.offset + i]) continue;
    const std::string_view key = s.doc.Key(node, i);
    // In {"a":1,"a":2} with a read, the second a is unread but has an earlier namesake, so it is
    // reported as a repeat and not as unknown.
    bool earlier = false;
    for (std::uint32_t j = 0; j < i && !earlier; ++j) earlier = s.doc.Key(node, j) == key;
    s.path.push_back(PathStep{key});
    s.Issue(earlier ? "appears twice; the first is used" : "is not a known field");
    s.path.pop_back();
  }
}

// On true the cursor stands on the member and a Leave is due; on false nothing was pushed.
bool JsonArchive::EnterKey(std::string_view key) {
  State& s = *state_;
  const JsonDocument::Node& node = s.Node();
  if (node.kind != Kind::Object) return false;
  std::optional<JsonDocument::NodeId> member = s.doc.Member(node, key, s.hints.back());
  if (!member) return false;
  // This must come before Push, which puts the child's own hint of 0 on top.
  s.read[node.offset + s.hints.back() - 1] = true;  // Member moved the hint just past it
  s.Push(*member);
  s.path.push_back(PathStep{key});
  return true;
}

void JsonArchive::EnterIndex(size_t index) {
  State& s = *state_;
  // The index is not checked here; ExpectArray gives the count it has to stay below.
  s.Push(s.doc.Element(s.Node(), index));
  s.path.push_back(PathStep{{}, index});
}

void JsonArchive::Leave() {
  State& s = *state_;
  // Undoes one EnterKey or EnterIndex, so the three lists must shrink together.
  s.nodes.pop_back();
  s.hints.pop_back();
  s.path.pop_back();
}

bool JsonArchive::IsNull() const {
  return state_->Node().kind == Kind::Null;
}

bool JsonArchive::ExpectObject() {
  return state_->Node().kind == Kind::Object || Mismatch("an object");
}

std::optional<size_t> JsonArchive::ExpectArray() {
  const State& s = *state_;
  if (s.Node().kind == Kind::Array) return s.Node().size;
  Mismatch("an array");
  return std::nullopt;
}

bool JsonArchive::Read(bool& v) {
  const State& s = *state_;
  if (s.Node().kind != Kind::Bool) return Mismatch("a boolean");
  v = s.Node().boolean;
  return true;
}

// Takes a whole number within the caller's limits, then applies the range set by SetRange. v is
// written before that last check, so it may have changed even when the result is false.
bool JsonArchive::ReadInteger(long long& v, long long min, long long max) {
  const State& s = *state_;
  const JsonDocument::Node& node = s.Node();
  switch (node.kind) {
    case Kind::Unsigned:
      // Compared as unsigned, so a value above the long long range is refused before the cast
      // could turn it negative.
      if (node.unsignedValue > static_cast<std::uint64_t>(max)) return OutOfRange();
      v = static_cast<long long>(node.unsignedValue);
      return InRange(static_cast<double>(v));
    case Kind::Integer:
      if (node.integer < min || node.integer > max) return OutOfRange();
      v = node.integer;
      return InRange(static_cast<double>(v));
    case Kind::Float: {
      // Tools that write every number as a double ("3.0") still give an integer field its value.
      double d = node.number;
      if (d != std::trunc(d)) return Mismatch("an integer");
      // max + 1.0 rounds to a power of two, so `<` keeps the cast below in range for 64-bit too.
      if (!(d >= static_cast<double>(min) && d < static_cast<double>(max) + 1.0)) return OutOfRange();
      v = static_cast<long long>(d);
      return InRange(d);
    }
    default:
      return Mismatch("an integer");
  }
}

// Whole numbers are accepted as well, so 3 will do for a double field. v is left alone on failure.
bool JsonArchive::Read(double& v) {
  const State& s = *state_;
  if (!IsNumber(s.Node())) return Mismatch("a number");
  double d = NumberOf(s.Node());
  if (!std::isfinite(d)) return OutOfRange();
  if (!InRange(d)) return false;
  v = d;
  return true;
}

bool JsonArchive::Read(float& v) {
  double d = 0;
  if (!Read(d)) return false;
  // The shortest float text read as a double and then rounded to float gives back the same float.
  // Rounding is IEEE: past the float range it gives infinity, which is how overflow shows.
  float f = static_cast<float>(d);
  // For example, 1e39 is a finite double but lies past the largest float, about 3.4e38.
  if (std::isinf(f)) return OutOfRange();
  v = f;
  return true;
}

bool JsonArchive::Read(std::string& v) {
  const State& s = *state_;
  if (s.Node().kind != Kind::String) return Mismatch("a string");
  v = s.doc.Text(s.Node());
  return true;
}

}  // namespace engine
