#pragma once
// Reads a content file whole: cars, drives, input timelines, axis tables, settings. Only regular
// files of bounded size are read, so a device (`--drive /dev/zero`) or a FIFO never grows memory
// without bound or blocks the game.
//
//   std::string why;
//   std::optional<std::string> text = engine::ReadTextFile(path, why);  // nullopt: `why` says what
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

inline constexpr std::size_t kMaxTextFileBytes = std::size_t{64} << 20;  // no file of ours comes near

// The file's bytes as they stand (no newline or encoding conversion). A missing, unreadable or
// non-regular file, or one larger than `maxBytes`, gives nullopt and puts a short reason in `why`
// ("not a regular file", "larger than 64 MB", "No such file or directory"). Logs nothing.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& why,
                                        std::size_t maxBytes = kMaxTextFileBytes);

}  // namespace engine
