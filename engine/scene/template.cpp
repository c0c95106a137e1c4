/*
 * Stores named builders and hands out Template handles that point straight at the stored
 * definitions.
 */
#include "engine/scene/template.h"

#include "engine/core/log.h"

namespace engine {

const std::string& Template::name() const {
  // Returned by reference, so an empty handle needs a string that outlives the call.
  static const std::string kNone;
  return def_ ? def_->name : kNone;
}

Template TemplateRegistry::Register(std::string name, std::function<void(SceneObject& root)> build) {
  for (auto& d : defs_)
    if (d.name == name) {
      // Swapping the builder in place keeps the definition's address, which existing handles hold.
      d.build = std::move(build);
      return Template(&d);
    }
  defs_.push_back({std::move(name), std::move(build)});
  return Template(&defs_.back());
}

Template TemplateRegistry::Get(std::string_view name) const {
  for (auto& d : defs_)
    if (d.name == name) return Template(&d);
  Log::Error("no template named {0}", name);
  return {};
}

bool TemplateRegistry::Has(std::string_view name) const {
  for (auto& d : defs_)
    if (d.name == name) return true;
  return false;
}

}  // namespace engine
