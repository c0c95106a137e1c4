#pragma once
// The services of one runtime, found by kind. Two runtimes in one process never share one.
//
//   Register / Get   one scene object or component per kind (the game controller, the ground
//                    registry): the first one registered wins, and one that has been destroyed
//                    counts as none, so a scene load clears what the old scene held.
//   Own              a plain object the runtime keeps as long as it lives (caches, name tables),
//                    made on first use.
//
// Kinds are keyed by the address of a per-type constant, so a look-up is a short scan comparing
// pointers, cheap enough for every physics step.
#include <concepts>
#include <memory>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {

class Services {
 public:
  Services() = default;
  ~Services() {
    while (!owned_.empty()) owned_.pop_back();  // last made first gone: a later service may use an earlier one
  }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Makes `instance` the T of this runtime. False, and nothing changes, while another live T is
  // registered.
  template <typename T>
  bool Register(T& instance) {
    static_assert(std::derived_from<T, Object>, "registered services are scene objects or components");
    Entry& e = EntryFor(Key<T>());
    if (e.instance && e.instance.get() != &instance) return false;
    e.instance = &instance;
    return true;
  }

  // Makes `instance` the T of this runtime in place of any registered one (a kind whose latest
  // instance is the one that counts, such as the player object).
  template <typename T>
  void Replace(T& instance) {
    static_assert(std::derived_from<T, Object>, "registered services are scene objects or components");
    EntryFor(Key<T>()).instance = &instance;
  }

  // Forgets `instance` when it is the registered T; another T may register then.
  template <typename T>
  void Unregister(const T& instance) {
    for (Entry& e : entries_)
      if (e.key == Key<T>() && e.instance.get() == &instance) e.instance.Reset();
  }

  // The registered T; none when there is none or it has been destroyed.
  template <typename T>
  T* Get() const {
    static_assert(std::derived_from<T, Object>, "registered services are scene objects or components");
    for (const Entry& e : entries_)
      if (e.key == Key<T>()) return static_cast<T*>(e.instance.get());
    return nullptr;
  }

  // The runtime's own T, default-constructed on first use; lives as long as the runtime.
  template <typename T>
  T& Own() {
    for (const Owned& o : owned_)
      if (o.key == Key<T>()) return static_cast<Holder<T>&>(*o.holder).value;
    auto holder = std::make_unique<Holder<T>>();
    T& value = holder->value;
    owned_.push_back({Key<T>(), std::move(holder)});
    return value;
  }

 private:
  template <typename T>
  struct KindTag {
    static constexpr char id = 0;
  };
  template <typename T>
  static constexpr const void* Key() {
    return &KindTag<T>::id;
  }

  struct Entry {
    const void* key = nullptr;
    Ref<Object> instance;
  };
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <typename T>
  struct Holder : HolderBase {
    T value{};
  };
  struct Owned {
    const void* key = nullptr;
    std::unique_ptr<HolderBase> holder;
  };

  Entry& EntryFor(const void* key) {
    for (Entry& e : entries_)
      if (e.key == key) return e;
    return entries_.emplace_back(Entry{key, {}});
  }

  std::vector<Entry> entries_;
  std::vector<Owned> owned_;
};

}  // namespace engine
