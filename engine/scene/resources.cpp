/*
 * Finds a text resource, first among the texts held in memory and then as a file below textRoot_.
 */
#include "engine/scene/resources.h"

#include <fstream>
#include <sstream>

namespace engine {

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  if (auto it = texts_.find(path); it != texts_.end()) return it->second;
  const std::filesystem::path rel(path);
  // Compares whole path parts, so "a/../b" is refused although it stays inside, while "a..b"
  // passes.
  for (const auto& part : rel)
    if (part == "..") {
      Log::Error("text resource path {0} leaves the content folder", path);
      return std::nullopt;
    }
  // A Windows path such as "C:x" is not absolute, yet joining it could replace the root, hence the
  // second test.
  if (rel.is_absolute() || rel.has_root_name()) {
    Log::Error("text resource path {0} must be relative", path);
    return std::nullopt;
  }
  for (const char* ext : {"", ".json", ".txt"}) {
    std::filesystem::path file = textRoot_ / (std::string(path) + ext);
    // With an error code, a failed file query counts as not found instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  return std::nullopt;
}

}  // namespace engine
