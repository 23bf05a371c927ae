/*
 * Keeps laid-out label text between frames and rebuilds it when a hash of the label's look
 * changes. Layouts are made from one shared Pango context and owned by their entries. prepare
 * stamps an entry with the frame number and dropUnused frees those with another stamp, so it has
 * to run after the frame's prepare calls; a pointer from prepare ends with its entry.
 */
#include "platform/render/LabelCache.h"

#include <pango/pangocairo.h>

#include "platform/render/Fingerprint.h"
#include "platform/ui/TextLayout.h"

namespace platform::render {

namespace {

void release(LabelCache::Entry& e) {
  if (e.layout) g_object_unref(e.layout);
  e.layout = nullptr;
}

void addColor(Fingerprint& f, const std::shared_ptr<const UIColor>& color, UIUserInterfaceStyle style) {
  // Hashing the presence first keeps a missing colour distinct from one that is set.
  f.flag(bool(color));
  if (!color) return;
  CGColor c = color->resolvedColor(style);
  f.add(c.red);
  f.add(c.green);
  f.add(c.blue);
  f.add(c.alpha);
}

void addFont(Fingerprint& f, const std::shared_ptr<const UIFont>& font) {
  f.flag(bool(font));
  if (!font) return;
  f.add(font->pointSize());
  f.add(font->weight());
}

}  // namespace

LabelCache::~LabelCache() {
  for (auto& [label, e] : entries_) release(e);
  if (context_) g_object_unref(context_);
}

std::uint64_t LabelCache::fingerprint(const UILabel& label, UIUserInterfaceStyle style,
                                      UIUserInterfaceLayoutDirection direction) {
  Fingerprint f;
  f.add(std::uint64_t(direction));
  if (const auto& attributed = label.attributedText()) {
    f.add(std::string_view(attributed->string()));
    for (const auto& run : attributed->runs()) {
      f.add(std::uint64_t{run.range.location});
      f.add(std::uint64_t{run.range.length});
      addFont(f, run.attributes.font);
      addColor(f, run.attributes.foregroundColor, style);
      // -1 stands for a run without a line height of its own.
      f.add(run.attributes.lineHeight.value_or(-1));
    }
  } else {
    f.add(std::string_view(label.text().value_or(std::string())));
  }
  addFont(f, label.font());
  addColor(f, label.textColor(), style);
  f.add(std::uint64_t(label.textAlignment()));
  f.add(std::uint64_t(label.numberOfLines()));
  f.flag(label.adjustsFontSizeToFitWidth());
  f.add(label.minimumScaleFactor());
  f.add(label.bounds().width());
  f.add(label.bounds().height());
  return f.value();
}

const LabelCache::Entry* LabelCache::prepare(const UILabel& label, UIUserInterfaceStyle style,
                                             UIUserInterfaceLayoutDirection direction, unsigned long frame) {
  // Returns before the stamp is renewed, so the old layout of a label that lost its text goes at
  // the next dropUnused.
  if (label.displayedText().empty()) return nullptr;
  std::uint64_t fp = fingerprint(label, style, direction);
  Entry& e = entries_[&label];
  e.frame = frame;
  // The hash also guards against a new label at a reused address: it gets the old layout only if
  // its look hashes the same.
  if (e.layout && e.fingerprint == fp) return &e;
  release(e);
  e.fingerprint = fp;
  if (!context_) {
    context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    configureTextContext(context_);
  }
  CGSize size = label.bounds().size;
  e.layout = createLabelLayout(context_, label, size.width, label.fittingFontScale(), style);
  CGSize text = layoutSize(e.layout);
  // Negative when the text is taller than the label: height 20 with text 30 gives -5, an equal
  // overflow above and below.
  e.top = (size.height - text.height) / 2;
  PangoRectangle ink;
  pango_layout_get_extents(e.layout, &ink, nullptr);
  // Pango measures in 1/1024 units from the layout's corner, so an ink.y of 2048 with top 5 gives
  // 7.
  e.ink = CGRectMake(ink.x / double(PANGO_SCALE), e.top + ink.y / double(PANGO_SCALE),
                     ink.width / double(PANGO_SCALE), ink.height / double(PANGO_SCALE));
  return &e;
}

void LabelCache::dropUnused(unsigned long frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.frame == frame) {
      ++it;
      continue;
    }
    release(it->second);
    it = entries_.erase(it);
  }
}

}  // namespace platform::render
