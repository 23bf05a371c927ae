#include "platform/render/Renderer.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/render/Damage.h"
#include "platform/render/Fingerprint.h"
#include "platform/render/ImageCache.h"
#include "platform/render/LabelCache.h"
#include "platform/render/ShadowCache.h"
#include "platform/render/Shapes.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {

using render::DamageList;
using render::Fingerprint;
using render::PixelRect;

namespace {

// Antialiasing and rounding never reach further than this beyond a shape's box.
constexpr int kEdgeMargin = 1;

// One visible view of the frame, in paint order. The nodes of a view's subtree follow it up to `end`.
struct Node {
  UIView* view = nullptr;
  cairo_matrix_t ctm{};  // the view's points to device pixels
  std::size_t end = 0;
  PixelRect own;      // the pixels its own drawing may touch
  PixelRect subtree;  // ... and those of its subtree
  std::uint64_t fingerprint = 0;
  std::optional<CGColor> background;
  const CAGradientLayer* gradient = nullptr;  // set when it has colours to draw
  bool shadow = false;
  bool border = false;
  // Translucent with nothing but its background to draw: the alpha goes into the fill, no group needed.
  bool alphaInFill = false;
  const render::LabelCache::Entry* text = nullptr;
  RsvgHandle* image = nullptr;
  CGSize imageSize;
};

struct Drawn {
  PixelRect rect;
  std::uint64_t fingerprint = 0;
  std::size_t order = 0;  // among the views that drew something
};

bool visible(const CGColor& c) {
  return c.alpha > 0;
}

void add(Fingerprint& f, const CGColor& c) {
  f.add(c.red);
  f.add(c.green);
  f.add(c.blue);
  f.add(c.alpha);
}

void add(Fingerprint& f, const cairo_matrix_t& m) {
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}) f.add(v);
}

// The device scale of a matrix: the square root of its area factor.
double scaleOf(const cairo_matrix_t& m) {
  return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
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

void addPixelRect(cairo_t* cr, const PixelRect& r) {
  cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

void addBorder(cairo_t* cr, CGSize size, double radius, double width) {
  width = std::min({width, size.width / 2, size.height / 2});
  render::addRoundedRect(cr, 0, 0, size.width, size.height, radius);
  render::addRoundedRect(cr, width, width, size.width - 2 * width, size.height - 2 * width,
                         std::max(radius - width, 0.0));
}

}  // namespace

struct Renderer::Impl {
  explicit Impl(double s) : scale(s) {}
  ~Impl() {
    if (surface) cairo_surface_destroy(surface);
  }

  double scale;
  cairo_surface_t* surface = nullptr;
  PixelRect screen;
  bool full = true;
  unsigned long frame = 0;
  double time = 0;
  UIUserInterfaceStyle style = UIUserInterfaceStyle::Light;
  UIUserInterfaceLayoutDirection direction = UIUserInterfaceLayoutDirection::LeftToRight;
  std::vector<Node> nodes;
  std::unordered_map<const UIView*, Drawn> drawn;
  DamageList damage;
  render::ShadowCache shadows;
  render::ImageCache images;
  render::LabelCache labels;

  void ensureSurface(const UIWindow& window);
  void collect(UIView& view, const cairo_matrix_t& parent, std::uint64_t inherited, const PixelRect& clip,
               bool root);
  void findDamage();
  std::size_t draw(cairo_t* cr, std::size_t index);
  void drawShadow(cairo_t* cr, const Node& node);
  void drawContent(cairo_t* cr, const Node& node);
};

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
  full = true;
}

