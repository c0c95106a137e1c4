#pragma once
// Records to JSON text and files and back. A record is any type with a Describe(JsonArchive&, T&)
// next to it (see engine/json/json_archive.h for what a description may hold).
//
//   engine::JsonRead<Car> car = engine::ReadJson<Car>(text);     // value + issues, logs nothing
//   std::optional<Level> level = engine::FromJson<Level>(text);  // the same, issues logged
//   std::string text = engine::ToJson(level);                    // compact, keys in described order
//
// Every file of ours is read through ReadJson: a reader decides what its issues cost (a warning and
// the default, or the whole file refused) and says so in its own words, naming the file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text_file.h"
#include "engine/json/json_archive.h"

namespace engine {

template <typename T>
struct JsonRead {
  std::optional<T> value;         // nullopt: the text is not JSON, or its top level is not a T
  std::string error;              // why there is no value ("malformed at byte 11 (line 1, column 11): ...")
  std::vector<JsonIssue> issues;  // fields that kept their defaults, with their paths
};

// Reads a record (or a vector, or a plain value) from JSON text. Never logs.
template <typename T>
JsonRead<T> ReadJson(std::string_view text) {
  JsonRead<T> out;
  std::optional<JsonArchive> archive = JsonArchive::ForReading(text, out.error);
  if (!archive) return out;
  T value{};
  const bool ok = archive->Value(value);
  out.issues = archive->issues();
  if (!ok) {
    out.error = out.issues.front().message;  // the top level was the wrong kind
    out.issues.clear();
    return out;
  }
  out.value = std::move(value);
  return out;
}

namespace detail {
void LogJsonRead(std::string_view source, const std::string& error, const std::vector<JsonIssue>& issues);
bool WriteJsonFileText(const std::filesystem::path& file, std::string_view text, std::string* error);
}  // namespace detail

// ReadJson with its findings logged, `source` naming the text: no value is one error, each issue a
// warning ("JSON levels.json: 'n' should be a string, found an integer; keeping the default").
template <typename T>
std::optional<T> FromJson(std::string_view text, std::string_view source = "JSON text") {
  JsonRead<T> read = ReadJson<T>(text);
  detail::LogJsonRead(source, read.error, read.issues);
  return std::move(read.value);
}

// Compact JSON text of the value, without a trailing line break.
template <typename T>
std::string ToJson(const T& value) {
  JsonArchive archive = JsonArchive::ForWriting();
  // A writing archive only reads through the reference; Describe takes T& to serve both directions.
  archive.Value(const_cast<T&>(value));
  return archive.TakeText();
}

// Reads a whole file (see ReadTextFile) as FromJson does. A missing, unreadable, oversized or
// malformed file gives nullopt and one error.
template <typename T>
std::optional<T> LoadJsonFile(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = ReadTextFile(file, why);
  if (!text) {
    detail::LogJsonRead(file.string(), "cannot be read (" + why + ")", {});
    return std::nullopt;
  }
  return FromJson<T>(*text, file.string());
}

// Writes compact JSON followed by a line break, replacing the file as a whole (written beside it,
// then renamed, so a crash never leaves half a file). The folder must exist. A failure logs one error,
// puts its message in `error` when given, and returns false.
template <typename T>
bool SaveJsonFile(const std::filesystem::path& file, const T& value, std::string* error = nullptr) {
  std::string text = ToJson(value);
  text += '\n';
  return detail::WriteJsonFileText(file, text, error);
}

}  // namespace engine
