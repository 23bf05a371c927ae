#include "platform/render/Renderer.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Diagnostics.h"
#include "platform/render/Damage.h"
#include "platform/render/ImageCache.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RendererStats.h"
#include "platform/render/ShadowCache.h"
#include "platform/ui/CairoDrawing.h"
#include "platform/ui/Drawing.h"

namespace DIZivadoVevadiro::platform {

using render::DamageList;
using render::PixelRect;

namespace {

// Antialiasing, rounding and bilinear filtering never reach further than this beyond a shape's box.
constexpr int kEdgeMargin = 1;
constexpr int kScreen = -1;

// One visible view of the frame, in paint order. The nodes of a view's subtree follow it up to `end`.
// A node is drawn on the screen or into the backing store of an animating ancestor (`target`), in
// that target's pixels.
struct Node {
  UIView* view = nullptr;
  cairo_matrix_t ctm{};  // the view's points to the target's pixels
  std::size_t end = 0;
  PixelRect own;                 // the pixels its own drawing may touch
  PixelRect subtree;             // ... and those of its subtree; on the screen for the root of a store
  std::optional<CGColor> solid;  // it draws nothing but this fill
  bool alphaInFill = false;      // translucent solid leaf: the alpha goes into the fill, no group needed
  double alpha = 1;              // applied to the subtree as one group
  int target = kScreen;
  int composite = -1;  // the root of the store composites[composite]
};

// A store drawn this frame: the subtree of `node` at rest, composited through its presented transform.
struct Composite {
  UIView* view = nullptr;
  std::size_t node = 0;
  cairo_matrix_t rest{};      // the view's points to screen pixels at rest, before the store's offset
  PixelRect box;              // the store's pixels, in screen pixels at rest
  cairo_matrix_t toScreen{};  // store pixels to screen pixels now
  PixelRect screen;
  double alpha = 1;
  bool dirty = false;
};

// What a view looked like when last drawn.
struct Record {
  PixelRect own, subtree;
  cairo_matrix_t ctm{};
  const UIView* target = nullptr;  // the view whose store it went into; null for the screen
  std::size_t order = 0;           // among the views of its target that drew something
  bool alphaInFill = false;        // rounds differently from a group, so it is part of the look
};

// A backing store kept across frames while its view animates.
struct Store {
  std::weak_ptr<const UIView> view;
  cairo_surface_t* surface = nullptr;
  cairo_matrix_t rest{};
  PixelRect box;
  cairo_matrix_t toScreen{};
  PixelRect screen;
  double alpha = 1;
  unsigned long frame = 0;
  std::size_t bytes() const { return std::size_t(box.area()) * 4; }
};

bool operator==(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// The device scale of a matrix: the square root of its area factor.
double scaleOf(const cairo_matrix_t& m) {
  return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

bool upright(const cairo_matrix_t& m) {
  return m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
}

PixelRect devicePixels(const cairo_matrix_t& m, const CGRect& r) {
  if (r.isEmpty()) return {};
  double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
  double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    cairo_matrix_transform_point(&m, &x, &y);
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return render::pixelsCovering(x0, y0, x1, y1, kEdgeMargin);
}

// The pixels an upright matrix covers completely with a rectangle.
PixelRect coveredPixels(const cairo_matrix_t& m, CGSize size) {
  if (!upright(m)) return {};
  PixelRect r{int(std::ceil(m.x0)), int(std::ceil(m.y0)), int(std::floor(m.x0 + size.width * m.xx)),
              int(std::floor(m.y0 + size.height * m.yy))};
  return r.empty() ? PixelRect{} : r;
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

PixelRect moved(const PixelRect& r, int dx, int dy) {
  return r.empty() ? r : PixelRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

void addPixelRect(cairo_t* cr, const PixelRect& r) {
  cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

// Where the point `origin` of a view lands in an upright matrix: the whole pixel and what is left.
struct PixelPlacement {
  double x, y;    // whole pixels
  double fx, fy;  // the sub-pixel rest
};
PixelPlacement placement(const cairo_matrix_t& m) {
  double x = std::floor(m.x0), y = std::floor(m.y0);
  return {x, y, m.x0 - x, m.y0 - y};
}

void addColor(std::vector<double>& key, const CGColor& c) {
  key.insert(key.end(), {c.red, c.green, c.blue, c.alpha});
}

// A 32-bit fill at memset speed: the C library's wide memset is tuned as memset is, where std::fill
// runs at about half of it.
void fillPixels(std::uint32_t* row, std::size_t count, std::uint32_t pixel) {
  if constexpr (sizeof(wchar_t) == sizeof(std::uint32_t))
    std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(pixel), count);
  else
    std::fill_n(row, count, pixel);
}

}  // namespace

struct DIZIVADOVEVADIRO_NO_EXPORT Renderer::Impl {
  explicit Impl(double s) : scale(s) {}
  ~Impl() {
    for (auto& [view, s] : stores) cairo_surface_destroy(s.surface);
    if (surface) cairo_surface_destroy(surface);
  }

  double scale;
  cairo_surface_t* surface = nullptr;
  PixelRect screen;
  bool full = true;
  unsigned long frame = 0;
  double time = 0;
  unsigned long changes = 0;
  bool animated = false;       // the last frame showed a running animation
  double settled = -INFINITY;  // from then on no animation of the last frame changes what it shows
  UIUserInterfaceStyle style = UIUserInterfaceStyle::Light;
  UIUserInterfaceLayoutDirection direction = UIUserInterfaceLayoutDirection::LeftToRight;
  std::vector<Node> nodes;
  std::vector<Composite> composites;
  std::vector<bool> folded;  // nodes whose fill went into the frame's backdrop
  std::unordered_map<const UIView*, Record> records;
  std::unordered_map<const UIView*, Store> stores;
  std::size_t storeBytes = 0;
  DamageList damage;
  render::ShadowCache shadows;
  render::ImageCache images;
  render::RasterCache rasters;
  RendererStats stats;

  struct Drawing;

  std::size_t budget() const { return std::size_t(screen.area()) * 4 * 2; }
  void ensureSurface(const UIWindow& window);
  void collect(UIView& view, const cairo_matrix_t& parent, const PixelRect& clip, bool root, int target);
  std::optional<cairo_matrix_t> follow(const UIView& view, const cairo_matrix_t& parent, bool root);
  void followAnimations(const UIView& view, const cairo_matrix_t& parent, bool root);
  void addNode(UIView& view, const cairo_matrix_t& ctm, const PixelRect& clip, int target);
  bool composite(UIView& view, const cairo_matrix_t& rest, const cairo_matrix_t& now, const PixelRect& clip);
  void damageIn(int target, const PixelRect& rect);
  void findDamage();
  void damageComposites();
  void drawStores();
  std::uint32_t foldBackdrop();
  void fillBackdrop(std::uint32_t pixel);
  std::size_t draw(cairo_t* cr, std::size_t index, bool all);
  void drawComposite(cairo_t* cr, const Node& node);
};

// The renderer's side of a view's drawing: the pieces that are kept between frames.
struct Renderer::Impl::Drawing final : DrawingContext {
  Drawing(cairo_t* cr, Impl& renderer)
      : DrawingContext(cr, renderer.style, renderer.direction), r_(renderer) {}

  void drawShadow(const ShadowShape& shadow) override;
  void fillGradient(const LinearGradient& gradient) override;
  void drawImage(const std::shared_ptr<UIImage>& image, CGSize size) override;
  void drawText(PangoLayout* layout, CGPoint origin) override;

  // Draws `paint` (in the view's points) through the pixels of an upright matrix, kept by `key`, or
  // directly when the matrix is not upright or the piece does not fit the budget.
  void cached(std::vector<double> key, CGSize size, const std::function<void(cairo_t*)>& paint);
  Impl& r_;
};

void Renderer::Impl::Drawing::drawShadow(const ShadowShape& shadow) {
  cairo_t* cr = this->cr();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double s = scaleOf(m);
  const CGColor& c = shadow.color;
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  if (upright(m)) {
    // The mask is made at device resolution and at the shape's sub-pixel position, so it lands on whole
    // pixels and composites without resampling, several times faster than a transformed mask.
    double x = m.xx * shadow.offset.width + m.x0, y = m.yy * shadow.offset.height + m.y0;
    double px = std::floor(x), py = std::floor(y);
    render::ShadowCache::Key key{shadow.size.width * m.xx,
                                 shadow.size.height * m.yy,
                                 shadow.cornerRadius * std::min(m.xx, m.yy),
                                 shadow.blurRadius * s,
                                 x - px,
                                 y - py};
    int spread = render::shadowSpread(key.blurRadius);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, r_.shadows.mask(key), px - spread, py - spread);
  } else {
    render::ShadowCache::Key key{
        shadow.size.width * s, shadow.size.height * s, shadow.cornerRadius * s, shadow.blurRadius * s, 0, 0};
    int spread = render::shadowSpread(key.blurRadius);
    cairo_translate(cr, shadow.offset.width, shadow.offset.height);
    cairo_scale(cr, 1 / s, 1 / s);
    cairo_mask_surface(cr, r_.shadows.mask(key), -spread, -spread);
  }
  cairo_restore(cr);
}

void Renderer::Impl::Drawing::cached(std::vector<double> key, CGSize size,
                                     const std::function<void(cairo_t*)>& paint) {
  cairo_t* cr = this->cr();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_surface_t* pixels = nullptr;
  PixelPlacement at = placement(m);
  if (upright(m)) {
    key.insert(key.end(), {m.xx, m.yy, at.fx, at.fy});
    int w = int(std::ceil(at.fx + size.width * m.xx)) + 2 * kEdgeMargin;
    int h = int(std::ceil(at.fy + size.height * m.yy)) + 2 * kEdgeMargin;
    pixels = r_.rasters.surface(key, w, h, [&](cairo_t* into) {
      cairo_matrix_t local{m.xx, 0, 0, m.yy, at.fx + kEdgeMargin, at.fy + kEdgeMargin};
      cairo_set_matrix(into, &local);
      paint(into);
    });
  }
  if (!pixels) {
    cairo_save(cr);
    paint(cr);
    cairo_restore(cr);
    return;
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, pixels, at.x - kEdgeMargin, at.y - kEdgeMargin);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Renderer::Impl::Drawing::fillGradient(const LinearGradient& g) {
  std::vector<double> key{0,         g.size.width, g.size.height, g.cornerRadius,
                          g.start.x, g.start.y,    g.end.x,       g.end.y};
  for (const auto& c : g.colors) addColor(key, c);
  cached(std::move(key), g.size, [&](cairo_t* cr) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(
        g.start.x * g.size.width, g.start.y * g.size.height, g.end.x * g.size.width, g.end.y * g.size.height);
    double last = static_cast<double>(g.colors.size() - 1);
    for (std::size_t i = 0; i < g.colors.size(); ++i) {
      const CGColor& c = g.colors[i];
      cairo_pattern_add_color_stop_rgba(pattern, static_cast<double>(i) / last, c.red, c.green, c.blue,
                                        c.alpha);
    }
    cairo_set_source(cr, pattern);
    addRoundedRect(cr, 0, 0, g.size.width, g.size.height, g.cornerRadius);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
  });
}

void Renderer::Impl::Drawing::drawImage(const std::shared_ptr<UIImage>& image, CGSize size) {
  const auto& entry = r_.images.entry(image);
  const CGSize natural = image->size();
  if (!entry.handle || natural.width <= 0 || natural.height <= 0) return;
  RsvgHandle* handle = entry.handle;
  // The hash in two halves, each exact as a double.
  const std::vector<double> key{1, double(entry.contentHash >> 32), double(entry.contentHash & 0xffffffffu),
                                size.width, size.height};
  cached(key, size, [&](cairo_t* cr) {
    cairo_scale(cr, size.width / natural.width, size.height / natural.height);
    RsvgRectangle viewport{0, 0, natural.width, natural.height};
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  });
}

void Renderer::Impl::Drawing::drawText(PangoLayout* layout, CGPoint origin) {
  ++r_.stats.textDraws;
  cairo_t* cr = this->cr();
  cairo_move_to(cr, origin.x, origin.y);
  pango_cairo_show_layout(cr, layout);
  cairo_new_path(cr);
}

void Renderer::Impl::ensureSurface(const UIWindow& window) {
  auto pixels = [this](double points) {
    return std::max(1, static_cast<int>(std::ceil(points * scale - 1e-6)));
  };
  int w = pixels(window.bounds().width()), h = pixels(window.bounds().height());
  if (surface && cairo_image_surface_get_width(surface) == w && cairo_image_surface_get_height(surface) == h)
    return;
  if (surface) cairo_surface_destroy(surface);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  screen = {0, 0, w, h};
  // Cached pieces take a quarter of the budget, backing stores the rest.
  rasters.setBudget(budget() / 4);
  full = true;
}

namespace {
// Frame origin, then a transform about the centre.
cairo_matrix_t placed(const UIView& view, const cairo_matrix_t& parent, const CATransform3D& t, bool root) {
  const CGSize size = view.bounds().size;
  cairo_matrix_t local;
  CGPoint origin = root ? CGPoint{} : view.frame().origin;
  cairo_matrix_init_translate(&local, origin.x + size.width / 2, origin.y + size.height / 2);
  if (!t.isIdentity()) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_matrix_multiply(&local, &m, &local);
  }
  cairo_matrix_translate(&local, -size.width / 2, -size.height / 2);
  cairo_matrix_t ctm;
  cairo_matrix_multiply(&ctm, &local, &parent);
  return ctm;
}
}  // namespace

// Notes the view's animations; the presented matrix, or nothing where the view shows nothing.
std::optional<cairo_matrix_t> Renderer::Impl::follow(const UIView& view, const cairo_matrix_t& parent,
                                                     bool root) {
  if (view.isHidden() || view.alpha() < 0.01) return std::nullopt;
  const CALayer& layer = view.layer();
  animated = animated || layer.animating(time);
  for (const auto& a : layer.animations())
    settled = std::max(settled, a.beginTime + a.animation.effectiveDuration());
  const cairo_matrix_t now = placed(view, parent, layer.presentationTransform(time), root);
  if (scaleOf(now) < 1e-9) return std::nullopt;
  return now;
}

// A subtree that cannot show still keeps the frames coming while it animates.
void Renderer::Impl::followAnimations(const UIView& view, const cairo_matrix_t& parent, bool root) {
  auto now = follow(view, parent, root);
  if (!now) return;
  cairo_matrix_translate(&*now, -view.bounds().origin.x, -view.bounds().origin.y);
  for (const auto& child : view.subviews()) followAnimations(*child, *now, false);
}

void Renderer::Impl::collect(UIView& view, const cairo_matrix_t& parent, const PixelRect& clip, bool root,
                             int target) {
  const auto presented = follow(view, parent, root);
  if (!presented) return;
  const CALayer& layer = view.layer();
  const bool animating = layer.animating(time);
  auto place = [&](const CATransform3D& t) { return placed(view, parent, t, root); };
  const cairo_matrix_t now = *presented;
  if (animating && target == kScreen) {
    const cairo_matrix_t rest = place(layer.transform);
    if (scaleOf(rest) > 1e-9 && composite(view, rest, now, clip)) return;
  }
  addNode(view, now, clip, target);
}

// Draws the view's subtree at rest into a backing store and shows it through the presented transform.
bool Renderer::Impl::composite(UIView& view, const cairo_matrix_t& rest, const cairo_matrix_t& now,
                               const PixelRect& clip) {
  // What may scale into sight during the animation is kept too.
  const int marginX = screen.x1 / 4, marginY = screen.y1 / 4;
  const PixelRect reach{-marginX, -marginY, screen.x1 + marginX, screen.y1 + marginY};
  const std::size_t first = nodes.size();
  const int index = int(composites.size());
  composites.push_back({});
  addNode(view, rest, reach, index);
  const PixelRect box = nodes[first].subtree;
  std::size_t used = storeBytes + rasters.bytes();
  if (box.empty() || used + std::size_t(box.area()) * 4 > budget()) {
    nodes.resize(first);
    composites.pop_back();
    return false;
  }
  storeBytes += std::size_t(box.area()) * 4;
  // The store's pixels start at the subtree's corner.
  for (std::size_t i = first; i < nodes.size(); ++i) {
    Node& n = nodes[i];
    n.ctm.x0 -= box.x0;
    n.ctm.y0 -= box.y0;
    n.own = moved(n.own, -box.x0, -box.y0);
    n.subtree = moved(n.subtree, -box.x0, -box.y0);
  }
  Composite& c = composites.back();
  c.view = &view;
  c.node = first;
  c.rest = rest;
  c.box = box;
  c.alpha = view.alpha();
  // Store pixels → the view's points → screen pixels now.
  cairo_matrix_t back = nodes[first].ctm;
  cairo_matrix_invert(&back);
  cairo_matrix_multiply(&c.toScreen, &back, &now);
  c.screen =
      render::intersect(devicePixels(c.toScreen, CGRectMake(0, 0, box.x1 - box.x0, box.y1 - box.y0)), clip);
  Node& root = nodes[first];
  root.alpha = 1;  // applied when compositing
  root.alphaInFill = false;
  root.composite = index;
  root.subtree = c.screen;
  return true;
}

void Renderer::Impl::addNode(UIView& view, const cairo_matrix_t& ctm, const PixelRect& clip, int target) {
  const CALayer& layer = view.layer();
  const CGRect bounds{{}, view.bounds().size};  // the view's own drawing, whatever its bounds origin
  Node node;
  node.view = &view;
  node.ctm = ctm;
  node.target = target;
  node.alpha = view.alpha();
  CGRect shadowExtent;
  if (auto shadow = view.shadowShape()) {
    // The blur spreads the same number of pixels in both directions; in points that is most along the
    // axis the transform shrinks most.
    double shortest = std::min(std::hypot(ctm.xx, ctm.yx), std::hypot(ctm.xy, ctm.yy));
    double grow = render::shadowSpread(shadow->blurRadius * scaleOf(ctm)) / shortest + 1;
    CGRect shape = bounds;
    shape.origin = {shadow->offset.width, shadow->offset.height};
    shadowExtent = CGRectInset(shape, -grow, -grow);
  }
  // Content known to lie outside the clip (a row scrolled away) is not worked out. Only asked where
  // the view's own box misses the clip: whatever meets it is drawn and needs its extent anyway.
  bool outside = clip.empty();
  if (!outside && render::intersect(devicePixels(ctm, CGRectUnion(bounds, shadowExtent)), clip).empty())
    if (const std::optional<CGRect> bound = view.contentBound())
      outside =
          render::intersect(devicePixels(ctm, CGRectUnion(CGRectUnion(bounds, *bound), shadowExtent)), clip)
              .empty();
  if (!outside)
    node.own = render::intersect(
        devicePixels(ctm, CGRectUnion(view.drawingExtent(style, direction), shadowExtent)), clip);
  node.solid = view.solidFill(style, direction);

  PixelRect childClip = clip;
  if (layer.masksToBounds) childClip = render::intersect(clip, devicePixels(ctm, bounds));
  // Subviews sit in the view's bounds coordinates, shifted by its bounds origin (a scroll offset).
  cairo_matrix_t inner = ctm;
  cairo_matrix_translate(&inner, -view.bounds().origin.x, -view.bounds().origin.y);

  std::size_t index = nodes.size();
  nodes.push_back(node);
  PixelRect subtree = node.own;
  for (const auto& child : view.subviews()) {
    // Nothing of a subtree outside the clip can show; only its animations count.
    if (childClip.empty()) {
      followAnimations(*child, inner, false);
      continue;
    }
    std::size_t first = nodes.size();
    collect(*child, inner, childClip, false, target);
    if (first < nodes.size()) subtree = render::unite(subtree, nodes[first].subtree);
  }
  Node& done = nodes[index];
  done.end = nodes.size();
  done.subtree = subtree;
  done.alphaInFill = done.alpha < 1 && done.end == index + 1 && done.solid;
}

void Renderer::Impl::damageIn(int target, const PixelRect& rect) {
  if (target == kScreen)
    damage.add(render::intersect(rect, screen));
  else
    composites[std::size_t(target)].dirty = true;
}

void Renderer::Impl::findDamage() {
  damage.clear();
  if (full) damage.add(screen);
  // The target of a record, by the view whose store it went into.
  std::unordered_map<const UIView*, int> targets;
  for (std::size_t i = 0; i < composites.size(); ++i) targets[composites[i].view] = int(i);
  auto targetOf = [&](const UIView* view) {
    if (!view) return kScreen;
    auto found = targets.find(view);
    return found == targets.end() ? -2 : found->second;  // -2: a store that is gone
  };
  auto damageRecorded = [&](const Record& r, const PixelRect& rect) {
    if (int t = targetOf(r.target); t != -2) damageIn(t, rect);
  };

  std::unordered_map<const UIView*, Record> now;
  now.reserve(nodes.size());
  // Screen views that look as before but moved in the paint order relative to the others draw again.
  std::vector<std::pair<std::size_t, PixelRect>> same;     // old order, in the new order
  std::vector<std::size_t> orders(composites.size() + 1);  // per target, the screen last
  for (const auto& n : nodes) {
    const UIView* target = n.target == kScreen ? nullptr : composites[std::size_t(n.target)].view;
    Record& r = now[n.view] = {
        n.own,
        n.subtree,
        n.ctm,
        target,
        n.own.empty() ? 0 : orders[n.target == kScreen ? composites.size() : std::size_t(n.target)]++,
        n.alphaInFill};
    auto before = records.find(n.view);
    if (before == records.end()) {
      damageIn(n.target, n.subtree);
    } else {
      const Record& b = before->second;
      if (b.target != target) {
        damageRecorded(b, b.subtree);
        damageIn(n.target, n.subtree);
      } else if (n.view->needsDisplay()) {
        damageIn(n.target, render::unite(b.subtree, n.subtree));
      } else if (!(b.ctm == n.ctm) || !(b.own == n.own) || b.alphaInFill != n.alphaInFill) {
        damageIn(n.target, b.own);
        damageIn(n.target, n.own);
      } else if (!n.own.empty() && !b.own.empty()) {
        if (n.target == kScreen)
          same.emplace_back(b.order, n.own);
        else if (b.order != r.order)
          damageIn(n.target, n.own);
      }
      records.erase(before);
    }
    n.view->clearNeedsDisplay();
  }
  std::vector<std::size_t> oldOrder;
  oldOrder.reserve(same.size());
  for (const auto& s : same) oldOrder.push_back(s.first);
  std::vector<bool> inOrder = render::longestIncreasing(oldOrder);
  for (std::size_t i = 0; i < same.size(); ++i)
    if (!inOrder[i]) damage.add(same[i].second);
  // What is left was drawn last frame and is gone now.
  for (const auto& [view, r] : records) damageRecorded(r, r.own);
  records = std::move(now);
  damageComposites();
  full = false;
}

// A store is drawn again when anything in it changed; the screen shows it anew where it moved.
void Renderer::Impl::damageComposites() {
  for (auto& c : composites) {
    auto found = stores.find(c.view);
    if (found != stores.end() && found->second.view.lock().get() != c.view) {
      cairo_surface_destroy(found->second.surface);
      stores.erase(found);
      found = stores.end();
    }
    if (found == stores.end()) {
      c.dirty = true;
      found = stores.emplace(c.view, Store{}).first;
      found->second.view = c.view->weak_from_this();
    }
    Store& s = found->second;
    if (!(s.rest == c.rest) || !(s.box == c.box)) c.dirty = true;
    if (c.dirty || !(s.toScreen == c.toScreen) || !(s.screen == c.screen) || s.alpha != c.alpha) {
      damage.add(render::intersect(s.screen, screen));
      damage.add(c.screen);
    }
    s.rest = c.rest;
    s.toScreen = c.toScreen;
    s.screen = c.screen;
    s.alpha = c.alpha;
    s.frame = frame;
  }
  // Stores of views that are at rest or gone.
  for (auto it = stores.begin(); it != stores.end();) {
    if (it->second.frame == frame) {
      ++it;
      continue;
    }
    damage.add(render::intersect(it->second.screen, screen));
    if (it->second.surface) cairo_surface_destroy(it->second.surface);
    it = stores.erase(it);
  }
}

void Renderer::Impl::drawStores() {
  for (auto& c : composites) {
    if (!c.dirty) continue;
    Store& s = stores[c.view];
    const int w = c.box.x1 - c.box.x0, h = c.box.y1 - c.box.y0;
    const bool reused = s.surface && cairo_image_surface_get_width(s.surface) == w &&
                        cairo_image_surface_get_height(s.surface) == h;
    if (!reused) {
      if (s.surface) cairo_surface_destroy(s.surface);
      s.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);  // made transparent
    }
    s.box = c.box;
    cairo_t* cr = cairo_create(s.surface);
    if (reused) {
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    draw(cr, c.node, true);
    cairo_destroy(cr);
    cairo_surface_flush(s.surface);
    ++stats.storeRenders;
  }
}

// The solid fills at the bottom of the paint order that cover all of the damage (a window background,
// a full-window mask) fold into one colour, computed with the same arithmetic as drawing them one over
// the other, and then fill the damage at memset speed.
std::uint32_t Renderer::Impl::foldBackdrop() {
  folded.assign(nodes.size(), false);
  const PixelRect area = damage.bounds();
  cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(pixel);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (n.composite >= 0 || (n.alpha < 1 && !n.alphaInFill)) break;
    const CALayer& layer = n.view->layer();
    const CGSize size = n.view->bounds().size;
    const bool covers = contains(coveredPixels(n.ctm, size), area);
    if (layer.masksToBounds && !covers) break;
    if (!damage.intersects(n.own)) continue;
    if (!n.solid || !covers || layer.cornerRadius > 0) break;
    const CGColor& c = *n.solid;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * (n.alphaInFill ? n.alpha : 1));
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    folded[i] = true;
  }
  cairo_destroy(cr);
  cairo_surface_flush(pixel);
  std::uint32_t value = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(pixel));
  cairo_surface_destroy(pixel);
  return value;
}

