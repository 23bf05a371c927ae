#include "platform/ui/UILabel.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Diagnostics.h"
#include "platform/ui/CairoDrawing.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMeasureCache.h"
#include "platform/ui/UIWindow.h"

namespace DIZivadoVevadiro::platform {

namespace {
constexpr double kSmallestScale = 0.1;

struct LayoutRef {
  PangoLayout* layout;
  ~LayoutRef() { g_object_unref(layout); }
};

// Drawing has a context of its own with the measuring one's font options, so that drawn layouts
// keep the unhinted metrics they were measured with at any scale.
PangoContext* drawingContext() {
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    configureTextContext(c);
    return c;
  }();
  return context;
}

// Whether Pango broke a line where the text does not: a line that starts neither a paragraph nor after
// a forced break (a line separator).
bool wrapsAParagraph(PangoLayout* layout) {
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
  const char* text = pango_layout_get_text(layout);
  const char* at = text;
  glong offset = 0;
  for (GSList* item = pango_layout_get_lines_readonly(layout); item; item = item->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(item->data);
    offset += g_utf8_pointer_to_offset(at, text + line->start_index);
    at = text + line->start_index;
    if (!line->is_paragraph_start && !(offset < count && attrs[offset].is_mandatory_break)) return true;
  }
  return false;
}

// What the shrink-to-fit search depends on. New labels often show the same text again (a popup
// opened anew), and each search lays the text out a dozen times, so results are kept across labels.
// The runs hold their fonts and colours, so a pointer compared equal is the same object.
struct FittingKey {
  std::string text;
  std::vector<NSMutableAttributedString::Run> runs;
  UIFont font;
  long lines;
  NSTextAlignment alignment;
  bool rightToLeft;
  double minimumScale;
  double width;
  bool operator==(const FittingKey&) const = default;
};

std::vector<std::pair<FittingKey, double>>& fittingScales() {
  static std::vector<std::pair<FittingKey, double>> scales;
  return scales;
}
constexpr std::size_t kFittingScalesKept = 32;
}  // namespace

void UILabel::forgetFittingScales() {
  if (!onMainThread("UILabel::forgetFittingScales")) return;
  fittingScales().clear();
}

// Main thread only, as every entry below.
const std::optional<std::string>& UILabel::text() const {
  static const std::optional<std::string> none;
  if (!onMainThread("UILabel::text")) return none;
  return text_;
}

const std::shared_ptr<const NSMutableAttributedString>& UILabel::attributedText() const {
  static const std::shared_ptr<const NSMutableAttributedString> none;
  if (!onMainThread("UILabel::attributedText")) return none;
  return attributedText_;
}

const std::shared_ptr<const UIFont>& UILabel::font() const {
  static const std::shared_ptr<const UIFont> none;
  if (!onMainThread("UILabel::font")) return none;
  return font_;
}

const std::shared_ptr<const UIColor>& UILabel::textColor() const {
  static const std::shared_ptr<const UIColor> none;
  if (!onMainThread("UILabel::textColor")) return none;
  return textColor_;
}

NSTextAlignment UILabel::textAlignment() const {
  if (!onMainThread("UILabel::textAlignment")) return {};
  return alignment_;
}

long UILabel::numberOfLines() const {
  if (!onMainThread("UILabel::numberOfLines")) return {};
  return numberOfLines_;
}

bool UILabel::adjustsFontSizeToFitWidth() const {
  if (!onMainThread("UILabel::adjustsFontSizeToFitWidth")) return false;
  return adjustsFontSizeToFitWidth_;
}

double UILabel::minimumScaleFactor() const {
  if (!onMainThread("UILabel::minimumScaleFactor")) return {};
  return minimumScaleFactor_;
}

bool UILabel::measuresAtLayoutWidth() const {
  if (!onMainThread("UILabel::measuresAtLayoutWidth")) return false;
  return numberOfLines_ != 1;
}

