/*
 * Moves a panel between two heights. Open and Close only set the target, swap the buttons and
 * store the state; OnFrame then does the sliding, one step per frame. OnStart skips the slide by
 * placing the panel directly.
 */
#include "game/player/mobile_buttons_panel.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/player_data.h"

namespace game {

void MobileButtonsPanel::OnStart() {
  rectTR_ = GetComponent<engine::RectTransform>();
  if (!rectTR_) engine::Log::Error("[{0}] MobileButtonsPanel without RectTransform", object().name());
  // Any stored value other than 1 counts as closed.
  const bool open = Read(runtime().store(), keys::kButtonsPanelIsOpen) == 1;
  targetY_ = open ? OpenY : CloseY;
  ShowOpenButton(!open);
  PlaceAt(targetY_);
  // A repeated OnStart must not subscribe again, or one click would run its handler twice.
  if (!connected_) {
    connected_ = true;
    if (OpenButton) OpenButton->onClick.Subscribe(this, [this] { Open(); });
    if (CloseButton) CloseButton->onClick.Subscribe(this, [this] { Close(); });
  }
}

void MobileButtonsPanel::Open() {
  targetY_ = OpenY;
  ShowOpenButton(false);
  Write(runtime().store(), keys::kButtonsPanelIsOpen, 1);
}

void MobileButtonsPanel::Close() {
  targetY_ = CloseY;
  ShowOpenButton(true);
  Write(runtime().store(), keys::kButtonsPanelIsOpen, 0);
}

void MobileButtonsPanel::OnFrame() {
  if (!rectTR_ || rectTR_->anchoredPosition.y == targetY_) return;
  // The step scales with frame time: at 1000 units per second, a 0.02 s frame moves the panel 20
  // units.
  PlaceAt(engine::math::MoveTowards(rectTR_->anchoredPosition.y, targetY_, OpenCloseSpeed * time().deltaTime()));
}

void MobileButtonsPanel::ShowOpenButton(bool showOpen) {
  if (OpenButton) OpenButton->object().SetActive(showOpen);
  if (CloseButton) CloseButton->object().SetActive(!showOpen);
}

void MobileButtonsPanel::PlaceAt(float y) {
  if (rectTR_) rectTR_->SetAnchoredY(y);
}

}  // namespace game
