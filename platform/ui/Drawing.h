#pragma once
/// @file
/// The costly pieces a view draws (blurred shadows, gradients) as plain values, so a renderer can keep
/// them between frames. The context views draw with is in platform/ui/CairoDrawing.h, which needs Cairo
/// and Pango; this header needs neither.

#include <DIZivadoVevadiro/Export.h>

#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace DIZivadoVevadiro::platform {

class DrawingContext;

/// A drop shadow: the blurred rounded rectangle of `size` moved by `offset`, opacity folded into `color`.
struct DIZIVADOVEVADIRO_EXPORT ShadowShape {
  /// The shape's size, in points.
  CGSize size;
  /// Radius of its corners, in points.
  double cornerRadius = 0;
  /// How far the shadow is moved from the shape, in points.
  CGSize offset;
  /// The blur's radius, in points.
  double blurRadius = 0;
  /// The shadow's colour, its opacity folded in.
  CGColor color;
};

/// A linear gradient filling the rounded rectangle of `size`; the points are in unit coordinates.
struct DIZIVADOVEVADIRO_EXPORT LinearGradient {
  /// The filled rectangle's size, in points.
  CGSize size;
  /// Radius of its corners, in points.
  double cornerRadius = 0;
  CGPoint start;  ///< Where the gradient starts, in unit coordinates.
  CGPoint end;    ///< Where it ends.
  /// The colours, spread evenly from start to end.
  std::vector<CGColor> colors;
};

}  // namespace DIZivadoVevadiro::platform