UILabel::~UILabel() {
  if (drawn_.layout) g_object_unref(drawn_.layout);
}

void UILabel::drawingChanged() {
  if (drawn_.layout) g_object_unref(drawn_.layout);
  drawn_.layout = nullptr;
  setNeedsDisplay();
}

const UILabel::DrawnText* UILabel::drawnText(UIUserInterfaceStyle style,
                                             UIUserInterfaceLayoutDirection direction) const {
  if (displayedText().empty()) return nullptr;
  const CGSize size = bounds().size;
  if (drawn_.layout && drawn_.style == style && drawn_.direction == direction && drawn_.size == size)
    return &drawn_;
  if (drawn_.layout) g_object_unref(drawn_.layout);
  drawn_.layout = createLabelLayout(drawingContext(), *this, size.width, fittingFontScale(), style);
  drawn_.style = style;
  drawn_.direction = direction;
  drawn_.size = size;
  CGSize text = layoutSize(drawn_.layout);
  drawn_.top = (size.height - text.height) / 2;
  PangoRectangle ink;
  pango_layout_get_extents(drawn_.layout, &ink, nullptr);
  drawn_.ink = CGRectMake(ink.x / double(PANGO_SCALE), drawn_.top + ink.y / double(PANGO_SCALE),
                          ink.width / double(PANGO_SCALE), ink.height / double(PANGO_SCALE));
  // Glyphs may reach a little past the line boxes (accents, emoji, tall scripts); marks stacked high
  // on one letter reach much further, over whatever lies around the label. Ink more than an em
  // outside the bounds is the second kind: such a label is drawn through its bounds.
  const double em = (font_ ? font_->pointSize() : 17) * fittingFontScale();
  const CGRect bounds{{0, 0}, size};
  const CGRect allowed = CGRectInset(bounds, -em, -em);
  drawn_.clipped = !drawn_.ink.isEmpty() && !(CGRectIntersection(drawn_.ink, allowed) == drawn_.ink);
  if (drawn_.clipped) drawn_.ink = CGRectIntersection(drawn_.ink, bounds);
  return &drawn_;
}

CGRect UILabel::contentExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const {
  if (!onMainThread("UILabel::contentExtent")) return {};
  const DrawnText* text = drawnText(style, direction);
  return text ? text->ink : CGRect{};
}

std::optional<CGRect> UILabel::contentBound() const {
  if (!onMainThread("UILabel::contentBound")) return {};
  if (displayedText().empty()) return CGRect{};
  const CGSize size = bounds().size;
  // The drawn layout wraps at the bounds' width; the size layout measured is at the width it solved,
  // which the bounds keep but for the pixel grid. Shrinking to fit only makes the text smaller.
  std::optional<double> width;
  if (measuresAtLayoutWidth()) {
    if (!layoutWidth_ || std::abs(*layoutWidth_ - size.width) > 1) return std::nullopt;
    width = layoutWidth_;
  }
  const CGSize text = TextMeasureCache::shared().size(*this, width);
  double em = font_ ? font_->pointSize() : 17;
  if (attributedText_)
    for (const auto& run : attributedText_->runs())
      if (run.attributes.font) em = std::max(em, run.attributes.font->pointSize());
  // Ink reaches past the lines' boxes by a glyph's overhang or a letter's stacked marks (a few
  // dozen at most, see the text layout's cluster limit): far less than this.
  const double reach = 16 * std::max(em, 0.0);
  const double dx = std::max(0.0, text.width - size.width) + reach;
  const double dy = std::max(0.0, text.height - size.height) / 2 + reach + 1;
  return CGRectMake(-dx, -dy, size.width + 2 * dx, size.height + 2 * dy);
}

