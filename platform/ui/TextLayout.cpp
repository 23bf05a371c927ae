#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/foundation/Text.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

namespace {
// One family with every weight for Latin, Arabic and CJK. Pango gives emoji runs the colour emoji
// font itself; naming it here would also hand it the spaces next to emoji, which it draws wide.
constexpr const char* kFamily = "Noto Sans, Noto Sans Arabic, Noto Sans CJK SC, Sans";

// With kLaidOutTextLimit, bounds that keep a layout's cost linear in its text and its extent far
// inside Pango's and cairo's coordinate range. Text past them is cut and ends in an ellipsis.
constexpr double kMaxLaidOutHeight = 50000;
// Marks stacked on one letter past this many are not drawn (the Unicode stream-safe limit is 30).
constexpr int kMaxClusterCodePoints = 32;
// Pango looks for a word break through the whole rest of a run that has none, once per line; long
// unbreakable runs get character breaks after this many clusters so that each line stops early.
constexpr int kLongestUnbreakableRun = 256;
// Pango's cost grows with the square of the paragraph count; line breaks past this many paragraphs
// end lines of the last one instead.
constexpr int kMaxParagraphs = 64;

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kWordJoiner = "\u2060";
constexpr std::string_view kLineSeparator = "\u2028";
constexpr std::string_view kZeroWidthSpace = "\u200B";

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isLineBreak(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isControl(char32_t c) {
  return !isLineBreak(c) && ((c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0));
}

// A label's text as Pango gets it, with where each byte of the original text went.
struct LaidOutText {
  std::string text;
  std::vector<std::uint32_t> offsets;  // for the bytes of the original up to `cut`, and `cut` itself
  std::size_t cut = 0;
  bool truncated = false;
  // The character after the cut, when it could join the cluster before it; looked at, never laid out.
  std::string lookahead;

  guint map(std::size_t original) const {
    return static_cast<guint>(original > cut ? text.size() : offsets[original]);
  }
};

// Cuts the text to the laid-out limit (for one-line labels also at the first line break), and makes
// controls invisible: Pango stops at a NUL and draws other controls as boxes, where the platform
// draws nothing. The lines of a line-limited label become lines of one paragraph, so that the limit
// counts them all (Pango limits lines per paragraph).
LaidOutText sanitize(std::string_view original, long numberOfLines) {
  LaidOutText out;
  std::size_t limit = std::min(original.size(), kLaidOutTextLimit);
  // The limit falls on the start of a character, never inside one (a sequence is at most four bytes).
  for (int back = 0;
       back < 3 && limit < original.size() && (static_cast<unsigned char>(original[limit]) & 0xC0) == 0x80;
       ++back)
    --limit;
  out.text.reserve(limit + kEllipsis.size());
  out.offsets.reserve(limit + 1);
  std::size_t pos = 0;
  int paragraphs = 1;
  while (pos < limit) {
    auto d = utf8::decode(original.substr(pos, limit - pos));
    char32_t c = d.codePoint;
    std::size_t size = d.size;
    if (numberOfLines == 1 && isLineBreak(c)) break;
    if (c == '\r' && pos + 1 < limit && original[pos + 1] == '\n') size = 2;
    out.offsets.insert(out.offsets.end(), size, static_cast<std::uint32_t>(out.text.size()));
    bool paragraphBreak = isLineBreak(c) && c != 0x2028;
    if (paragraphBreak && (numberOfLines > 1 || ++paragraphs > kMaxParagraphs))
      out.text += kLineSeparator;
    else if (c == 0x85)
      out.text += '\n';
    else if (isControl(c))
      out.text += kWordJoiner;
    else if (!d.valid)
      appendUtf8(out.text, c);
    else
      out.text.append(original.substr(pos, size));
    pos += size;
  }
  out.cut = pos;
  out.offsets.push_back(static_cast<std::uint32_t>(out.text.size()));
  out.truncated = pos < original.size();
  if (out.truncated) {
    auto next = utf8::decode(original.substr(pos));
    if (next.valid && !isLineBreak(next.codePoint) && !isControl(next.codePoint))
      out.lookahead = original.substr(pos, next.size);
  }
  return out;
}

// Drops marks past the cluster limit and gives long unbreakable runs character breaks. A text cut at
// the limit ends at a cluster boundary: a cluster the cut went through is dropped, unless it already
// holds all the marks that are drawn (an emoji family cut in two would show as other people).
void boundClusters(LaidOutText& t) {
  const std::size_t length = t.text.size();
  t.text += t.lookahead;
  const std::string& s = t.text;
  const auto chars = static_cast<int>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(s.data(), static_cast<int>(s.size()), -1, pango_language_get_default(), attrs.data(),
                      chars + 1);
  std::string out;
  out.reserve(s.size());
  std::vector<std::uint32_t> moved(s.size() + 1);
  int inCluster = 0, sinceBreak = 0;
  std::size_t pos = 0, clusterIn = 0, clusterOut = 0;
  for (int i = 0; i < chars; ++i) {
    const PangoLogAttr& a = attrs[static_cast<std::size_t>(i)];
    if (pos >= length) {
      if (!a.is_cursor_position && inCluster <= kMaxClusterCodePoints) {
        out.resize(clusterOut);
        std::fill(moved.begin() + static_cast<std::ptrdiff_t>(clusterIn), moved.end(),
                  static_cast<std::uint32_t>(clusterOut));
      }
      break;
    }
    auto size = static_cast<std::size_t>(g_utf8_next_char(s.data() + pos) - (s.data() + pos));
    if (a.is_line_break) sinceBreak = 0;
    if (a.is_cursor_position) {
      inCluster = 0;
      clusterIn = pos;
      clusterOut = out.size();
      if (++sinceBreak > kLongestUnbreakableRun) out += kZeroWidthSpace;
    }
    std::fill_n(moved.begin() + static_cast<std::ptrdiff_t>(pos), size,
                static_cast<std::uint32_t>(out.size()));
    if (++inCluster <= kMaxClusterCodePoints) out.append(s, pos, size);
    pos += size;
  }
  moved.resize(length + 1);
  moved[length] = static_cast<std::uint32_t>(out.size());
  for (auto& o : t.offsets) o = moved[o];
  t.text = std::move(out);
}

LaidOutText laidOutText(std::string_view original, long numberOfLines) {
  LaidOutText t = sanitize(original, numberOfLines);
  boundClusters(t);
  if (t.truncated) t.text += kEllipsis;
  return t;
}

constexpr const char* kCutKey = "dz-text-cut";

void setCutText(PangoLayout* layout, std::string& text, std::size_t end) {
  text.resize(end);
  text += kEllipsis;
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  g_object_set_data(G_OBJECT(layout), kCutKey, GINT_TO_POINTER(1));
}

// Pango runs the last allowed line on over the line breaks after it, drawing them as nothing; the
// platform ends it at the first one with an ellipsis.
void endAtLineLimit(PangoLayout* layout, std::string& text, long lines) {
  if (lines < 2 || pango_layout_is_ellipsized(layout) || pango_layout_get_line_count(layout) < lines) return;
  PangoLayoutLine* last = pango_layout_get_line_readonly(layout, static_cast<int>(lines - 1));
  auto start = static_cast<std::size_t>(last->start_index);
  auto end = start + static_cast<std::size_t>(last->length);
  auto lineBreak = text.find(kLineSeparator, start);
  if (lineBreak < end)
    end = lineBreak;
  else if (end >= text.size())
    return;
  setCutText(layout, text, end);
}

// A layout taller than the bound ends at the first line that reaches below it, with an ellipsis.
void boundHeight(PangoLayout* layout, std::string& text) {
  constexpr int bound = static_cast<int>(kMaxLaidOutHeight * PANGO_SCALE);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  if (logical.height <= bound) return;
  int cut = -1;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle line;
    pango_layout_iter_get_line_extents(iter, nullptr, &line);
    if (line.y + line.height > bound) {
      cut = pango_layout_iter_get_line_readonly(iter)->start_index;
      break;
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  if (cut > 0) setCutText(layout, text, static_cast<std::size_t>(cut));
}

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

guint16 channel(double v) {
  return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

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
    PangoAttribute* attr =
        pango_attr_line_height_new_absolute(static_cast<int>(*a.lineHeight * scale * PANGO_SCALE));
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
  }
}
}  // namespace

bool startsRightToLeft(PangoContext* context, const char* text) {
  // As Pango resolves a paragraph: its first strong character; a paragraph without one follows the
  // first strong character of the whole text, and where there is none the context's direction.
  const int length = int(std::strlen(text));
  if (length == 0) return false;
  int end = 0, next = 0;
  pango_find_paragraph_boundary(text, length, &end, &next);
  // Deprecated for applications, and still what Pango's layout itself uses to find the direction.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  PangoDirection dir = pango_find_base_dir(text, end);
  if (dir == PANGO_DIRECTION_NEUTRAL) dir = pango_find_base_dir(text, length);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (dir == PANGO_DIRECTION_NEUTRAL) dir = pango_context_get_base_dir(context);
  switch (dir) {
    case PANGO_DIRECTION_RTL:
    case PANGO_DIRECTION_WEAK_RTL:
    case PANGO_DIRECTION_TTB_LTR:
      return true;
    default:
      return false;
  }
}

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
  const std::string& original = label.displayedText();
  LaidOutText laidOut = laidOutText(original, label.numberOfLines());
  std::string& text = laidOut.text;
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (laidOut.truncated) g_object_set_data(G_OBJECT(layout), kCutKey, GINT_TO_POINTER(1));

