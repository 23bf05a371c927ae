#pragma once
// What a renderer's drawing has cost so far, for tests and benchmarks; not installed.

#include <cstddef>

#include "platform/render/Renderer.h"

namespace DIZivadoVevadiro::platform {

struct RendererStats {
  unsigned long textDraws = 0;     // text layouts rasterised
  unsigned long shadowBlurs = 0;   // shadow masks blurred
  unsigned long storeRenders = 0;  // backing stores drawn
  std::size_t storeBytes = 0;      // backing stores of animating views, kept now
  std::size_t pieceBytes = 0;      // cached gradients and images, kept now
  std::size_t budget = 0;          // for both together: twice the window's pixels
};

RendererStats rendererStats(const Renderer& renderer);

}  // namespace DIZivadoVevadiro::platform
