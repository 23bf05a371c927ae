#pragma once
// Where the running screen reader's focus is, for views that make their elements anew (a card remade
// at a new text size) and would have the focus land on the element that stands for the focused one.

#include <memory>

namespace DIZivadoVevadiro::platform {

class UIView;

// The view the running reader focuses, as it stands (no layout is run), or null when no reader runs or
// it focuses nothing.
std::shared_ptr<UIView> runningReaderFocus();

}  // namespace DIZivadoVevadiro::platform
