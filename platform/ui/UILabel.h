#pragma once
// Labels: plain or attributed text, measured and drawn with Pango.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

namespace DIZivadoVevadiro::platform {

enum class NSTextAlignment { Natural, Left, Center, Right };

class UILabel : public UIView {
 public:
  static std::shared_ptr<UILabel> create() { return std::shared_ptr<UILabel>(new UILabel()); }
  ~UILabel() override;

  // Setting the text drops the attributed text and the other way round, as the platform does.
  const std::optional<std::string>& text() const;
  void setText(std::optional<std::string> text);
  const std::shared_ptr<const NSMutableAttributedString>& attributedText() const;
  void setAttributedText(std::shared_ptr<const NSMutableAttributedString> text);
  // The characters shown, without attributes.
  const std::string& displayedText() const;

  const std::shared_ptr<const UIFont>& font() const;
  void setFont(std::shared_ptr<const UIFont> font);
  const std::shared_ptr<const UIColor>& textColor() const;
  void setTextColor(std::shared_ptr<const UIColor> color);
  NSTextAlignment textAlignment() const;
  void setTextAlignment(NSTextAlignment alignment);
  // 0 means as many lines as the text needs.
  long numberOfLines() const;
  void setNumberOfLines(long lines);
  bool adjustsFontSizeToFitWidth() const;
  void setAdjustsFontSizeToFitWidth(bool on);
  double minimumScaleFactor() const;
  void setMinimumScaleFactor(double factor);

  CGSize intrinsicContentSize() const override;
  bool measuresAtLayoutWidth() const override;
  void setLayoutWidth(std::optional<double> width) override;
  // The size the text needs when wrapped at `width` (absent: unlimited).
  CGSize sizeThatFits(std::optional<double> width) const;
  // The same size, and whether it is also the unlimited one (the whole text stood unwrapped and uncut);
  // if not, a width the unlimited one reaches at least.
  using Fit = LayoutFit;
  Fit measure(std::optional<double> width) const;
  // measure(width) through the measurement cache that labels share.
  LayoutFit measureForLayout(std::optional<double> width) const override;
  // The font scale shrink-to-fit picks for the current bounds (1 when the text fits or shrinking is off).
  double fittingFontScale() const;
  // Drops the scales kept across labels; each is found again on next use (a process starting afresh).
  static void forgetFittingScales();

  // The text, centred vertically in the bounds.
  void drawContent(DrawingContext& context) const override;
  CGRect contentExtent(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const override;
  // From the size measured for layout, without laying the text out to draw it.
  std::optional<CGRect> contentBound() const override;

  // By default an element when it shows text, read as that text.
  bool isAccessibilityElement() const override;
  std::optional<std::string> accessibilityLabel() const override;
  UIAccessibilityTraits accessibilityTraits() const override;

 protected:
  UILabel();

 private:
  void applyToAttributedText(const TextAttributes& attributes);
  void textChanged();
  void drawingChanged();

  // The layout drawn last, kept while the text, its style, the bounds and the appearance stay.
  struct DrawnText {
    PangoLayout* layout = nullptr;
    UIUserInterfaceStyle style;
    UIUserInterfaceLayoutDirection direction;
    CGSize size;
    double top = 0;  // the layout's top in the bounds
    CGRect ink;
    bool clipped = false;  // drawn through the bounds, ink reaching far outside them cut off
  };
  const DrawnText* drawnText(UIUserInterfaceStyle style, UIUserInterfaceLayoutDirection direction) const;
  double searchFittingScale(double width) const;

  // Measuring is the costly part of layout and drawing; sizes are kept per wrap width until the text
  // or its style changes.
  struct Measured {
    std::optional<double> width;
    Fit fit;
    bool cut = false;
  };
  mutable std::vector<Measured> measured_;
  mutable std::optional<std::pair<double, double>> fitting_;  // bounds width, scale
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
