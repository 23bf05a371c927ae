#include "panels/SurveyChoiceView.h"

#include <algorithm>
#include <cmath>

#include "diagnose/SurveyDiagnoseRecord.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TextMeasureCache.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UserSettings.h"
#include "platform/utility/REDaruv.h"

namespace DIZivadoVevadiro {

using platform::activate;

namespace {
bool nonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

// The builder sets option texts at the standard size; the user's text scale applies on top.
std::shared_ptr<const platform::NSMutableAttributedString> scaledText(
    const std::shared_ptr<const platform::NSMutableAttributedString>& text) {
  const double scale = platform::currentUserSettings().textScale;
  if (!text || scale == 1) return text;
  auto scaled = std::make_shared<platform::NSMutableAttributedString>(text->string());
  for (const auto& run : text->runs()) {
    platform::TextAttributes attributes = run.attributes;
    if (attributes.font)
      attributes.font =
          platform::UIFont::systemFontOfSize(attributes.font->pointSize() * scale, attributes.font->weight());
    scaled->addAttributes(attributes, run.range);
  }
  return scaled;
}

// Disabled, the submit button is drawn see-through; with increased contrast it is an outline instead.
double submitAlpha(bool enabled) {
  return enabled || style::increasedContrast() ? 1.0 : 0.5;
}

// Between the rows, as in the constraints of a list that fits.
constexpr double kRowSpacing = 12;

// A list row's height for its text's: at least a touch target under larger text, as a row laid out by
// its own constraints is.
double rowHeight(double textHeight) {
  return surveyLargerText() ? std::max(textHeight, kSurveyMinimumTarget) : textHeight;
}

// The height of `text` unwrapped in an option row's label.
double optionTextHeight(std::string text) {
  const auto probe = SurveyAnswerOptionView::create();
  probe->contentLabel()->setText(std::move(text));
  return platform::TextMeasureCache::shared().size(*probe->contentLabel(), std::nullopt).height;
}

const std::string& optionText(const SurveyItem& item) {
  static const std::string none;
  // Read without making a deferred attributed string: rows not in sight need only its text.
  if (const std::string* text = item.attribtedText()) return *text;
  return item.title() ? *item.title() : none;
}
}  // namespace

// The option rows of a long list, made as the list asks.
class SurveyChoiceView::OptionRows : public platform::ListViewDataSource {
 public:
  explicit OptionRows(std::weak_ptr<SurveyChoiceView> panel) : panel_(std::move(panel)) {}

  std::size_t listRowCount() const override {
    const auto panel = panel_.lock();
    return panel ? panel->randomItems().size() : 0;
  }
  std::shared_ptr<platform::UIView> listMakeRow(std::size_t row) override {
    const auto panel = panel_.lock();
    if (!panel || row >= panel->randomItems().size()) return nullptr;
    if (panel->optionViews_ && row < panel->optionViews_->size()) return (*panel->optionViews_)[row];
    return panel->makeOptionView(row);
  }
  double listRowHeight(std::size_t /*row*/, platform::UIView& view, double width) override {
    auto* option = dynamic_cast<SurveyAnswerOptionView*>(&view);
    if (!option) return 0;
    // The width the row's constraints give its text; layout measures it there again, from the cache.
    return rowHeight(
        platform::TextMeasureCache::shared()
            .size(*option->contentLabel(), std::max(0.0, width - SurveyAnswerOptionView::textInset()))
            .height);
  }
  double listEstimatedRowHeight(std::size_t row, double width) const override {
    double height = 0;
    if (const auto panel = panel_.lock()) panel->estimateOptionHeights(row, {&height, 1}, width);
    return height;
  }
  void listEstimateRows(std::span<double> heights, double width) const override {
    if (const auto panel = panel_.lock())
      panel->estimateOptionHeights(0, heights, width);
    else
      std::fill(heights.begin(), heights.end(), 0.0);
  }
  std::optional<double> listMeasureRow(std::size_t row, double width) override {
    const auto panel = panel_.lock();
    if (!panel || row >= panel->randomItems().size()) return std::nullopt;
    if (!probe_) probe_ = SurveyAnswerOptionView::create();
    setRowText(*probe_, *panel->randomItems()[row]);
    return rowHeight(
        platform::TextMeasureCache::shared()
            .size(*probe_->contentLabel(), std::max(0.0, width - SurveyAnswerOptionView::textInset()))
            .height);
  }
  void listDroppedRow(std::size_t row, const std::shared_ptr<platform::UIView>& /*view*/) override {
    const auto panel = panel_.lock();
    if (panel && !panel->optionViews_) panel->rowObservations_.erase(row);
  }
  std::optional<std::string> listRowAccessibilityLabel(std::size_t row) const override {
    const auto panel = panel_.lock();
    if (!panel || row >= panel->randomItems().size()) return std::nullopt;
    const std::string& text = optionText(*panel->randomItems()[row]);
    if (text.empty()) return std::nullopt;
    return text;
  }
  platform::UIAccessibilityTraits listRowAccessibilityTraits(std::size_t row) const override {
    const auto panel = panel_.lock();
    const bool chosen = panel && panel->chosenRow_ == row;
    return platform::UIAccessibilityTraitButton | (chosen ? platform::UIAccessibilityTraitSelected : 0);
  }

