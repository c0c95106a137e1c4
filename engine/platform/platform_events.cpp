/*
 * Keeps plain and raw listeners in one list with shared ids, so one Remove serves both, and calls
 * those of the matching kind in the order they were added.
 */
#include "engine/platform/platform_events.h"

#include <algorithm>

namespace engine {

int PlatformEvents::Add(Listener listener) {
  entries_.push_back({nextId_, std::move(listener), nullptr});
  return nextId_++;
}

int PlatformEvents::AddRaw(RawListener listener) {
  entries_.push_back({nextId_, nullptr, std::move(listener)});
  return nextId_++;
}

void PlatformEvents::Remove(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void PlatformEvents::Dispatch(const PlatformEvent& e) const {
  // A copy: listeners may add or remove listeners.
  const auto entries = entries_;
  // A listener removed during this loop is still called if its turn had not come; one added
  // meanwhile waits for the next dispatch.
  for (const Entry& entry : entries)
    if (entry.listener) entry.listener(e);
}

void PlatformEvents::DispatchRaw(const void* sdlEvent) const {
  const auto entries = entries_;
  for (const Entry& entry : entries)
    if (entry.raw) entry.raw(sdlEvent);
}

}  // namespace engine
