#pragma once
// One function describes a record for both reading and writing JSON:
//
//   struct Part { std::string name; int id = 0; std::optional<std::vector<Part>> children; };
//   void Describe(engine::JsonArchive& a, Part& p) {
//     a.Field("name", p.name);
//     a.Field("id", p.id);
//     a.Field("children", p.children);
//   }
//
// `Describe` sits next to the record (it is found by argument-dependent lookup). Field types: bool,
// integers (up to 64-bit signed, 32-bit unsigned), float, double, std::string, described records,
// and std::vector / std::optional of any of these, nested freely.
//
// Missing versus empty: a std::optional holding nothing is left out when writing, and stays empty when
// its key is missing on reading; so an optional vector tells a missing array (nullopt) from an empty
// one. A plain std::vector is always written, an empty one as [].
//
// Writing is compact (no spaces), keys in the order the fields are described; floats take the
// shortest text that reads back to the same float, in the invariant format.
//
// Reading never logs: a missing key leaves the field as it was (its default); a key of the wrong JSON
// type, a number outside the field's range and a key that no field asked for each become one
// JsonIssue naming its path ("levels[2].objects[0].n") and the problem, and leave the field alone.
// A range is given with the field: a.Field("spring", w.spring, {1, 1e6}) (for numbers and arrays of
// numbers, checked element by element).
//
// ReadJson / FromJson / ToJson in engine/json/json_record.h are the usual way in.
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class JsonArchive;

// Something in the text that a field could not take; the field kept its default.
struct JsonIssue {
  std::string path;     // "wheels[0].spring"; empty for the top level
  std::string message;  // "should be a number, found a string", "= 1e+16 is outside 1..1e+06"
  // "'wheels[0].spring' = 1e+16 is outside 1..1e+06"
  std::string Text() const;
};

// Inclusive bounds of a number field.
struct JsonRange {
  double min = 0;
  double max = 0;
};

template <typename T>
concept JsonDescribed = requires(JsonArchive& a, T& v) {
  Describe(a, v);
};

namespace detail {
template <typename T>
inline constexpr bool kIsJsonVector = false;
template <typename T, typename A>
inline constexpr bool kIsJsonVector<std::vector<T, A>> = true;

template <typename T>
inline constexpr bool kIsJsonOptional = false;
template <typename T>
inline constexpr bool kIsJsonOptional<std::optional<T>> = true;

template <typename T>
inline constexpr bool kIsJsonInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    (std::is_signed_v<T> ? sizeof(T) <= sizeof(long long) : sizeof(T) < sizeof(long long));
}  // namespace detail

class JsonArchive {
 public:
  // An archive that writes; TakeText() hands back what was written.
  static JsonArchive ForWriting();
  // An archive that reads parsed `text`; nullopt when the text is not JSON, and then `error` says
  // what and where ("malformed at byte 11 (line 1, column 11): syntax error ...").
  static std::optional<JsonArchive> ForReading(std::string_view text, std::string& error);

  ~JsonArchive();
  JsonArchive(JsonArchive&&) noexcept;
  JsonArchive& operator=(JsonArchive&&) noexcept;

  bool IsReading() const { return reading_; }

  // Describes one field of the record being read or written.
  template <typename T>
  void Field(std::string_view key, T& value);
  // The same, and on reading a number outside `range` keeps the default and becomes an issue.
  template <typename T>
  void Field(std::string_view key, T& value, JsonRange range);

  // Reading: what could not be read so far, in text order within each record.
  const std::vector<JsonIssue>& issues() const;
  // Reading: records a problem found by a description itself ("should be three numbers").
  void AddIssue(std::string_view key, std::string message);

  // Reads or writes a whole value at the current place (the top level, for a fresh archive).
  // Reading returns false (and adds an issue) when the JSON there has the wrong type.
  template <typename T>
  bool Value(T& value);

  // The written text, compact, without a trailing line break. Writing archives only.
  std::string TakeText();

 private:
  struct State;
  JsonArchive(bool reading, std::unique_ptr<State> state);