 private:
  std::weak_ptr<SurveyChoiceView> panel_;
  std::shared_ptr<SurveyAnswerOptionView> probe_;  // measures rows without making them
};

std::shared_ptr<SurveyChoiceView> SurveyChoiceView::create(std::shared_ptr<SurveyItemGroup> group) {
  auto view = std::shared_ptr<SurveyChoiceView>(new SurveyChoiceView());
  view->initWithData(std::move(group));
  return view;
}

std::shared_ptr<SurveyChoiceView> SurveyChoiceView::create(std::shared_ptr<SurveyItemGroup> group,
                                                           SurveyItemGroup::ItemList order) {
  auto view = std::shared_ptr<SurveyChoiceView>(new SurveyChoiceView());
  view->SurveyGroupContentView::initWithData(std::move(group), std::move(order));
  view->setUI();
  view->setConstraint();
  const auto& items = view->randomItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]->selected()) continue;
    if (auto row = view->optionViewIfMade(i)) {
      row->setSelected(true);
    } else if (view->optionList_) {
      // Shown as chosen when it comes into sight.
      view->chosenRow_ = i;
      view->setSubmitEnable(true);
    }
  }
  return view;
}

bool SurveyChoiceView::initWithData(std::shared_ptr<SurveyItemGroup> group) {
  if (!SurveyGroupContentView::initWithData(std::move(group))) return false;
  setUI();
  setConstraint();
  return true;
}

bool SurveyChoiceView::hasTitle() const {
  return data() && nonEmpty(data()->title());
}

bool SurveyChoiceView::hasSubmitTitle() const {
  return data() && nonEmpty(data()->submimtTitle());
}

std::shared_ptr<platform::UILabel> SurveyChoiceView::contentLabel() {
  if (!contentLabel_ && hasTitle()) {
    auto label = platform::UILabel::create();
    label->setNumberOfLines(0);
    label->setFont(platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium));
    label->setTextColor(style::titleText());
    platform::kq_setText(*label, data()->title(), surveyLineHeight(style::kTitleLineHeight));
    label->setAccessibilityTraits(platform::UIAccessibilityTraitHeader);
    contentLabel_ = std::move(label);
  }
  return contentLabel_;
}

const std::shared_ptr<platform::UIView>& SurveyChoiceView::optionShell() {
  if (!optionShell_) {
    optionShell_ = platform::UIView::create();
    // One answer of the rows is chosen at a time.
    optionShell_->setAccessibilityIsSelectionGroup(true);
  }
  return optionShell_;
}

const std::shared_ptr<platform::UIScrollView>& SurveyChoiceView::optionScrollView() const {
  static const std::shared_ptr<platform::UIScrollView> none;
  return answerArea_ ? answerArea_->scrollView() : none;
}

void SurveyChoiceView::layoutSubviews() {
  if (answerArea_) answerArea_->update();
}

const std::vector<std::shared_ptr<SurveyAnswerOptionView>>& SurveyChoiceView::optionViews() {
  if (optionViews_) return *optionViews_;
  if (optionList_) {
    std::vector<std::shared_ptr<SurveyAnswerOptionView>> rows;
    rows.reserve(randomItems().size());
    for (std::size_t i = 0; i < randomItems().size(); ++i) {
      auto row = optionViewIfMade(i);
      rows.push_back(row ? row : makeOptionView(i));
    }
    optionViews_ = std::move(rows);
    optionList_->keepAllRows();
    return *optionViews_;
  }
  auto& rows = optionViews_.emplace();
  rows.reserve(randomItems().size());
  for (std::size_t i = 0; i < randomItems().size(); ++i) rows.push_back(makeOptionView(i));
  return rows;
}

