// Memory of the survey: what an open-and-close cycle leaves behind, and what an open popup holds besides
// the frame's pixels. This program replaces the global operator new and delete to count the C++ heap
// (bytes as the allocator hands them out). Cairo, Pango, GLib and librsvg allocate with malloc and
// g_malloc, which that count does not see; glibc's mallinfo2 sees everything that goes through malloc
// (the pixels too), so it is printed beside it, with the frame's pixels taken out.
//
// After Google Benchmark's own report, prints one `name value unit` line per figure.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "BenchMain.h"
#include "bench/SurveyBench.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererStats.h"
// Registers the component's router target and images, as a host's include of it does.
#include "DIZivadoVevadiro/DIZivadoVevadiro.h"

namespace {

std::atomic<long> liveBytes{0}, liveBlocks{0}, allBlocks{0};

void* allocate(std::size_t size, std::size_t alignment = 0) {
  void* p = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&p, alignment, size ? size : 1) != 0) p = nullptr;
  } else {
    p = std::malloc(size ? size : 1);
  }
  if (!p) return nullptr;
  liveBytes += long(malloc_usable_size(p));
  ++liveBlocks;
  ++allBlocks;
  return p;
}

void release(void* p) {
  if (!p) return;
  liveBytes -= long(malloc_usable_size(p));
  --liveBlocks;
  std::free(p);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return allocateOrThrow(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, std::size_t(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release(p);
}

namespace {

using DIZivadoVevadiro::platform::Renderer;
using DIZivadoVevadiro::platform::RunLoop;
using survey_bench::Phone;

// Everything malloc has handed out and not yet taken back, the big mapped blocks included.
long mallocBytes() {
  struct mallinfo2 info = mallinfo2();
  return long(info.uordblks + info.hblkhd);
}

struct Snapshot {
  long bytes = liveBytes, blocks = liveBlocks, malloced = mallocBytes();
};

struct Host {
  Phone phone;
  Renderer renderer{3};
  DIZivadoVevadiro::platform::Dictionary survey = survey_bench::content();

  Host() { renderer.render(*phone.window, RunLoop::main().now()); }

  void open() {
    phone.open(survey);
    renderer.render(*phone.window, RunLoop::main().now());
  }
  // Yes, the end panel, its timer: the popup closes itself and leaves the window on the next turn.
  void answerAndClose() {
    phone.tapHomeAnswer("1");
    renderer.render(*phone.window, RunLoop::main().now());
    RunLoop::main().advance(2.5);
    renderer.render(*phone.window, RunLoop::main().now());
  }
  void cycle() {
    open();
    answerAndClose();
  }
  long pixelBytes() const {
    return long(cairo_image_surface_get_stride(renderer.surface())) *
           long(cairo_image_surface_get_height(renderer.surface()));
  }
};

void BM_OpenAnswerClose(benchmark::State& state) {
  Host host;
  const long counted = allBlocks;
  for (auto _ : state) host.cycle();
  state.counters["new_calls"] =
      benchmark::Counter(double(allBlocks - counted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenAnswerClose)->Unit(benchmark::kMicrosecond);

void figures() {
  Host host;
  for (int i = 0; i < 100; ++i) host.cycle();  // caches of fonts, glyphs, images and layouts warm

  // A cycle leaves nothing behind: the same counts before and after, over many cycles.
  constexpr int kCycles = 500;
  const Snapshot before;
  for (int i = 0; i < kCycles; ++i) host.cycle();
  const Snapshot after;

  // An open popup on screen, drawn: what it holds above the host's own frame.
  const Snapshot closed;
  const long counted = allBlocks;
  host.open();
  const Snapshot open;
  const long allocations = allBlocks - counted;
  // Its backing stores: the card's while it zooms in, then what stays once it is at rest.
  const auto zooming = rendererStats(host.renderer);
  RunLoop::main().advance(0.5);
  host.renderer.render(*host.phone.window, RunLoop::main().now());
  const auto resting = rendererStats(host.renderer);
  host.answerAndClose();

  std::printf("memory_cycle_leftover_bytes %ld B\n", after.bytes - before.bytes);
  std::printf("memory_cycle_leftover_blocks %ld blocks\n", after.blocks - before.blocks);
  std::printf("memory_cycle_leftover_malloc_per_cycle %.1f B\n",
              double(after.malloced - before.malloced) / kCycles);
  std::printf("memory_open_popup_heap %.1f KiB\n", double(open.bytes - closed.bytes) / 1024);
  std::printf("memory_open_popup_blocks %ld blocks\n", open.blocks - closed.blocks);
  std::printf("memory_open_allocations %ld allocations\n", allocations);
  std::printf("memory_open_popup_malloc %.1f KiB\n", double(open.malloced - closed.malloced) / 1024);
  std::printf("memory_frame_pixels_3x %.1f KiB\n", double(host.pixelBytes()) / 1024);
  std::printf("memory_open_popup_backing_store %.1f KiB\n",
              double(zooming.storeBytes + zooming.pieceBytes) / 1024);
  std::printf("memory_open_popup_backing_store_at_rest %.1f KiB\n",
              double(resting.storeBytes + resting.pieceBytes) / 1024);
  std::printf("memory_backing_store_budget %.1f KiB\n", double(zooming.budget) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, figures);
}
