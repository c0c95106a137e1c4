#pragma once
// Records to JSON text and files and back. A record is any type with a Describe(JsonArchive&, T&)
// next to it (see engine/json/json_archive.h for what a description may hold).
//
//   std::optional<Level> level = engine::FromJson<Level>(text);  // nullopt + one error when malformed
//   std::string text = engine::ToJson(level);                    // compact, keys in described order
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/json_archive.h"

namespace engine {

// Reads a record (or a vector, or a plain value) from JSON text. Malformed text, or text whose top
// level is not the asked-for kind, gives nullopt and one error; `source` names the text in the log.
template <typename T>
std::optional<T> FromJson(std::string_view text, std::string_view source = "JSON text") {
  std::optional<JsonArchive> archive = JsonArchive::ForReading(text, source);
  if (!archive) return std::nullopt;
  T value{};
  if (!archive->Value(value)) return std::nullopt;
  return value;
}

// Compact JSON text of the value, without a trailing line break.
template <typename T>
std::string ToJson(const T& value) {
  JsonArchive archive = JsonArchive::ForWriting();
  // A writing archive only reads through the reference; Describe takes T& to serve both directions.
  archive.Value(const_cast<T&>(value));
  return archive.TakeText();
}

namespace detail {
std::optional<std::string> ReadJsonFileText(const std::filesystem::path& file);
bool WriteJsonFileText(const std::filesystem::path& file, std::string_view text, std::string* error);
}  // namespace detail

// Reads a whole file. A missing, unreadable or malformed file gives nullopt and one error.
template <typename T>
std::optional<T> LoadJsonFile(const std::filesystem::path& file) {
  std::optional<std::string> text = detail::ReadJsonFileText(file);
  if (!text) return std::nullopt;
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
