#pragma once
// Bundled resources: data assets (shared settings records such as the vehicle settings) by name,
// and text resources (level files) by path below the content folder.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

// Base of data assets, so one registry can hold records of many types and test their type.
class DataAsset {
 public:
  virtual ~DataAsset() = default;
};

class Resources {
 public:
  void Add(std::string name, std::shared_ptr<DataAsset> asset) { assets_[std::move(name)] = std::move(asset); }

  // The asset by that name if it is a T; none (with one logged error) otherwise.
  template <typename T>
  std::shared_ptr<T> Get(std::string_view name) const {
    auto it = assets_.find(std::string(name));
    if (it == assets_.end()) {
      Log::Error("no resource named {0}", name);
      return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(it->second);
    if (!typed) Log::Error("resource {0} is of another type", name);
    return typed;
  }
  bool Has(std::string_view name) const { return assets_.count(std::string(name)) > 0; }

  // Folder that text resources are read from (the content folder of the build).
  void SetTextRoot(std::filesystem::path root) { textRoot_ = std::move(root); }
  const std::filesystem::path& textRoot() const { return textRoot_; }
  // Text registered in memory wins over files (tests, generated content).
  void AddText(std::string path, std::string text) { texts_[std::move(path)] = std::move(text); }
  // "LevelForge/Levels_1" reads <root>/LevelForge/Levels_1 with no extension, ".json" or ".txt".
  // Paths that are absolute or climb out of the root with ".." are refused.
  std::optional<std::string> LoadText(std::string_view path) const;

 private:
  std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> assets_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::filesystem::path textRoot_;
};

}  // namespace engine