void Renderer::Impl::fillBackdrop(std::uint32_t pixel) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (const auto& r : damage.rects())
    for (int y = r.y0; y < r.y1; ++y)
      fillPixels(reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride) + r.x0,
                 std::size_t(r.x1 - r.x0), pixel);
  cairo_surface_mark_dirty(surface);
}

std::size_t Renderer::Impl::draw(cairo_t* cr, std::size_t index, bool all) {
  const Node& node = nodes[index];
  if (!all && !damage.intersects(node.subtree)) return node.end;
  if (!all && node.composite >= 0) {
    drawComposite(cr, node);
    return node.end;
  }
  UIView& view = *node.view;
  const CALayer& layer = view.layer();
  const CGSize size = view.bounds().size;

  cairo_save(cr);
  // A view's alpha applies to its subtree as one group, kept to the pixels the subtree covers.
  bool group = node.alpha < 1 && !node.alphaInFill;
  if (group) {
    cairo_identity_matrix(cr);
    addPixelRect(cr, node.subtree);
    cairo_clip(cr);
    cairo_push_group(cr);
  }
  cairo_set_matrix(cr, &node.ctm);
  Drawing drawing(cr, *this);
  bool own = !(index < folded.size() && folded[index] && !all) && (all || damage.intersects(node.own));
  if (own && node.alphaInFill) {
    const CGColor& c = *node.solid;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * node.alpha);
    addRoundedRect(cr, 0, 0, size.width, size.height, layer.cornerRadius);
    cairo_fill(cr);
  } else if (own) {
    view.drawBackground(drawing);
  }

  cairo_save(cr);
  if (layer.masksToBounds) {
    addRoundedRect(cr, 0, 0, size.width, size.height, layer.cornerRadius);
    cairo_clip(cr);
  }
  if (own) view.drawContent(drawing);
  for (std::size_t i = index + 1; i < node.end;) i = draw(cr, i, all);
  cairo_restore(cr);

  // The border lies above the content and the subviews, inside the rounded bounds.
  if (own) view.drawBorder(drawing);
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, node.alpha);
  }
  cairo_restore(cr);
  return node.end;
}