void Renderer::Impl::collect(UIView& view, const cairo_matrix_t& parent, std::uint64_t inherited,
                             const PixelRect& clip, bool root) {
  if (view.isHidden() || view.alpha() < 0.01) return;
  const CALayer& layer = view.layer();
  const CGSize size = view.bounds().size;

  // Frame origin, then the presented transform about the centre.
  cairo_matrix_t local;
  CGPoint origin = root ? CGPoint{} : view.frame().origin;
  cairo_matrix_init_translate(&local, origin.x + size.width / 2, origin.y + size.height / 2);
  CATransform3D t = layer.presentationTransform(time);
  if (!t.isIdentity()) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_matrix_multiply(&local, &m, &local);
  }
  cairo_matrix_translate(&local, -size.width / 2, -size.height / 2);
  Node node;
  node.view = &view;
  cairo_matrix_multiply(&node.ctm, &local, &parent);
  if (scaleOf(node.ctm) < 1e-9) return;

  const CGRect bounds{{}, size};  // the view's own drawing, whatever its bounds origin
  CGRect extent;  // what the view itself draws, in its own points
  Fingerprint f;
  f.add(inherited);
  add(f, node.ctm);
  f.add(size.width);
  f.add(size.height);
  f.add(view.alpha());
  f.add(layer.cornerRadius);

  if (const auto& color = view.backgroundColor()) {
    CGColor c = color->resolvedColor(style);
    if (visible(c)) {
      node.background = c;
      extent = bounds;
      add(f, c);
    }
  }
  if (auto gradient = dynamic_cast<const CAGradientLayer*>(&layer);
      gradient && gradient->colors.size() >= 2) {
    node.gradient = gradient;
    extent = bounds;
    for (const auto& c : gradient->colors) add(f, c);
    for (double v :
         {gradient->startPoint.x, gradient->startPoint.y, gradient->endPoint.x, gradient->endPoint.y})
      f.add(v);
  }
  if (layer.borderWidth > 0 && layer.borderColor && visible(*layer.borderColor)) {
    node.border = true;
    extent = bounds;
    f.add(layer.borderWidth);
    add(f, *layer.borderColor);
  }
  // As on the platform, a layer that masks to its bounds clips its own shadow away.
  if (layer.shadowOpacity > 0 && layer.shadowColor && visible(*layer.shadowColor) && !layer.masksToBounds &&
      !bounds.isEmpty()) {
    node.shadow = true;
    // The blur spreads the same number of pixels in both directions; in points that is most along the
    // axis the transform shrinks most.
    double shortest = std::min(std::hypot(node.ctm.xx, node.ctm.yx), std::hypot(node.ctm.xy, node.ctm.yy));
    double grow = render::shadowSpread(layer.shadowRadius * scaleOf(node.ctm)) / shortest + 1;
    CGRect shape = bounds;
    shape.origin = {layer.shadowOffset.width, layer.shadowOffset.height};
    extent = CGRectUnion(extent, CGRectInset(shape, -grow, -grow));
    add(f, *layer.shadowColor);
    f.add(layer.shadowOpacity);
    f.add(layer.shadowRadius);
    f.add(layer.shadowOffset.width);
    f.add(layer.shadowOffset.height);
  }
  if (auto imageView = dynamic_cast<const UIImageView*>(&view); imageView && imageView->image()) {
    const auto& entry = images.entry(imageView->image());
    if (entry.handle && !bounds.isEmpty()) {
      node.image = entry.handle;
      node.imageSize = imageView->image()->size();
      extent = CGRectUnion(extent, bounds);
      f.add(entry.contentHash);
    }
  }
  if (auto label = dynamic_cast<const UILabel*>(&view)) {
    if ((node.text = labels.prepare(*label, style, direction, frame))) {
      extent = CGRectUnion(extent, node.text->ink);
      f.add(node.text->fingerprint);
    }
  }
  node.fingerprint = f.value();
  node.own = render::intersect(devicePixels(node.ctm, extent), clip);

  // What the subviews inherit: the groups and clips they are drawn into. The paint order is compared
  // on its own, so that a removed view does not change its siblings.
  PixelRect childClip = clip;
  Fingerprint below;
  below.add(inherited);
  below.add(std::uint64_t{reinterpret_cast<std::uintptr_t>(&view)});
  below.add(view.alpha());
  below.flag(layer.masksToBounds);
  if (layer.masksToBounds) {
    childClip = render::intersect(clip, devicePixels(node.ctm, bounds));
    add(below, node.ctm);
    below.add(size.width);
    below.add(size.height);
    below.add(layer.cornerRadius);
  }

  std::size_t index = nodes.size();
  nodes.push_back(node);
  PixelRect subtree = node.own;
  // Subviews sit in the view's bounds coordinates, shifted by its bounds origin (a scroll offset).
  cairo_matrix_t inner = node.ctm;
  cairo_matrix_translate(&inner, -view.bounds().origin.x, -view.bounds().origin.y);
  for (const auto& child : view.subviews()) {
    std::size_t first = nodes.size();
    collect(*child, inner, below.value(), childClip, false);
    if (first < nodes.size()) subtree = render::unite(subtree, nodes[first].subtree);
  }
  Node& done = nodes[index];
  done.end = nodes.size();
  done.subtree = subtree;
  done.alphaInFill = view.alpha() < 1 && done.end == index + 1 && done.background && !done.gradient &&
                     !done.border && !done.shadow && !done.image && !done.text;
  if (done.alphaInFill) {
    // Rounds differently from a group, so the way it is drawn is part of what it looks like.
    Fingerprint again;
    again.add(done.fingerprint);
    again.flag(true);
    done.fingerprint = again.value();
  }
}

