#pragma once
// Multicast events. Raising runs every subscriber synchronously, so all have run when SafeInvoke
// returns; raising an empty event does nothing. Subscribers may subscribe or unsubscribe (themselves
// or others) while the event is being raised: a subscriber removed mid-raise is not called
// afterwards, one added mid-raise is first called by the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), {}); }

  // Bound to an owner: once the owner is destroyed the handler is dropped instead of called, so a
  // component that forgets to unsubscribe cannot be called after its death.
  template <typename Owner>
  SubscriptionId Subscribe(const Owner* owner, Handler handler) {
    return Add(std::move(handler), owner->LifeTokenOf());
  }

  void Unsubscribe(SubscriptionId id) {
    for (auto& e : entries_)
      if (e.id == id) e.handler = nullptr;
    if (raiseDepth_ == 0) Compact();
  }

  void Clear() {
    for (auto& e : entries_) e.handler = nullptr;
    if (raiseDepth_ == 0) entries_.clear();
  }

  void SafeInvoke(Args... args) {
    if (entries_.empty()) return;
    ++raiseDepth_;
    const size_t count = entries_.size();  // later additions wait for the next raise
    for (size_t i = 0; i < count; ++i) {
      // Copy: a handler may unsubscribe itself (and grow entries_) while running.
      if (!entries_[i].handler) continue;
      if (entries_[i].owner && !entries_[i].owner->alive) {
        entries_[i].handler = nullptr;
        continue;
      }
      Handler h = entries_[i].handler;
      h(args...);
    }
    if (--raiseDepth_ == 0) Compact();
  }

  bool Empty() const {
    for (auto& e : entries_)
      if (e.handler) return false;
    return true;
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_) n += static_cast<bool>(e.handler);
    return n;
  }

 private:
  struct Entry {
    SubscriptionId id;
    Handler handler;
    std::shared_ptr<const LifeToken> owner;
  };

  SubscriptionId Add(Handler handler, std::shared_ptr<const LifeToken> owner) {
    SubscriptionId id = nextId_++;
    entries_.push_back({id, std::move(handler), std::move(owner)});
    return id;
  }
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
  }

  std::vector<Entry> entries_;
  SubscriptionId nextId_ = 1;
  int raiseDepth_ = 0;
};

}  // namespace engine