void UILabel::drawContent(DrawingContext& context) const {
  if (!onMainThread("UILabel::drawContent")) return;
  // The layout keeps the unhinted metrics it was measured with; cairo rasterises the glyphs for the
  // current transform, so a zooming label is neither laid out again nor blurred.
  const DrawnText* text = drawnText(context.style(), context.direction());
  if (!text) return;
  if (!text->clipped) {
    context.drawText(text->layout, {0, text->top});
    return;
  }
  cairo_t* cr = context.cr();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, text->size.width, text->size.height);
  cairo_clip(cr);
  context.drawText(text->layout, {0, text->top});
  cairo_restore(cr);
}

UILabel::UILabel() {
  font_ = UIFont::systemFontOfSize(17);
  textColor_ = UIColor::blackColor();
  setUserInteractionEnabled(false);
}

void UILabel::textChanged() {
  measured_.clear();
  fitting_.reset();
  drawingChanged();
  invalidateTextMeasurement();
}

void UILabel::setText(std::optional<std::string> text) {
  if (!onMainThread("UILabel::setText")) return;
  text_ = std::move(text);
  attributedText_.reset();
  textChanged();
}

void UILabel::setAttributedText(std::shared_ptr<const NSMutableAttributedString> text) {
  if (!onMainThread("UILabel::setAttributedText")) return;
  attributedText_ = std::move(text);
  if (attributedText_)
    text_ = attributedText_->string();
  else
    text_.reset();
  textChanged();
}

const std::string& UILabel::displayedText() const {
  static const std::string none;
  if (!onMainThread("UILabel::displayedText")) return none;
  if (attributedText_) return attributedText_->string();
  return text_ ? *text_ : none;
}

void UILabel::applyToAttributedText(const TextAttributes& attributes) {
  if (!attributedText_) return;
  auto copy = std::make_shared<NSMutableAttributedString>(*attributedText_);
  copy->addAttributes(attributes, {0, copy->length()});
  attributedText_ = std::move(copy);
}

// As on the platform, a label's font and colour also restyle attributed text over its whole length.
void UILabel::setFont(std::shared_ptr<const UIFont> font) {
  if (!onMainThread("UILabel::setFont")) return;
  font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
  applyToAttributedText({.font = font_});
  textChanged();
}

void UILabel::setTextColor(std::shared_ptr<const UIColor> color) {
  if (!onMainThread("UILabel::setTextColor")) return;
  textColor_ = color ? std::move(color) : UIColor::blackColor();
  applyToAttributedText({.foregroundColor = textColor_});
  drawingChanged();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  if (!onMainThread("UILabel::setTextAlignment")) return;
  alignment_ = alignment;
  drawingChanged();
}

void UILabel::setNumberOfLines(long lines) {
  if (!onMainThread("UILabel::setNumberOfLines")) return;
  numberOfLines_ = std::max(lines, 0L);
  textChanged();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool on) {
  if (!onMainThread("UILabel::setAdjustsFontSizeToFitWidth")) return;
  adjustsFontSizeToFitWidth_ = on;
  fitting_.reset();
  drawingChanged();
}

void UILabel::setMinimumScaleFactor(double factor) {
  if (!onMainThread("UILabel::setMinimumScaleFactor")) return;
  minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
  fitting_.reset();
  drawingChanged();
}

void UILabel::setLayoutWidth(std::optional<double> width) {
  if (!onMainThread("UILabel::setLayoutWidth")) return;
  if (width == layoutWidth_) return;
  layoutWidth_ = width;
}

CGSize UILabel::sizeThatFits(std::optional<double> width) const {
  if (!onMainThread("UILabel::sizeThatFits")) return {};
  return measure(width).size;
}