void Renderer::Impl::findDamage() {
  damage.clear();
  std::unordered_map<const UIView*, Drawn> now;
  now.reserve(nodes.size());
  std::size_t order = 0;
  for (const auto& n : nodes)
    if (!n.own.empty()) now[n.view] = {n.own, n.fingerprint, order++};
  if (full) {
    damage.add(screen);
  } else {
    // Views that look as before but moved in the paint order relative to the others draw again too.
    std::vector<std::pair<std::size_t, PixelRect>> same;  // old order, in the new order
    for (const auto& n : nodes) {
      if (n.own.empty()) continue;
      auto before = drawn.find(n.view);
      if (before == drawn.end()) {
        damage.add(n.own);
        continue;
      }
      if (before->second.fingerprint != n.fingerprint || !(before->second.rect == n.own)) {
        damage.add(render::intersect(before->second.rect, screen));
        damage.add(n.own);
      } else {
        same.emplace_back(before->second.order, n.own);
      }
      drawn.erase(before);
    }
    std::vector<std::size_t> oldOrder;
    oldOrder.reserve(same.size());
    for (const auto& s : same) oldOrder.push_back(s.first);
    std::vector<bool> inOrder = render::longestIncreasing(oldOrder);
    for (std::size_t i = 0; i < same.size(); ++i)
      if (!inOrder[i]) damage.add(same[i].second);
    // What is left was drawn last frame and is gone now.
    for (const auto& [view, d] : drawn) damage.add(render::intersect(d.rect, screen));
  }
  drawn = std::move(now);
  full = false;
}

std::size_t Renderer::Impl::draw(cairo_t* cr, std::size_t index) {
  const Node& node = nodes[index];
  if (!damage.intersects(node.subtree)) return node.end;
  UIView& view = *node.view;
  const CALayer& layer = view.layer();
  const CGSize size = view.bounds().size;
  const double radius = layer.cornerRadius;

  cairo_save(cr);
  // A view's alpha applies to its subtree as one group, kept to the pixels the subtree covers.
  bool group = view.alpha() < 1 && !node.alphaInFill;
  if (group) {
    cairo_identity_matrix(cr);
    addPixelRect(cr, node.subtree);
    cairo_clip(cr);
    cairo_push_group(cr);
  }
  cairo_set_matrix(cr, &node.ctm);
  bool own = damage.intersects(node.own);
  if (own) {
    if (node.shadow) drawShadow(cr, node);
    if (node.background) {
      const CGColor& c = *node.background;
      cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * (node.alphaInFill ? view.alpha() : 1));
      render::addRoundedRect(cr, 0, 0, size.width, size.height, radius);
      cairo_fill(cr);
    }
    if (node.gradient) {
      const auto& g = *node.gradient;
      cairo_pattern_t* pattern =
          cairo_pattern_create_linear(g.startPoint.x * size.width, g.startPoint.y * size.height,
                                      g.endPoint.x * size.width, g.endPoint.y * size.height);
      double last = static_cast<double>(g.colors.size() - 1);
      for (std::size_t i = 0; i < g.colors.size(); ++i) {
        const CGColor& c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, static_cast<double>(i) / last, c.red, c.green, c.blue,
                                          c.alpha);
      }
      cairo_set_source(cr, pattern);
      render::addRoundedRect(cr, 0, 0, size.width, size.height, radius);
      cairo_fill(cr);
      cairo_pattern_destroy(pattern);
    }
  }

  cairo_save(cr);
  if (layer.masksToBounds) {
    render::addRoundedRect(cr, 0, 0, size.width, size.height, radius);
    cairo_clip(cr);
  }
  if (own) drawContent(cr, node);
  for (std::size_t i = index + 1; i < node.end;) i = draw(cr, i);
  cairo_restore(cr);

  // The border lies above the content and the subviews, inside the rounded bounds.
  if (own && node.border) {
    const CGColor& c = *layer.borderColor;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    addBorder(cr, size, radius, layer.borderWidth);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, view.alpha());
  }
  cairo_restore(cr);
  return node.end;
}

