#pragma once
// Input: as a platform window reports it to its host (window coordinates),
// and as the form hands it to one control (that control's coordinates).

#include "fmx/types.h"

namespace fmx {

enum class TMouseButton { Left, Right, Middle };

struct TPointerEvent {
  enum class TKind { Down, Move, Up, Wheel, Leave };
  TKind Kind = TKind::Move;
  TPointF Position;  // logical units, in the window's client area
  TMouseButton Button = TMouseButton::Left;
  // Wheel: logical units to move the content; positive scrolls towards the
  // end (the wheel turned towards the user).
  float WheelDelta = 0;
};

enum class TKey { Other, Tab, Space, Return, Escape, Up, Down, PageUp, PageDown, Home, End };

struct TKeyEvent {
  TKey Key = TKey::Other;
  bool Shift = false;
};

// One event for one control. A press is followed by its moves and its
// release on the same control (the capture), then by Click when released
// over it; Wheel and Key go to a control's parents when it does not use them.
struct TInputEvent {
  enum class TKind { MouseDown, MouseMove, MouseUp, Click, Wheel, Key };
  TKind Kind = TKind::Click;
  TPointF Position;  // MouseDown, MouseMove, MouseUp: in the control's own coordinates
  TMouseButton Button = TMouseButton::Left;
  float WheelDelta = 0;  // Wheel, as in TPointerEvent
  TKeyEvent Key;         // Key
};

}  // namespace fmx