  PangoFontDescription* base =
      describe(label.font() ? *label.font() : *UIFont::systemFontOfSize(17), fontScale);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  PangoAttrList* list = pango_attr_list_new();
  // Lines break between words; a word wider than the line breaks inside with a hyphen where its
  // script writes one (not between ideographs, nor after a hyphen the text holds).
  pango_attr_list_insert(list, pango_attr_insert_hyphens_new(TRUE));
  auto all = static_cast<guint>(text.size());
  addColor(list, label.textColor() ? label.textColor()->resolvedColor(style) : CGColor{0, 0, 0, 1}, 0, all);
  if (attributed) {
    for (const auto& run : attributed->runs()) {
      std::size_t start = utf8OffsetOfUtf16(original, run.range.location);
      if (start > laidOut.cut) continue;
      std::size_t end = utf8OffsetOfUtf16(original, run.range.location + run.range.length);
      addAttributes(list, run.attributes, fontScale, style, laidOut.map(start), laidOut.map(end));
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
  if (alignment == NSTextAlignment::Center) {
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  } else {
    const bool right = alignment == NSTextAlignment::Right;
    const bool rtlParagraph = startsRightToLeft(context, pango_layout_get_text(layout));
    pango_layout_set_alignment(layout, right != rtlParagraph ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  if (width) {
    pango_layout_set_width(layout, static_cast<int>(std::max(*width, 0.0) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    long lines = label.numberOfLines();
    pango_layout_set_height(layout, lines > 0 ? -static_cast<int>(std::min(lines, 10000L)) : -1);
    if (lines == 0) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    endAtLineLimit(layout, text, lines);
    boundHeight(layout, text);
  }
  return layout;
}

bool layoutIsCut(PangoLayout* layout) {
  return pango_layout_is_ellipsized(layout) || g_object_get_data(G_OBJECT(layout), kCutKey);
}

CGSize layoutSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

}  // namespace DIZivadoVevadiro::platform