void Renderer::Impl::drawShadow(cairo_t* cr, const Node& node) {
  const CALayer& layer = node.view->layer();
  const CGSize size = node.view->bounds().size;
  const cairo_matrix_t& m = node.ctm;
  const CGColor& c = *layer.shadowColor;
  const double s = scaleOf(m);
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * std::min(layer.shadowOpacity, 1.0));
  if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
    // Upright: the mask is made at device resolution and at the shape's sub-pixel position, so it lands
    // on whole pixels and composites without resampling, several times faster than a transformed mask.
    double x = m.xx * layer.shadowOffset.width + m.x0, y = m.yy * layer.shadowOffset.height + m.y0;
    double px = std::floor(x), py = std::floor(y);
    render::ShadowCache::Key key{size.width * m.xx,
                                 size.height * m.yy,
                                 layer.cornerRadius * std::min(m.xx, m.yy),
                                 layer.shadowRadius * s,
                                 x - px,
                                 y - py};
    int spread = render::shadowSpread(key.blurRadius);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, shadows.mask(key), px - spread, py - spread);
  } else {
    render::ShadowCache::Key key{
        size.width * s, size.height * s, layer.cornerRadius * s, layer.shadowRadius * s, 0, 0};
    int spread = render::shadowSpread(key.blurRadius);
    cairo_translate(cr, layer.shadowOffset.width, layer.shadowOffset.height);
    cairo_scale(cr, 1 / s, 1 / s);
    cairo_mask_surface(cr, shadows.mask(key), -spread, -spread);
  }
  cairo_restore(cr);
}

void Renderer::Impl::drawContent(cairo_t* cr, const Node& node) {
  const CGSize size = node.view->bounds().size;
  if (node.image && node.imageSize.width > 0 && node.imageSize.height > 0) {
    // Scaled to fill the view.
    cairo_save(cr);
    cairo_scale(cr, size.width / node.imageSize.width, size.height / node.imageSize.height);
    RsvgRectangle viewport{0, 0, node.imageSize.width, node.imageSize.height};
    rsvg_handle_render_document(node.image, cr, &viewport, nullptr);
    cairo_restore(cr);
  }
  if (node.text) {
    // The layout keeps the unhinted metrics it was measured with; cairo rasterises the glyphs for the
    // current transform, so a zooming label is neither laid out again nor blurred.
    cairo_move_to(cr, 0, node.text->top);
    pango_cairo_show_layout(cr, node.text->layout);
    cairo_new_path(cr);
  }
}

Renderer::Renderer(double scale) : impl_(std::make_unique<Impl>(scale > 0 ? scale : 1)) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

CGRect Renderer::render(UIWindow& window, double time) {
  Impl& d = *impl_;
  window.layoutIfNeeded();
  d.ensureSurface(window);
  d.time = time;
  d.style = window.userInterfaceStyle();
  d.direction = window.layoutDirection();
  ++d.frame;
  d.nodes.clear();
  cairo_matrix_t root;
  cairo_matrix_init_scale(&root, d.scale, d.scale);
  d.collect(window, root, 0, d.screen, true);
  d.findDamage();
  d.labels.dropUnused(d.frame);
  if (d.damage.empty()) return {};

  cairo_t* cr = cairo_create(d.surface);
  for (const auto& r : d.damage.rects()) addPixelRect(cr, r);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (!d.nodes.empty()) d.draw(cr, 0);
  cairo_destroy(cr);
  cairo_surface_flush(d.surface);

  PixelRect b = d.damage.bounds();
  return CGRectMake(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

void Renderer::invalidate() {
  impl_->full = true;
}

cairo_surface_t* Renderer::surface() const {
  return impl_->surface;
}

bool Renderer::writePNG(const std::string& path) const {
  return impl_->surface && cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

double Renderer::scale() const {
  return impl_->scale;
}

}  // namespace platform
