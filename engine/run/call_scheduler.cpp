/*
 * Keeps a list of named calls and runs those that are due. Cancelling only marks an entry, and Run
 * erases marked entries and those of dead owners at its end, so a call may schedule or cancel
 * others while Run is working through its list.
 */
#include "engine/run/call_scheduler.h"

#include <algorithm>

namespace engine {

void CallScheduler::Schedule(const Object* owner, std::string name, double dueTime, std::function<void()> call,
                             float repeatEvery) {
  // The shared token can still be asked whether the owner lives after the owner itself is freed.
  entries_.push_back({nextOrder_++, owner, owner ? owner->LifeTokenOf() : nullptr, std::move(name), dueTime,
                      repeatEvery, std::move(call)});
}

void CallScheduler::Cancel(const Object* owner, std::string_view name) {
  for (auto& e : entries_)
    if (e.owner == owner && e.name == name) e.cancelled = true;
}

void CallScheduler::CancelOwnedBy(const Object* owner) {
  for (auto& e : entries_)
    if (e.owner == owner) e.cancelled = true;
}

bool CallScheduler::IsScheduled(const Object* owner, std::string_view name) const {
  for (auto& e : entries_)
    if (!e.cancelled && e.owner == owner && e.name == name && (!e.ownerToken || e.ownerToken->alive)) return true;
  return false;
}

size_t CallScheduler::Count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return !e.cancelled && (!e.ownerToken || e.ownerToken->alive);
  }));
}

void CallScheduler::Run(double now) {
  // A call that reaches Run again returns here, leaving the outer pass in charge.
  if (running_) return;
  running_ = true;
  std::vector<std::pair<double, std::uint64_t>> due;  // (due time, order): ties run in scheduling order
  for (auto& e : entries_)
    if (!e.cancelled && e.due <= now) due.emplace_back(e.due, e.order);
  std::sort(due.begin(), due.end());
  for (const auto& next : due) {
    const auto order = next.second;
    // Look the entry up afresh: an earlier call may have scheduled (grown the vector) or cancelled.
    auto it = std::find_if(entries_.begin(), entries_.end(), [order](const Entry& e) { return e.order == order; });
    if (it == entries_.end() || it->cancelled) continue;
    if (it->ownerToken && !it->ownerToken->alive) {
      it->cancelled = true;
      continue;
    }
    // Copied because the call may grow entries_, which would invalidate the iterator and move the
    // stored function.
    std::function<void()> call = it->call;
    if (it->repeat > 0) {
      // Counted from the due time, not from now: due 1.0 with period 0.5, run at 1.7, is next due
      // at 1.5.
      it->due += it->repeat;
    } else {
      it->cancelled = true;
    }
    call();
  }
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled || (e.ownerToken && !e.ownerToken->alive); });
  running_ = false;
}

}  // namespace engine