  // Writing.
  void WriteKey(std::string_view key);
  void WriteElementSeparator();
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void WriteNull();
  void Write(bool v);
  void WriteInteger(long long v);
  void Write(float v);
  void Write(double v);
  void Write(std::string_view v);

  // Reading, on the current node.
  bool EnterKey(std::string_view key);  // false when the key is missing
  void EnterIndex(size_t index);
  void Leave();
  void ReportUnreadKeys();  // after a record: every member no field asked for becomes an issue
  const JsonRange* SetRange(const JsonRange* range);  // returns the one it replaces
  bool IsNull() const;
  bool ExpectObject();
  std::optional<size_t> ExpectArray();
  bool Read(bool& v);
  bool ReadInteger(long long& v, long long min, long long max);
  bool Read(float& v);
  bool Read(double& v);
  bool Read(std::string& v);
  bool Mismatch(const char* expected);  // each adds an issue at the current path and returns false
  bool OutOfRange();
  bool InRange(double v);  // true, or an issue when the field's range leaves `v` out

  template <typename T>
  bool ReadVector(T& v);

  std::unique_ptr<State> state_;
  bool reading_ = false;
};

template <typename T>
void JsonArchive::Field(std::string_view key, T& value) {
  if (!reading_) {
    if constexpr (detail::kIsJsonOptional<T>) {
      if (!value) return;
    }
    WriteKey(key);
    Value(value);
  } else if (EnterKey(key)) {
    Value(value);
    Leave();
  }
}

template <typename T>
void JsonArchive::Field(std::string_view key, T& value, JsonRange range) {
  const JsonRange* outer = reading_ ? SetRange(&range) : nullptr;
  Field(key, value);
  if (reading_) SetRange(outer);
}

template <typename T>
bool JsonArchive::Value(T& value) {
  if constexpr (detail::kIsJsonOptional<T>) {
    if (!reading_) {
      if (!value) {
        WriteNull();  // only reached inside arrays: Field leaves an empty optional out
        return true;
      }
      return Value(*value);
    }
    if (IsNull()) {
      value.reset();
      return true;
    }
    typename T::value_type read{};
    if (!Value(read)) return false;
    value = std::move(read);
    return true;
  } else if constexpr (detail::kIsJsonVector<T>) {
    if (!reading_) {
      BeginArray();
      for (auto&& element : value) {
        WriteElementSeparator();
        if constexpr (std::is_same_v<typename T::value_type, bool>) {
          bool b = element;
          Value(b);
        } else {
          Value(element);
        }
      }
      EndArray();
      return true;
    }
    return ReadVector(value);
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (!reading_) {
      Write(value);
      return true;
    }
    return Read(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!reading_) {
      Write(std::string_view(value));
      return true;
    }
    return Read(value);
  } else if constexpr (detail::kIsJsonInteger<T>) {
    if (!reading_) {
      WriteInteger(static_cast<long long>(value));
      return true;
    }
    long long v = 0;
    if (!ReadInteger(v, static_cast<long long>(std::numeric_limits<T>::min()),
                     static_cast<long long>(std::numeric_limits<T>::max())))
      return false;
    value = static_cast<T>(v);
    return true;
  } else {
    static_assert(JsonDescribed<T>, "a JSON field needs a supported type or a Describe(JsonArchive&, T&) next to T");
    if (!reading_) {
      BeginObject();
      Describe(*this, value);
      EndObject();
      return true;
    }
    if (!ExpectObject()) return false;
    const JsonRange* outer = SetRange(nullptr);  // a range is for the numbers of one field, not a record's
    Describe(*this, value);
    SetRange(outer);
    ReportUnreadKeys();
    return true;
  }
}

template <typename T>
bool JsonArchive::ReadVector(T& value) {
  std::optional<size_t> size = ExpectArray();
  if (!size) return false;
  value.clear();
  value.resize(*size);  // an element of the wrong type keeps its default, so positions stay meaningful
  for (size_t i = 0; i < *size; ++i) {
    EnterIndex(i);
    if constexpr (std::is_same_v<typename T::value_type, bool>) {
      bool b = false;
      if (Value(b)) value[i] = b;
    } else {
      Value(value[i]);
    }
    Leave();
  }
  return true;
}

}  // namespace engine
