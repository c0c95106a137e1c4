/*
 * Turns the events reported by input sources into state that game code can query for one frame.
 * OnBeginFrame sets the order: BeginFrame clears what lasted one frame, the sources are polled and
 * call the setters, then UpdateAxes derives the named axes from the result. Held keys, pad sticks
 * and live touches carry over between frames, while edges, typed text, mouse travel and scroll do
 * not. Pad and mouse buttons also feed the common key arrays, so a key query sees them too.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {

bool ValidPad(int pad) {
  return pad >= 0 && pad < Input::kMaxPads;
}

// Stick travel inside the dead zone reads 0; the rest is stretched so the edge of the zone is 0 and
// full travel still reaches 1.
float ApplyDeadZone(float v, float dead) {
  const float a = math::Abs(v);
  if (a <= dead) return 0;
  // With dead 0.2, -0.6 gives -(0.4 / 0.8) = -0.5. A dead zone of 1 never reaches this division,
  // because SetPadAxis keeps stick values within -1..1.
  return math::Sign(v) * math::Min(1.0f, (a - dead) / (1.0f - dead));
}

}  // namespace

Input::Input() = default;
Input::~Input() = default;

namespace {

// What a runtime without an Input system reads: nothing, said once.
struct IdleInput {
  Input input;
  bool reported = false;
};

}  // namespace

// Gives a usable reference even without an Input system: the runtime's services then hold a
// stand-by instance, and its flag keeps the error to one line.
Input& Input::Of(Runtime& runtime) {
  if (Input* input = runtime.GetSystem<Input>()) return *input;
  IdleInput& idle = runtime.Services().Own<IdleInput>();
  if (!idle.reported) {
    idle.reported = true;
    Log::Error("no Input service on the runtime; input reads nothing");
  }
  return idle.input;
}

// Matches by address and destroys the source, since the list owns it; the caller's reference is
// dead afterwards if it was in the list. A source must not remove itself from inside its own Poll.
void Input::RemoveSource(const InputSource& source) {
  std::erase_if(sources_, [&](const std::unique_ptr<InputSource>& s) { return s.get() == &source; });
}

// ---- Axis table ----

bool Input::LoadAxes(std::string_view json, std::string_view source) {
  // Parsing finishes before anything is replaced, so a bad table leaves the current one in force.
  std::optional<std::vector<InputAxis>> axes = ParseInputAxes(json, source);
  if (!axes) return false;
  SetAxes(std::move(*axes));
  return true;
}

// byName_ holds indices into axes_, and the three value arrays run parallel to it, so all are
// rebuilt together. Ramps restart from 0, and names already reported missing can be reported again
// for the new table.
void Input::SetAxes(std::vector<InputAxis> axes) {
  axes_ = std::move(axes);
  byName_.clear();
  for (int i = 0; i < static_cast<int>(axes_.size()); ++i) byName_[axes_[i].name].push_back(i);
  axisState_.assign(axes_.size(), 0.0f);
  axisValue_.assign(axes_.size(), 0.0f);
  axisRaw_.assign(axes_.size(), 0.0f);
  reportedNames_.clear();
}

// Asks without logging, unlike Entries, so it suits optional names.
bool Input::HasAxis(std::string_view name) const {
  return byName_.find(name) != byName_.end();
}

// Several table rows may share a name, so this gives all their indices. The pointer is into
// byName_ and does not outlive the next SetAxes. An unknown name gives nullptr and is logged once
// per table.
const std::vector<int>* Input::Entries(std::string_view name) const {
  auto it = byName_.find(name);
  if (it != byName_.end()) return &it->second;
  if (reportedNames_.find(name) == reportedNames_.end()) {
    reportedNames_.emplace(name);
    Log::Error("Input: no axis or button named '{0}' in the axis table", name);
  }
  return nullptr;
}

// Compares by size but keeps the sign: 0.4 and -0.9 give -0.9. On a tie the earlier entry wins.
float Input::Strongest(const std::vector<int>& entries, const std::vector<float>& values) const {
  float best = 0;
  for (int i : entries)
    if (math::Abs(values[i]) > math::Abs(best)) best = values[i];
  return best;
}

float Input::GetAxis(std::string_view name) const {
  const std::vector<int>* e = Entries(name);
  return e ? Strongest(*e, axisValue_) : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) const {
  const std::vector<int>* e = Entries(name);
  return e ? Strongest(*e, axisRaw_) : 0.0f;
}

// joyNum counts from 1, so 2 reads pad slot 1. With 0, a pad button falls through to GetKey, whose
// state SetPadButton merges from all connected pads.
bool Input::ButtonHeld(KeyCode key, int joyNum) const {
  if (key == KeyCode::None) return false;
  const int b = JoystickButtonOf(key);
  if (joyNum > 0 && b >= 0) return GetPadButton(joyNum - 1, b);
  return GetKey(key);
}

bool Input::ButtonEdge(KeyCode key, int joyNum, bool wantDown) const {
  if (key == KeyCode::None) return false;
  const int b = JoystickButtonOf(key);
  if (joyNum > 0 && b >= 0) return wantDown ? GetPadButtonDown(joyNum - 1, b) : GetPadButtonUp(joyNum - 1, b);
  return wantDown ? GetKeyDown(key) : GetKeyUp(key);
}

// which: 0 held, 1 down, 2 up.
bool Input::AnyPositive(std::string_view name, int which) const {
  // Only key and button rows count, and only their positive keys: holding the negative key of an
  // axis does not press the button of that name.
  const std::vector<int>* e = Entries(name);
  if (!e) return false;
  for (int i : *e) {
    const InputAxis& a = axes_[i];
    if (a.type != AxisType::KeyOrMouseButton) continue;
    for (KeyCode k : {a.positiveButton, a.altPositiveButton}) {
      if (which == 0 ? ButtonHeld(k, a.joyNum) : ButtonEdge(k, a.joyNum, which == 1)) return true;
    }
  }
  return false;
}

bool Input::GetButton(std::string_view name) const {
  return AnyPositive(name, 0);
}
bool Input::GetButtonDown(std::string_view name) const {
  return AnyPositive(name, 1);
}
bool Input::GetButtonUp(std::string_view name) const {
  return AnyPositive(name, 2);
}

void Input::UpdateAxes(float dt) {
  for (size_t i = 0; i < axes_.size(); ++i) {
    const InputAxis& a = axes_[i];
    float raw = 0;
    float value = 0;
    switch (a.type) {
      case AxisType::KeyOrMouseButton: {
        const bool positive = ButtonHeld(a.positiveButton, a.joyNum) || ButtonHeld(a.altPositiveButton, a.joyNum);
        const bool negative = ButtonHeld(a.negativeButton, a.joyNum) || ButtonHeld(a.altNegativeButton, a.joyNum);
        // Opposite keys held together cancel to 0, so the value then falls back by gravity.
        const float target = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
        float v = axisState_[i];
        if (target != 0) {
          // With snap, a reversal starts from 0 instead of first travelling back from the old
          // side.
          if (a.snap && v * target < 0) v = 0;
          // Sensitivity is units per second: 3 at dt 0.02 moves 0.06 a frame, reaching 1 on the
          // 17th. Zero or less jumps straight to target.
          v = a.sensitivity > 0 ? math::MoveTowards(v, target, a.sensitivity * dt) : target;
        } else {
          v = a.gravity > 0 ? math::MoveTowards(v, 0, a.gravity * dt) : 0;
        }
        // Stored before inversion, so the next frame's ramp is not flipped again.
        axisState_[i] = v;
        raw = target;
        value = v;
        break;
      }
      case AxisType::MouseMovement: {
        // Any axis other than 0 or 1 reads vertical scroll. There is no dt here because the deltas
        // are already this frame's travel.
        const float d = a.axis == 0 ? mouseDelta_.x : (a.axis == 1 ? mouseDelta_.y : scroll_.y);
        raw = value = d * a.sensitivity;
        break;
      }
      case AxisType::JoystickAxis: {
        float v = 0;
        // The loop below indexes p.axes directly, so the range must be checked first.
        if (a.axis >= 0 && a.axis < kPadAxisCount) {
          if (a.joyNum > 0) {
            v = GetPadAxis(a.joyNum - 1, a.axis);
          } else {
            // No particular pad chosen: the connected pad pushed furthest wins, sign kept.
            for (const Pad& p : pads_)
              if (p.connected && math::Abs(p.axes[a.axis]) > math::Abs(v)) v = p.axes[a.axis];
          }
        }
        raw = value = ApplyDeadZone(v, a.dead);
        break;
      }
    }
    axisRaw_[i] = a.invert ? -raw : raw;
    axisValue_[i] = a.invert ? -value : value;
  }
}

// ---- Keys and mouse ----

bool Input::anyKey() const {
  // Slot 0 is skipped, as SetKeyState never sets it. Mouse and pad buttons count as keys here.
  return std::find(held_.begin() + 1, held_.end(), true) != held_.end();
}
bool Input::anyKeyDown() const {
  return std::find(down_.begin() + 1, down_.end(), true) != down_.end();
}

bool Input::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtonCount && GetKey(MouseButtonKey(button));
}
bool Input::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtonCount && GetKeyDown(MouseButtonKey(button));
}
bool Input::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtonCount && GetKeyUp(MouseButtonKey(button));
}

// Edges are recorded only on a change, so repeated reports are harmless. A press and release
// within one frame leave the key up with both down and up set, and the tap is not lost.
void Input::SetKeyState(KeyCode key, bool down) {
  const int i = static_cast<int>(key);
  if (i <= 0 || i >= kKeyCodeCount || held_[i] == down) return;
  held_[i] = down;
  (down ? down_ : up_)[i] = true;
}

void Input::SetKey(KeyCode key, bool down) {
  const int b = JoystickButtonOf(key);
  if (b >= 0) {
    // A source reporting pad buttons by key code means pad 0.
    if (!pads_[0].connected) ConnectPad(0, "game-pad");
    // SetPadButton ignores an unconnected slot, hence the connection above. It updates the key
    // state itself.
    SetPadButton(0, b, down);
    return;
  }
  const int mouse = static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0);
  if (mouse >= 0 && mouse < kMouseButtonCount) {
    // Goes through SetMouseButton so that touch simulation sees the press as well.
    SetMouseButton(mouse, down);
    return;
  }
  SetKeyState(key, down);
}

void Input::RepeatKey(KeyCode key) {
  const int i = static_cast<int>(key);
  // Only a key that is held repeats; pads and mouse buttons never do.
  if (i <= 0 || i >= kKeyCodeCount || !held_[i] || JoystickButtonOf(key) >= 0) return;
  // Lasts until the next BeginFrame and leaves the held and down states alone.
  repeat_[i] = true;
}

void Input::AddText(std::string_view utf8) {
  text_.append(utf8);
}

void Input::EndTextEntry() {
  // Raised only if entry was open; a second call in the same frame leaves it raised.
  if (textEntry_) textEntryEnded_ = true;
  textEntry_ = false;
}

void Input::SetMousePosition(Vector2 pixels) {
  // The first position gives no travel, which avoids a jump from the origin. Later reports add up:
  // 100, 110, 125 within a frame moves 25.
  if (hasMousePosition_) mouseDelta_ += pixels - mousePosition_;
  mousePosition_ = pixels;
  hasMousePosition_ = true;
  if (simulateTouchWithMouse && GetMouseButton(0)) MoveTouch(kMouseFingerId, pixels);
}

void Input::SetMouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtonCount) return;
  const KeyCode key = MouseButtonKey(button);
  // Without this check a repeated report would begin or end the simulated touch again. That touch
  // uses the last known position, so sources should report the position before the button.
  if (GetKey(key) == down) return;
  SetKeyState(key, down);
  if (simulateTouchWithMouse && button == 0) {
    if (down)
      BeginTouch(kMouseFingerId, mousePosition_);
    else
      EndTouch(kMouseFingerId, mousePosition_);
  }
}

void Input::AddScroll(Vector2 notches) {
  scroll_ += notches;
}

// ---- Game-pads ----

void Input::ConnectPad(int pad, std::string name) {
  if (!ValidPad(pad)) {
    Log::Error("Input: game-pad slot {0} is outside 0..{1}", pad, kMaxPads - 1);
    return;
  }
  // Reusing a slot first releases the old pad's buttons and centres its sticks.
  if (pads_[pad].connected) DisconnectPad(pad);
  pads_[pad].connected = true;
  pads_[pad].name = std::move(name);
}

void Input::DisconnectPad(int pad) {
  if (!ValidPad(pad) || !pads_[pad].connected) return;
  // Must run while the slot is still connected, or SetPadButton would ignore it and leave keys
  // held.
  for (int b = 0; b < kPadButtonCount; ++b) SetPadButton(pad, b, false);
  pads_[pad].axes.fill(0);
  pads_[pad].connected = false;
  pads_[pad].name.clear();
}

void Input::SetPadAxis(int pad, int axis, float value) {
  if (!ValidPad(pad) || !pads_[pad].connected || axis < 0 || axis >= kPadAxisCount) return;
  pads_[pad].axes[axis] = math::Clamp(value, -1.0f, 1.0f);
}

void Input::SetPadButton(int pad, int button, bool down) {
  if (!ValidPad(pad) || !pads_[pad].connected || button < 0 || button >= kPadButtonCount) return;
  Pad& p = pads_[pad];
  if (p.held[button] == down) return;
  p.held[button] = down;
  (down ? p.down : p.up)[button] = true;
  // The shared key is held while any connected pad holds the button. If pads 0 and 1 both hold it
  // and pad 0 lets go, pad 0 gets an up edge but the key does not.
  bool any = false;
  for (const Pad& q : pads_) any = any || (q.connected && q.held[button]);
  SetKeyState(JoystickButtonKey(button), any);
}

bool Input::padConnected(int pad) const {
  return ValidPad(pad) && pads_[pad].connected;
}

const std::string& Input::padName(int pad) const {
  // Static, so the returned reference stays valid when there is no name to give.
  static const std::string none;
  return padConnected(pad) ? pads_[pad].name : none;
}

int Input::padCount() const {
  return static_cast<int>(std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.connected; }));
}

float Input::GetPadAxis(int pad, int axis) const {
  if (!padConnected(pad) || axis < 0 || axis >= kPadAxisCount) return 0;
  return pads_[pad].axes[axis];
}

bool Input::GetPadButton(int pad, int button) const {
  return padConnected(pad) && button >= 0 && button < kPadButtonCount && pads_[pad].held[button];
}
// Tests the slot rather than the connection; for up edges this lets a release made by
// DisconnectPad still be read that frame.
bool Input::GetPadButtonDown(int pad, int button) const {
  return ValidPad(pad) && button >= 0 && button < kPadButtonCount && pads_[pad].down[button];
}
bool Input::GetPadButtonUp(int pad, int button) const {
  return ValidPad(pad) && button >= 0 && button < kPadButtonCount && pads_[pad].up[button];
}

// ---- Touches ----

int Input::LiveTouch(int fingerId) const {
  // A touch whose end is pending is no longer live, so the same finger can begin a second touch
  // within the frame.
  for (size_t i = 0; i < touches_.size(); ++i) {
    const Touch& t = touches_[i];
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled &&
        touchEnds_[i] == PendingEnd::None)
      return static_cast<int>(i);
  }
  return -1;
}

void Input::BeginTouch(int fingerId, Vector2 pixels) {
  // A repeated begin for a live finger counts as a move, keeping one live entry per finger.
  if (LiveTouch(fingerId) >= 0) {
    MoveTouch(fingerId, pixels);
    return;
  }
  touches_.push_back(Touch{fingerId, TouchPhase::Began, pixels, Vector2::Zero()});
  // touchEnds_ runs parallel to touches_; the two must grow and shrink together.
  touchEnds_.push_back(PendingEnd::None);
}

void Input::MoveTouch(int fingerId, Vector2 pixels) {
  const int i = LiveTouch(fingerId);
  if (i < 0) return;
  Touch& t = touches_[i];
  t.deltaPosition += pixels - t.position;
  t.position = pixels;
  // Began is kept for its whole frame, so a finger that lands and moves is still seen as new.
  if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
}

void Input::FinishTouch(int fingerId, Vector2 pixels, PendingEnd how, bool movePosition) {
  const int i = LiveTouch(fingerId);
  if (i < 0) return;
  Touch& t = touches_[i];
  if (movePosition) {
    t.deltaPosition += pixels - t.position;
    t.position = pixels;
  }
  // A finger that came and went within one frame still shows Began this frame and ends the next.
  if (t.phase == TouchPhase::Began)
    touchEnds_[i] = how;
  else
    t.phase = how == PendingEnd::Ended ? TouchPhase::Ended : TouchPhase::Canceled;
}

void Input::EndTouch(int fingerId, Vector2 pixels) {
  FinishTouch(fingerId, pixels, PendingEnd::Ended, true);
}
void Input::CancelTouch(int fingerId) {
  // The zero position is unused, as movePosition is false; the touch stays where it was last seen.
  FinishTouch(fingerId, Vector2::Zero(), PendingEnd::Canceled, false);
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    // The flag keeps a loop with a bad index from flooding the log.
    if (!reportedTouchIndex_) {
      reportedTouchIndex_ = true;
      Log::Error("Input: touch {0} asked for, but there are {1} touches", index, touchCount());
    }
    return Touch{};
  }
  return touches_[index];
}

// ---- Tilt and focus ----

void Input::SetAcceleration(Vector3 g) {
  acceleration_ = g;
  accelerometerAvailable_ = true;
}

void Input::SetAccelerometerAvailable(bool available) {
  accelerometerAvailable_ = available;
  // Clears the last reading so a stale tilt does not linger.
  if (!available) acceleration_ = Vector3::Zero();
}

void Input::ReleaseAll() {
  // Cancelling changes entries in place and removes none, so the loop stays valid.
  for (const Touch& t : touches_) CancelTouch(t.fingerId);
  // Pads go before keys: were the keys cleared first, releasing one of two pads holding a button
  // would press the shared key again.
  for (int p = 0; p < kMaxPads; ++p)
    for (int b = 0; b < kPadButtonCount; ++b) SetPadButton(p, b, false);
  for (int k = 1; k < kKeyCodeCount; ++k) SetKeyState(static_cast<KeyCode>(k), false);
}

// ---- The frame ----

void Input::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  repeat_.fill(false);
  text_.clear();
  textEntryEnded_ = false;
  for (Pad& p : pads_) {
    p.down.fill(false);
    p.up.fill(false);
  }
  mouseDelta_ = Vector2::Zero();
  scroll_ = Vector2::Zero();
  // Packs surviving touches to the front, in order. A tap within one frame shows Began, then Ended
  // on the next frame, and is dropped on the one after.
  size_t keep = 0;
  for (size_t i = 0; i < touches_.size(); ++i) {
    Touch t = touches_[i];
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    t.deltaPosition = Vector2::Zero();
    switch (touchEnds_[i]) {
      case PendingEnd::None:
        t.phase = TouchPhase::Stationary;
        break;
      case PendingEnd::Ended:
        t.phase = TouchPhase::Ended;
        break;
      case PendingEnd::Canceled:
        t.phase = TouchPhase::Canceled;
        break;
    }
    touches_[keep] = t;
    touchEnds_[keep] = PendingEnd::None;
    ++keep;
  }
  touches_.resize(keep);
  touchEnds_.resize(keep);
}

void Input::OnBeginFrame(Runtime& runtime) {
  BeginFrame();
  // Indexing rather than iterators keeps the loop valid if the list grows during Poll.
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Poll(runtime, *this);
  UpdateAxes(runtime.time().unscaledDeltaTime());
}

std::string ToText(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "Began";
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Canceled:
      return "Canceled";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace engine
