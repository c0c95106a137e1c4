#pragma once
// Templates: named builders of object trees (a car, the player object, the camera rig, an effect).
// A template is code, not a frozen copy: Instantiate runs its builder on a fresh root, so the copy's
// references point inside the copy by construction. Content registers templates at start-up:
//
//   runtime.templates().Register("Hatch", [](SceneObject& root) { ... AddComponent ... });
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

struct TemplateDef {
  std::string name;
  std::function<void(SceneObject& root)> build;
};

// A reference to a registered template; empty when none is set.
class Template {
 public:
  Template() = default;
  explicit Template(const TemplateDef* def) : def_(def) {}
  bool valid() const { return def_ != nullptr; }
  explicit operator bool() const { return valid(); }
  const std::string& name() const;
  const TemplateDef* def() const { return def_; }
  bool operator==(const Template&) const = default;

 private:
  const TemplateDef* def_ = nullptr;
};

class TemplateRegistry {
 public:
  // Registering a name again replaces its builder (existing references see the new one).
  Template Register(std::string name, std::function<void(SceneObject& root)> build);
  // Empty, with one logged error naming the template, when there is none by that name.
  Template Get(std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  std::deque<TemplateDef> defs_;  // stable addresses
};

}  // namespace engine
