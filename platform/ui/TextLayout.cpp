#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/foundation/Text.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {
constexpr const char* kFamily = "DejaVu Sans, WenQuanYi Micro Hei, Noto Sans, Sans";

cairo_font_options_t* fontOptions() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    return o;
  }();
  return options;
}

PangoFontDescription* describe(const UIFont& font, double scale) {
  PangoFontDescription* d = pango_font_description_from_string(kFamily);
  pango_font_description_set_absolute_size(d, std::max(font.pointSize() * scale, 0.1) * PANGO_SCALE);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(font.cssWeight()));
  return d;
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void addColor(PangoAttrList* list, const CGColor& c, guint start, guint end) {
  PangoAttribute* fg = pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue));
  fg->start_index = start;
  fg->end_index = end;
  pango_attr_list_insert(list, fg);
  PangoAttribute* alpha = pango_attr_foreground_alpha_new(channel(c.alpha));
  alpha->start_index = start;
  alpha->end_index = end;
  pango_attr_list_insert(list, alpha);
}

void addAttributes(PangoAttrList* list, const TextAttributes& a, double scale, UIUserInterfaceStyle style,
                   guint start, guint end) {
  if (a.font) {
    PangoFontDescription* d = describe(*a.font, scale);
    PangoAttribute* attr = pango_attr_font_desc_new(d);
    pango_font_description_free(d);
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
  }
  if (a.foregroundColor) addColor(list, a.foregroundColor->resolvedColor(style), start, end);
  if (a.lineHeight) {
    PangoAttribute* attr = pango_attr_line_height_new_absolute(static_cast<int>(*a.lineHeight * scale * PANGO_SCALE));
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
  }
}
}  // namespace

PangoContext* measureContext() {
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    configureTextContext(c);
    return c;
  }();
  return context;
}

void configureTextContext(PangoContext* context) {
  pango_cairo_context_set_font_options(context, fontOptions());
  pango_context_set_round_glyph_positions(context, FALSE);
}

PangoLayout* createLabelLayout(PangoContext* context, const UILabel& label, std::optional<double> width,
                               double fontScale, UIUserInterfaceStyle style) {
  PangoLayout* layout = pango_layout_new(context);
  const auto& attributed = label.attributedText();
  const std::string& text = attributed ? attributed->string() : label.text() ? *label.text() : std::string();
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

  PangoFontDescription* base = describe(label.font() ? *label.font() : *UIFont::systemFontOfSize(17), fontScale);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  PangoAttrList* list = pango_attr_list_new();
  auto all = static_cast<guint>(text.size());
  addColor(list, label.textColor() ? label.textColor()->resolvedColor(style) : CGColor{0, 0, 0, 1}, 0, all);
  if (attributed) {
    for (const auto& run : attributed->runs()) {
      auto start = static_cast<guint>(utf8OffsetOfUtf16(text, run.range.location));
      auto end = static_cast<guint>(utf8OffsetOfUtf16(text, run.range.location + run.range.length));
      addAttributes(list, run.attributes, fontScale, style, start, end);
    }
  }
  pango_layout_set_attributes(layout, list);
  pango_attr_list_unref(list);

  // Left and right are sides of the label; natural is the window's leading side. Pango mirrors the
  // alignment of right-to-left paragraphs itself, so ask for the opposite side there.
  NSTextAlignment alignment = label.textAlignment();
  if (alignment == NSTextAlignment::Natural) {
    auto window = label.window();
    bool rtl = window && window->layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft;
    alignment = rtl ? NSTextAlignment::Right : NSTextAlignment::Left;
  }
  bool rtlParagraph = !text.empty() && pango_layout_get_direction(layout, 0) == PANGO_DIRECTION_RTL;
  switch (alignment) {
    case NSTextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case NSTextAlignment::Right:
      pango_layout_set_alignment(layout, rtlParagraph ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT);
      break;
    default: pango_layout_set_alignment(layout, rtlParagraph ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT); break;
  }
  if (width) {
    pango_layout_set_width(layout, static_cast<int>(std::max(*width, 0.0) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    long lines = label.numberOfLines();
    pango_layout_set_height(layout, lines > 0 ? -static_cast<int>(std::min(lines, 10000L)) : -1);
    if (lines == 0) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  }
  return layout;
}

CGSize layoutSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

}  // namespace platform
