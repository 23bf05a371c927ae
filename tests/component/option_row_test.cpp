/*
 * Checks one answer row on its own: its starting state, selection by tap and by code, its size for
 * short and long text, the text it reports, and a tap action that outlives it. Each test makes a
 * key window, then takes a bare row or one placed by mountRow, and reads back its box, label and
 * button. Selection shows in three places that must change together: the picture in the box, the
 * button's enabled state and the number of "selected" notifications.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "SurveyTestFixture.h"
#include "panels/SurveyAnswerOptionView.h"
#include "panels/SurveyScreen.h"
#include "platform/ui/UIImage.h"

namespace DIZivadoVevadiro::test {
namespace {

using DIZivadoVevadiro::platform::CGRect;

std::string imageName(SurveyAnswerOptionView& row) {
  const auto& image = row.checkBox()->image();
  return image ? image->name() : "(none)";
}

class OptionRowTest : public SurveyTestFixture {
 protected:
  // A row as the choice panel makes it: its width set by its owner, its height by its text.
  std::shared_ptr<SurveyAnswerOptionView> mountRow(const std::string& text, double width = 291) {
    auto row = SurveyAnswerOptionView::create();
    row->contentLabel()->setText(text);
    // The row has to be in the window before activation, because constraints between two views
    // need a common ancestor.
    window->addSubview(row);
    DIZivadoVevadiro::platform::activate(
        {row->leading() == window->leading() + 42, row->top() == window->top() + 100, row->width() == width});
    return row;
  }
};

TEST_F(OptionRowTest, NewRowIsUnselectedWithAnEmptyBoxAndATappableButton) {
  makeKeyWindow(375);
  auto row = SurveyAnswerOptionView::create();
  EXPECT_FALSE(row->selected());
  EXPECT_EQ(row->accessibilitySelected(), false) << "a row can be chosen, and is not yet";
  EXPECT_EQ(imageName(*row), "checkbox_empty");
  EXPECT_TRUE(row->button()->isEnabled());
  const auto& subviews = row->subviews();
  // Stops the test on a wrong count, since the lines below index into the list. The button comes
  // last, so it lies above the box and label and gets the touch.
  ASSERT_EQ(subviews.size(), 3u);  // bottom to top
  EXPECT_EQ(subviews[0], row->checkBox());
  EXPECT_EQ(subviews[1], row->contentLabel());
  EXPECT_EQ(subviews[2], row->button());
  EXPECT_EQ(row->contentLabel()->numberOfLines(), 0);
  EXPECT_DOUBLE_EQ(row->contentLabel()->font()->pointSize(), 15);
}

TEST_F(OptionRowTest, TapSelectsOnceAndASelectedRowIgnoresTaps) {
  makeKeyWindow(375);
  auto row = mountRow("Wrong plant");
  int changes = 0;
  auto token = row->addObserver("selected", [&] { ++changes; });

  EXPECT_EQ(tap(row), row->button());
  EXPECT_TRUE(row->selected());
  EXPECT_EQ(row->accessibilitySelected(), true);
  EXPECT_EQ(imageName(*row), "checkbox_full");
  EXPECT_FALSE(row->button()->isEnabled());
  EXPECT_EQ(changes, 1);

  EXPECT_EQ(tap(row), nullptr);  // the disabled button swallows it
  EXPECT_TRUE(row->selected());
  EXPECT_EQ(changes, 1);
}

TEST_F(OptionRowTest, SettingTheSameValueChangesNothing) {
  makeKeyWindow(375);
  auto row = SurveyAnswerOptionView::create();
  int changes = 0;
  auto token = row->addObserver("selected", [&] { ++changes; });
  // A stand-in picture shows whether the box is loaded again.
  auto sentinel =
      DIZivadoVevadiro::platform::UIImage::imageNamed("icon_guanbi", typeid(SurveyAnswerOptionView));
  // With a null picture, the comparisons below would also pass for a box that had merely been
  // emptied.
  ASSERT_TRUE(sentinel);

  row->checkBox()->setImage(sentinel);
  row->setSelected(false);
  EXPECT_EQ(row->checkBox()->image(), sentinel);
  EXPECT_TRUE(row->button()->isEnabled());
  EXPECT_EQ(changes, 0);

  row->setSelected(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(imageName(*row), "checkbox_full");
  row->checkBox()->setImage(sentinel);
  row->setSelected(true);
  EXPECT_EQ(row->checkBox()->image(), sentinel);
  EXPECT_FALSE(row->button()->isEnabled());
  EXPECT_EQ(changes, 1);

  // Code can clear a selection although a tap cannot. Four setSelected calls with two real changes
  // give two notifications.
  row->setSelected(false);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(imageName(*row), "checkbox_empty");
  EXPECT_TRUE(row->button()->isEnabled());
}

TEST_F(OptionRowTest, WrappedTextGrowsTheRowAndCentresTheBoxOnIt) {
  makeKeyWindow(375);
  auto single = mountRow("Wrong plant");
  auto wrapped = mountRow(
      "The picture shows a different plant altogether, so the diagnosis cannot be right for it at all");
  // Both rows sit at the same place and overlap, which does not matter as they are measured and
  // not tapped.
  const CGRect row = frameOf(single), label = frameOf(single->contentLabel());
  const CGRect tall = frameOf(wrapped), tallLabel = frameOf(wrapped->contentLabel());

  for (const auto& [r, l, view] : {std::tuple{row, label, single}, std::tuple{tall, tallLabel, wrapped}}) {
    const CGRect box = frameOf(view->checkBox());
    EXPECT_EQ(box.size, (DIZivadoVevadiro::platform::CGSize{14, 14}));
    EXPECT_EQ(box.minX(), r.minX());
    EXPECT_DOUBLE_EQ(box.midY(), l.midY());
    // The label starts 14 + 16 = 30 points into the row, the 30 taken off the width further down.
    EXPECT_EQ(l.minX(), box.maxX() + 16);
    EXPECT_EQ(l.minY(), r.minY());
    EXPECT_EQ(l.maxY(), r.maxY());
    EXPECT_LE(l.maxX(), r.maxX());
    // The invisible button covers the whole row, so every touch on it lands there.
    EXPECT_EQ(frameOf(view->button()), r);
  }
  EXPECT_GT(label.height(), 0);
  EXPECT_GE(tallLabel.height(), 2 * label.height());
  // In a row 291 wide the label has 291 - 30 = 261 points. It must use more than 201, which leaves
  // 60 for a word that no longer fitted on the line.
  EXPECT_GT(tallLabel.width(), tall.width() - 30 - 60);  // wrapped at the row's width, not before
}

TEST_F(OptionRowTest, OptionIsTheLabelsCharacters) {
  makeKeyWindow(375);
  auto row = SurveyAnswerOptionView::create();
  EXPECT_EQ(row->option(), std::nullopt);
  row->contentLabel()->setText("plain");
  EXPECT_EQ(row->option(), "plain");
  auto styled = std::make_shared<DIZivadoVevadiro::platform::NSMutableAttributedString>(
      "styled text", DIZivadoVevadiro::platform::TextAttributes{
                         .font = DIZivadoVevadiro::platform::UIFont::systemFontOfSize(20)});
  row->contentLabel()->setAttributedText(styled);
  EXPECT_EQ(row->option(), "styled text");
}

TEST_F(OptionRowTest, TapAfterTheRowHasGoneDoesNothing) {
  makeKeyWindow(375);
  auto row = SurveyAnswerOptionView::create();
  // A separate reference keeps the button alive after its row, so its action can still be sent.
  std::shared_ptr<DIZivadoVevadiro::platform::UIButton> button = row->button();
  std::weak_ptr<SurveyAnswerOptionView> weak = row;
  row.reset();
  EXPECT_TRUE(weak.expired());  // the tap action does not keep its row
  button->sendTapActions();
}

}  // namespace
}  // namespace DIZivadoVevadiro::test
