#pragma once
// Starts the analytics service on the scene's first frame: its dependency check completes on a
// worker thread, and the continuation touches only the service (collection on, a 30-minute visit
// time-out, ready) and an atomic status shared with this component, which logs a failed check on
// the main thread. The component may be gone before the check completes; the service outlives it.
#include <atomic>
#include <memory>

#include "engine/scene/component.h"

namespace game {

class InitializeAnalytics : public engine::Component {
 public:
  static constexpr double kSessionTimeout = 30 * 60;  // s of inactivity before a new visit

  void OnStart() override;
  void OnFrame() override;

 private:
  static constexpr int kPending = -1;
  std::shared_ptr<std::atomic<int>> status_;  // kPending, else the DependencyStatus
  bool reported_ = false;
};

}  // namespace game
