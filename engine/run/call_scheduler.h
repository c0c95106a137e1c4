#pragma once
// Scheduled named calls: "run this operation of mine in N game seconds". A call belongs to an owner
// and is dropped when the owner is destroyed (which is also how a scene load cancels the calls of
// that scene's objects). Calls whose time has come run in the frame phase, in order of due time,
// ties in order of scheduling.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {

class CallScheduler {
 public:
  // `repeatEvery` > 0 makes the call repeat at that period (s) until cancelled.
  void Schedule(const Object* owner, std::string name, double dueTime, std::function<void()> call,
                float repeatEvery = 0);
  void Cancel(const Object* owner, std::string_view name);
  void CancelOwnedBy(const Object* owner);
  bool IsScheduled(const Object* owner, std::string_view name) const;
  size_t Count() const;

  // Runs every call due at `now` (game time). Calls scheduled meanwhile wait for the next run.
  void Run(double now);

 private:
  struct Entry {
    std::uint64_t order;
    const Object* owner;
    std::shared_ptr<const LifeToken> ownerToken;
    std::string name;
    double due;
    float repeat;
    std::function<void()> call;
    bool cancelled = false;
  };
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 1;
  bool running_ = false;
};

}  // namespace engine
