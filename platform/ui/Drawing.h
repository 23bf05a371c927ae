#pragma once
// The costly pieces a view draws (blurred shadows, gradients) as plain values, so a renderer can keep
// them between frames. The context views draw with is in platform/ui/CairoDrawing.h, which needs Cairo
// and Pango; this header needs neither.

#include <DIZivadoVevadiro/Export.h>

#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace DIZivadoVevadiro::platform {

class DrawingContext;

// A drop shadow: the blurred rounded rectangle of `size` moved by `offset`, opacity folded into `color`.
struct DIZIVADOVEVADIRO_EXPORT ShadowShape {
  CGSize size;
  double cornerRadius = 0;
  CGSize offset;
  double blurRadius = 0;
  CGColor color;
};

// A linear gradient filling the rounded rectangle of `size`; the points are in unit coordinates.
struct DIZIVADOVEVADIRO_EXPORT LinearGradient {
  CGSize size;
  double cornerRadius = 0;
  CGPoint start, end;
  std::vector<CGColor> colors;
};

}  // namespace DIZivadoVevadiro::platform