void Renderer::Impl::drawComposite(cairo_t* cr, const Node& node) {
  const Composite& c = composites[std::size_t(node.composite)];
  cairo_save(cr);
  cairo_set_matrix(cr, &c.toScreen);
  cairo_set_source_surface(cr, stores[c.view].surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_identity_matrix(cr);
  addPixelRect(cr, c.screen);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, c.alpha);
  cairo_restore(cr);
}

Renderer::Renderer(double scale) : impl_(std::make_unique<Impl>(scale > 0 ? scale : 1)) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

CGRect Renderer::render(UIWindow& window, double time) {
  if (!onMainThread("Renderer::render")) return {};
  Impl& d = *impl_;
  window.layoutIfNeeded();
  d.ensureSurface(window);
  if (d.style != window.userInterfaceStyle() || d.direction != window.layoutDirection()) d.full = true;
  // Nothing was marked and nothing plays: the frame is the last one.
  const bool sameTime = time == d.time || (time >= d.settled && d.time >= d.settled);
  if (!d.full && !d.animated && sameTime && d.changes == window.changeCount()) return {};
  d.changes = window.changeCount();
  d.time = time;
  d.style = window.userInterfaceStyle();
  d.direction = window.layoutDirection();
  ++d.frame;
  d.nodes.clear();
  d.composites.clear();
  d.storeBytes = 0;
  d.animated = false;
  d.settled = -INFINITY;
  cairo_matrix_t root;
  cairo_matrix_init_scale(&root, d.scale, d.scale);
  d.collect(window, root, d.screen, true, kScreen);
  d.findDamage();
  d.drawStores();
  if (d.damage.empty()) return {};

  d.fillBackdrop(d.foldBackdrop());
  cairo_t* cr = cairo_create(d.surface);
  for (const auto& r : d.damage.rects()) addPixelRect(cr, r);
  cairo_clip(cr);
  if (!d.nodes.empty()) d.draw(cr, 0, false);
  cairo_destroy(cr);
  cairo_surface_flush(d.surface);

  PixelRect b = d.damage.bounds();
  return CGRectMake(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

void Renderer::invalidate() {
  if (!onMainThread("Renderer::invalidate")) return;
  impl_->full = true;
}

cairo_surface_t* Renderer::surface() const {
  if (!onMainThread("Renderer::surface")) return {};
  return impl_->surface;
}

bool Renderer::writePNG(const std::string& path) const {
  if (!onMainThread("Renderer::writePNG")) return false;
  return impl_->surface && cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

double Renderer::scale() const {
  if (!onMainThread("Renderer::scale")) return {};
  return impl_->scale;
}

RendererStats rendererStats(const Renderer& renderer) {
  if (!onMainThread("rendererStats")) return {};
  const auto& impl = renderer.impl_;
  RendererStats s = impl->stats;
  s.shadowBlurs = impl->shadows.misses();
  s.pieceBytes = impl->rasters.bytes();
  for (const auto& [view, store] : impl->stores) s.storeBytes += store.bytes();
  s.budget = impl->budget();
  return s;
}

}  // namespace DIZivadoVevadiro::platform