void SurveyChoiceView::setRowText(SurveyAnswerOptionView& row, const SurveyItem& item) {
  if (item.attribtedString())
    row.contentLabel()->setAttributedText(scaledText(item.attribtedString()));
  else
    row.contentLabel()->setText(item.title());
}

void SurveyChoiceView::styleSubmitButton(SurveyGradientButton& button) {
  const auto font = platform::UIFont::systemFontOfSize(surveyFontSize(14), platform::UIFontWeightSemibold);
  if (submitLabel_)
    submitLabel_->setFont(font);
  else
    button.titleLabel()->setFont(font);
  auto& layer = button.layer();
  platform::CGColor start = platform::kq_colorWithHexValue(0x32A689, 1.0f)->CGColorValue();
  platform::CGColor end = platform::kq_colorWithHexValue(0x3ECCA8, 1.0f)->CGColorValue();
  std::shared_ptr<const platform::UIColor> titleColor = platform::UIColor::whiteColor();
  layer.borderWidth = 0;
  if (style::increasedContrast()) {
    const bool dark = platform::UITraitCollection::currentStyle() == platform::UIUserInterfaceStyle::Dark;
    if (!button.isEnabled()) {
      // An outline, where enabled it is filled: the state shows by shape, not by a shade.
      const auto green = style::pillGreen();
      layer.borderWidth = style::kSubmitOutlineWidth;
      layer.borderColor = green->CGColorValue();
      titleColor = green;
    } else if (dark) {
      // No fill dark enough for a white title stands out from the dark card: light greens, dark title.
      const auto card = platform::colorFromHex(style::kCardFaceDark), black = platform::CGColor{0, 0, 0, 1};
      start = style::shadeAgainst(style::shadeAgainst(start, card, style::kControlContrast), black, 7);
      end = style::shadeAgainst(style::shadeAgainst(end, card, style::kControlContrast), black, 7);
      titleColor = platform::UIColor::blackColor();
    } else {
      // Darker greens under the white title, which stand out from the white card as much.
      const auto white = platform::UIColor::whiteColor()->CGColorValue();
      start = style::shadeAgainst(start, white, 7);
      end = style::shadeAgainst(end, white, 7);
    }
  }
  // An outline casts no shadow: it would show through where the fill is not.
  const bool outline = layer.borderWidth > 0;
  layer.colors = outline ? std::vector<platform::CGColor>{} : std::vector<platform::CGColor>{start, end};
  layer.shadowOpacity = outline ? 0.0 : 1.0;
  if (submitLabel_)
    submitLabel_->setTextColor(titleColor);
  else
    button.setTitleColor(titleColor);
  button.setAlpha(submitAlpha(button.isEnabled()));
  button.setNeedsDisplay();
}

std::shared_ptr<SurveyAnswerOptionView> SurveyChoiceView::optionViewIfMade(std::size_t index) const {
  if (optionViews_) return index < optionViews_->size() ? (*optionViews_)[index] : nullptr;
  if (!optionList_) return nullptr;
  return std::static_pointer_cast<SurveyAnswerOptionView>(optionList_->rowViewIfMade(index));
}

// The row of randomItems()[index]: in the option list, made when it comes into sight (or when every
// row is asked for); without one, laid out by its constraints.
std::shared_ptr<SurveyAnswerOptionView> SurveyChoiceView::makeOptionView(std::size_t index) {
  const auto item = randomItems()[index];
  auto row = optionList_ ? SurveyAnswerOptionView::createInList() : SurveyAnswerOptionView::create();
  setRowText(*row, *item);
  row->setIndex(static_cast<std::int64_t>(index));
  if (chosenRow_ == index) row->setSelected(true);
  std::weak_ptr<SurveyChoiceView> weakSelf = std::static_pointer_cast<SurveyChoiceView>(shared_from_this());
  // The callback keeps row and item; the panel keeps the callback. Only a row that has just become
  // selected acts: the others it unselects call back finding themselves unselected.
  rowObservations_[index] = row->addObserver(
      "selected",
      [weakSelf, row, item] {
        if (!row->selected()) return;
        if (auto self = weakSelf.lock()) self->setOptionalItemView(row, item);
      },
      true);
  return row;
}

