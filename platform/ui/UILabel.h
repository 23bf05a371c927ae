#pragma once
/// @file
/// Labels: plain or attributed text, measured and drawn with Pango.

#include <DIZivadoVevadiro/Export.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

/// Pango's text layout, declared as Pango declares it, so that this header needs no Pango.
typedef struct _PangoLayout PangoLayout;

namespace DIZivadoVevadiro::platform {

/// How lines sit between the label's edges; natural follows the layout direction.
enum class NSTextAlignment { Natural, Left, Center, Right };

/// A view that shows text in one font and colour, or attributed text, on one or more lines.
class DIZIVADOVEVADIRO_EXPORT UILabel : public UIView {
 public:
  /// A new, empty label, owned by the caller.
  static std::shared_ptr<UILabel> create() { return std::shared_ptr<UILabel>(new UILabel()); }
  ~UILabel() override;

  /// Setting the text drops the attributed text and the other way round, as the platform does.
  const std::optional<std::string>& text() const;
  /// Sets the text (UTF-8); absent shows nothing.
  void setText(std::optional<std::string> text);
  /// The attributed text, shared, or null.
  const std::shared_ptr<const NSMutableAttributedString>& attributedText() const;
  /// Sets the attributed text, which the label then shares; do not change it afterwards.
  void setAttributedText(std::shared_ptr<const NSMutableAttributedString> text);
  /// The characters shown, without attributes.
  const std::string& displayedText() const;

  /// The font, shared: the system font at 17 points until one is set.
  const std::shared_ptr<const UIFont>& font() const;
  /// Sets font(), over the attributed text too; null brings the default back.
  void setFont(std::shared_ptr<const UIFont> font);
  /// The text colour, shared: black until one is set.
  const std::shared_ptr<const UIColor>& textColor() const;
  /// Sets textColor(), over the attributed text too; null brings black back.
  void setTextColor(std::shared_ptr<const UIColor> color);
  /// How the lines are aligned.
  NSTextAlignment textAlignment() const;
  /// Sets textAlignment().
  void setTextAlignment(NSTextAlignment alignment);
  /// 0 means as many lines as the text needs.
  long numberOfLines() const;
  /// Sets numberOfLines(); a negative number reads as 0.
  void setNumberOfLines(long lines);
  /// Whether a one-line text too wide for the bounds is drawn smaller, down to minimumScaleFactor().
  bool adjustsFontSizeToFitWidth() const;
  /// Sets adjustsFontSizeToFitWidth().
  void setAdjustsFontSizeToFitWidth(bool on);
  /// The smallest scale adjustsFontSizeToFitWidth() may use, 0 to 1.
  double minimumScaleFactor() const;
  /// Sets minimumScaleFactor(), clamped to 0..1.
  void setMinimumScaleFactor(double factor);

  CGSize intrinsicContentSize() const override;
  bool measuresAtLayoutWidth() const override;
  void setLayoutWidth(std::optional<double> width) override;
  /// The size the text needs when wrapped at `width` (absent: unlimited).
  CGSize sizeThatFits(std::optional<double> width) const;
  /// The same size, and whether it is also the unlimited one (the whole text stood unwrapped and uncut);
  /// if not, a width the unlimited one reaches at least.
  using Fit = LayoutFit;
  /// Measures without the shared cache.
  Fit measure(std::optional<double> width) const;
  /// measure(width) through the measurement cache that labels share.
  LayoutFit measureForLayout(std::optional<double> width) const override;
  /// The font scale shrink-to-fit picks for the current bounds (1 when the text fits or shrinking is off).
  double fittingFontScale() const;
  /// Drops the scales kept across labels; each is found again on next use (a process starting afresh).
  static void forgetFittingScales();

  /// The text, centred vertically in the bounds.
  void drawContent(DrawingContext& context) const override;
  CGRect contentExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const override;
  /// From the size measured for layout, without laying the text out to draw it.
  std::optional<CGRect> contentBound() const override;

  /// By default an element when it shows text, read as that text.
  bool isAccessibilityElement() const override;
  std::optional<std::string> accessibilityLabel() const override;
  UIAccessibilityTraits accessibilityTraits() const override;

 protected:
  UILabel();

 private:
  void applyToAttributedText(const TextAttributes& attributes);
  void textChanged();
  void drawingChanged();

  /// The layout drawn last, kept while the text, its style, the bounds and the appearance stay.
  struct DrawnText {
    PangoLayout* layout = nullptr;
    UIUserInterfaceStyle style;
    UIUserInterfaceLayoutDirection direction;
    CGSize size;
    double top = 0;  ///< the layout's top in the bounds
    CGRect ink;
    bool clipped = false;  ///< drawn through the bounds, ink reaching far outside them cut off
  };
  const DrawnText* drawnText(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const;
  double searchFittingScale(double width) const;

  /// Measuring is the costly part of layout and drawing; sizes are kept per wrap width until the text
  /// or its style changes.
  struct Measured {
    std::optional<double> width;
    Fit fit;
    bool cut = false;
  };
  mutable std::vector<Measured> measured_;
  mutable std::optional<std::pair<double, double>> fitting_;  ///< bounds width, scale
  mutable DrawnText drawn_;

  std::optional<std::string> text_;
  std::shared_ptr<const NSMutableAttributedString> attributedText_;
  std::shared_ptr<const UIFont> font_;
  std::shared_ptr<const UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Natural;
  long numberOfLines_ = 1;
  bool adjustsFontSizeToFitWidth_ = false;
  double minimumScaleFactor_ = 0;
  std::optional<double> layoutWidth_;
};

}  // namespace DIZivadoVevadiro::platform