UILabel::Fit UILabel::measure(std::optional<double> width) const {
  if (!onMainThread("UILabel::measure")) return {};
  if (displayedText().empty()) return {{0, 0}, true, 0};
  if (numberOfLines_ == 1) width.reset();
  for (const auto& m : measured_) {
    if (m.width == width) return m.fit;
    // Lines are broken greedily: text laid out uncut at one width breaks the same way at any width
    // from its widest line up to that one, and at any wider one if it stood unwrapped.
    if (width && m.width && !m.cut && m.fit.size.width <= *width && (m.fit.natural || *width <= *m.width))
      return m.fit;
  }
  LayoutRef ref{createLabelLayout(measureContext(), *this, width, 1, UIUserInterfaceStyle::Light)};
  CGSize size = layoutSize(ref.layout);
  // Whole points upward, the way the platform rounds text sizes to pixels at scale 1 and above.
  size = {std::ceil(size.width - 1e-6), std::ceil(size.height - 1e-6)};
  Fit fit{size, true, size.width};
  bool cut = layoutIsCut(ref.layout);
  if (width) {
    bool wrapped = wrapsAParagraph(ref.layout);
    fit.natural = !wrapped && !cut;
    // A wrapped paragraph is wider than the layout unwrapped, before rounding as well.
    if (!fit.natural)
      fit.naturalWidthAtLeast =
          wrapped ? std::ceil(pango_layout_get_width(ref.layout) / double(PANGO_SCALE) - 1e-6) : 0;
  }
  if (measured_.size() >= 4) measured_.erase(measured_.begin());
  measured_.push_back({width, fit, cut});
  return fit;
}

LayoutFit UILabel::measureForLayout(std::optional<double> width) const {
  if (!onMainThread("UILabel::measureForLayout")) return {};
  return TextMeasureCache::shared().measure(*this, width);
}

CGSize UILabel::intrinsicContentSize() const {
  if (!onMainThread("UILabel::intrinsicContentSize")) return {};
  return sizeThatFits(measuresAtLayoutWidth() ? layoutWidth_ : std::nullopt);
}

double UILabel::fittingFontScale() const {
  if (!onMainThread("UILabel::fittingFontScale")) return {};
  if (!adjustsFontSizeToFitWidth_ || displayedText().empty()) return 1;
  double width = bounds().width();
  if (width <= 0) return 1;
  if (fitting_ && fitting_->first == width) return fitting_->second;
  auto window = this->window();
  FittingKey key{displayedText(),
                 attributedText_ ? attributedText_->runs() : std::vector<NSMutableAttributedString::Run>{},
                 *font_,
                 numberOfLines_,
                 alignment_,
                 window && window->layoutDirection() == UIUserInterfaceLayoutDirection::RightToLeft,
                 minimumScaleFactor_,
                 width};
  auto& scales = fittingScales();
  auto kept =
      std::find_if(scales.begin(), scales.end(), [&](const auto& entry) { return entry.first == key; });
  double scale = kept != scales.end() ? kept->second : searchFittingScale(width);
  if (kept == scales.end()) {
    if (scales.size() >= kFittingScalesKept) scales.erase(scales.begin());
    scales.emplace_back(std::move(key), scale);
  }
  fitting_ = {width, scale};
  return scale;
}

double UILabel::searchFittingScale(double width) const {
  double lowest = std::max(minimumScaleFactor_, kSmallestScale);
  auto fits = [&](double scale) {
    if (numberOfLines_ == 1) {
      LayoutRef ref{
          createLabelLayout(measureContext(), *this, std::nullopt, scale, UIUserInterfaceStyle::Light)};
      return layoutSize(ref.layout).width <= width + 0.01;
    }
    if (numberOfLines_ == 0) return true;
    // Laid out with the line limit, the text fits unless Pango had to cut it; the limit keeps the
    // cost of a long text to its first lines.
    LayoutRef ref{createLabelLayout(measureContext(), *this, width, scale, UIUserInterfaceStyle::Light)};
    return !layoutIsCut(ref.layout);
  };
  if (fits(1)) return 1;
  if (!fits(lowest)) return lowest;
  double lo = lowest, hi = 1;
  for (int i = 0; i < 10; ++i) {
    double mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace DIZivadoVevadiro::platform