bool SurveyChoiceView::optionsOverflowTheScreen() const {
  const std::size_t count = randomItems().size();
  // Below this many rows making them all costs less than deciding.
  if (count < 16) return false;
  double room = platform::UIScreen::mainScreen().bounds().height();
  if (const auto key = platform::UIApplication::sharedApplication().keyWindow())
    room = std::max(room, key->bounds().height());
  const double line = optionTextHeight("X");
  double least = -kRowSpacing;
  for (const auto& item : randomItems()) {
    least += kRowSpacing + (optionText(*item).empty() ? 0 : line);
    if (least > room) return true;
  }
  return false;
}

// From the text's length at an average advance of half the font size; measured when the row is made.
void SurveyChoiceView::estimateOptionHeights(std::size_t first, std::span<double> heights, double width) {
  if (oneLineHeight_ < 0) {
    oneLineHeight_ = optionTextHeight("X");
    emptyHeight_ = optionTextHeight("");
  }
  const auto& items = randomItems();
  const double textWidth = width - SurveyAnswerOptionView::textInset();
  const double perUnit = textWidth > 0 ? 0.5 * surveyFontSize(15) / textWidth : 0;
  const double least = rowHeight(0);
  // The shown order visits the answers, and the texts they point at, out of memory order: each answer
  // is fetched well ahead, and its text once the answer has arrived.
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < heights.size(); ++k) {
    const std::size_t index = first + k;
    if (index >= items.size()) {
      heights[k] = 0;
      continue;
    }
    if (index + 2 * kAhead < items.size()) __builtin_prefetch(items[index + 2 * kAhead].get());
    if (index + kAhead < items.size()) __builtin_prefetch(items[index + kAhead]->attribtedText());
    const std::string& text = optionText(*items[index]);
    double height = oneLineHeight_;
    if (text.empty())
      height = emptyHeight_;
    else if (textWidth > 0)
      height = std::max(1.0, std::ceil(double(text.size()) * perUnit)) * oneLineHeight_;
    heights[k] = std::max(height, least);
  }
}

void SurveyChoiceView::forEachOptionView(
    const std::function<void(std::size_t, const std::shared_ptr<SurveyAnswerOptionView>&)>& f) const {
  if (optionViews_) {
    for (std::size_t i = 0; i < optionViews_->size(); ++i) f(i, (*optionViews_)[i]);
    return;
  }
  if (!optionList_) return;
  for (std::size_t i = optionList_->firstMade(); i < optionList_->endMade(); ++i)
    if (auto row = optionViewIfMade(i)) f(i, row);
}

std::shared_ptr<SurveyGradientButton> SurveyChoiceView::submitButton() {
  if (!submitButton_ && hasSubmitTitle()) {
    auto button = SurveyGradientButton::create();
    const auto title = SurveyDiagnoseRecord::of(this).submitText();
    if (surveyLargerText()) {
      auto label = platform::UILabel::create();
      label->setText(title);
      label->setTextColor(platform::UIColor::whiteColor());
      label->setTextAlignment(platform::NSTextAlignment::Center);
      label->setNumberOfLines(0);
      button->addSubview(label);
      button->setAccessibilityLabel(title);
      submitLabel_ = std::move(label);
    } else {
      button->setTitle(title);
    }
    button->setTitleColor(platform::UIColor::whiteColor());
    auto& layer = button->layer();
    layer.cornerRadius = style::kPillCornerRadius;
    if (surveyLargerText()) button->setCapsule(true);
    styleSubmitButton(*button);
    layer.startPoint = {0, 0};
    layer.endPoint = {1, 0};
    layer.shadowColor = platform::kq_colorWithHexValue(0x293033, 0.08f)->CGColorValue();
    layer.shadowOffset = {0, 4};
    layer.shadowRadius = 13;
    std::weak_ptr<SurveyChoiceView> weakSelf = std::static_pointer_cast<SurveyChoiceView>(shared_from_this());
    platform::kq_controlTapAction(*button, [weakSelf] { submit(weakSelf.lock()); });
    submitButton_ = std::move(button);
  }
  return submitButton_;
}

void SurveyChoiceView::submit(const std::shared_ptr<SurveyChoiceView>& panel) {
  // Without the panel there is no question and so no answer; the slots still record the tap.
  auto group = panel ? panel->data() : nullptr;
  auto item = group ? group->selectedItem() : nullptr;
  auto& context = SurveyDiagnoseRecord::of(panel.get());
  context.setInteger2(
      platform::Number::integer(platform::intValue(item ? item->eventName().value_or("") : std::string())));
  context.setString2(item ? item->desc() : std::nullopt);
  SurveyDiagnoseRecord::shareAnswers(panel.get());
  if (item) panel->reportItem(item);
}

void SurveyChoiceView::setOptionalItemView(const std::shared_ptr<SurveyAnswerOptionView>& row,
                                           const std::shared_ptr<SurveyItem>& item) {
  if (data()) data()->selecteItem(item);
  if (optionList_ && row) chosenRow_ = static_cast<std::size_t>(row->index());
  forEachOptionView([&row](std::size_t, const std::shared_ptr<SurveyAnswerOptionView>& other) {
    if (other != row) other->setSelected(false);
  });
  setSubmitEnable(true);
}

void SurveyChoiceView::setSubmitEnable(bool enable) {
  auto button = submitButton();
  if (!button) return;
  button->setEnabled(enable);
  styleSubmitButton(*button);
}

void SurveyChoiceView::userSettingsDidChange() {
  if (auto label = contentLabel()) {
    label->setFont(platform::UIFont::systemFontOfSize(surveyFontSize(16), platform::UIFontWeightMedium));
    platform::kq_setText(*label, data()->title(), surveyLineHeight(style::kTitleLineHeight));
  }
  forEachOptionView([this](std::size_t i, const std::shared_ptr<SurveyAnswerOptionView>& row) {
    setRowText(*row, *randomItems()[i]);
  });
  if (auto button = submitButton()) styleSubmitButton(*button);
}

void SurveyChoiceView::setUI() {
  if (optionsOverflowTheScreen()) {
    optionRows_ =
        std::make_shared<OptionRows>(std::static_pointer_cast<SurveyChoiceView>(shared_from_this()));
    optionList_ = platform::ListView::create(optionRows_, kRowSpacing);
    optionShell_ = optionList_;
    optionShell_->setAccessibilityIsSelectionGroup(true);
  }
  answerArea_ = std::make_unique<SurveyAnswerArea>(*this, contentLabel(), optionShell());
  setSubmitEnable(false);
  if (!optionList_)
    for (const auto& row : optionViews()) optionShell()->addSubview(row);
  if (auto button = submitButton()) addSubview(button);
}

void SurveyChoiceView::setConstraint() {
  const double margin = surveyIsNarrowScreen() ? 12 : 20;
  const auto label = contentLabel();
  const auto& shell = optionShell();
  const auto button = submitButton();
  if (label) {
    activate({
        label->top() == top() + 32,
        label->leading() == leading() + margin,
        label->centerX() == centerX(),
    });
  }
  activate({
      label ? shell->top() == label->bottom() + 10 : shell->top() == top() + 32,
      shell->leading() == leading() + margin,
      shell->centerX() == centerX(),
  });
  if (button && !submitLabel_) {
    activate({
        button->centerX() == centerX(),
        button->width() == 164,
        button->height() == style::kPillHeight,
        button->bottom() == bottom() - 20,
    });
  } else if (button) {
    // Larger text: the pill widens up to the margins, then its title wraps and it grows taller.
    const double inset = style::kPillCornerRadius;
    activate({
        button->centerX() == centerX(),
        button->leading() >= leading() + margin,
        button->width() >= 164,
        (button->width() == 164) | platform::UILayoutPriorityDefaultLow,
        button->height() >= kSurveyMinimumTarget,
        (button->height() == kSurveyMinimumTarget) | platform::UILayoutPriorityDefaultLow,
        button->bottom() == bottom() - 20,
        submitLabel_->centerX() == button->centerX(),
        submitLabel_->leading() >= button->leading() + inset,
        submitLabel_->centerY() == button->centerY(),
        submitLabel_->top() >= button->top() + 6,
    });
  }
  // The rows' room ends 17 above the submit button, or 20 above the panel's bottom without one.
  answerArea_->constrain(button ? button->top() - 17 : bottom() - 20);

  // A list places its rows itself.
  if (optionList_) return;
  const auto& rows = optionViews();
  // Without options the shell would have no height at all.
  if (rows.empty()) {
    activate({shell->height() == 0});
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    activate({
        row->leading() == shell->leading(),
        row->trailing() == shell->trailing(),
        i == 0 ? row->top() == shell->top() + 0 : row->top() == rows[i - 1]->bottom() + 12,
    });
  }
  activate({rows.back()->bottom() == shell->bottom() + 0});
}

}  // namespace DIZivadoVevadiro
