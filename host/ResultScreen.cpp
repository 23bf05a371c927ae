/*
 * Builds a fixed picture of a result page: a title bar, a card with the main finding and three
 * rows of alternatives. Frames are computed once from the width of the given bounds, with constant
 * heights and offsets, so a later change of size needs a new screen. Each child's frame is
 * relative to its parent, and the caller receives the root that the others hang from.
 */
#include "host/ResultScreen.h"

#include <string>

#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/utility/REDaruv.h"

namespace host {

using namespace DIZivadoVevadiro::platform;

namespace {

// The color is taken by value, so moving it uses up only this copy and callers can pass the same
// shared color to several labels.
std::shared_ptr<UILabel> label(const std::string& text, CGRect frame, double size, double weight,
                               std::shared_ptr<const UIColor> color, long lines = 1) {
  auto view = UILabel::create();
  view->setFrame(frame);
  view->setText(text);
  view->setFont(UIFont::systemFontOfSize(size, weight));
  view->setTextColor(std::move(color));
  view->setNumberOfLines(lines);
  return view;
}

}  // namespace

std::shared_ptr<UIView> makeResultScreen(CGRect bounds) {
  const double width = bounds.width();
  const auto primary = kq_colorDynamicWithLightHexValue(0x1A1A1A, 0xF2F2F2);
  const auto secondary = kq_colorDynamicWithLightHexValue(0x666666, 0xAAAAAA);

  auto screen = UIView::create();
  screen->setFrame(bounds);
  screen->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xF2F4F7, 0x0E0E10));

  auto bar = UIView::create();
  bar->setFrame(CGRectMake(0, 0, width, 88));
  bar->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x1C1C1E));
  bar->addSubview(
      label("Diagnosis result", CGRectMake(16, 50, width - 32, 24), 17, UIFontWeightSemibold, primary));
  screen->addSubview(bar);

  // Leaves 16 points on either side: a width of 390 gives a card of 358, and texts inset by
  // another 16 are 326 wide.
  const double cardWidth = width - 32;
  auto card = UIView::create();
  card->setFrame(CGRectMake(16, 104, cardWidth, 212));
  card->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x1C1C1E));
  card->layer().cornerRadius = 12;
  card->addSubview(
      label("Most likely", CGRectMake(16, 16, cardWidth - 32, 18), 13, UIFontWeightMedium, secondary));
  card->addSubview(
      label("Contact dermatitis", CGRectMake(16, 38, cardWidth - 32, 30), 24, UIFontWeightBold, primary));
  auto match = label("Match 86%", CGRectMake(16, 74, 96, 24), 13, UIFontWeightSemibold,
                     kq_colorWithHexValue(0x1BB38D, 1));
  match->setTextAlignment(NSTextAlignment::Center);
  match->setBackgroundColor(kq_colorWithHexValue(0x1BB38D, 0.12f));
  // Half the height of 24, which rounds the ends into a pill.
  match->layer().cornerRadius = 12;
  card->addSubview(match);
  card->addSubview(
      label("An itchy rash where the skin touched something it reacts to. It usually clears "
            "within a few weeks once the cause is avoided.",
            CGRectMake(16, 110, cardWidth - 32, 86), 15, UIFontWeightRegular, secondary, 0));
  screen->addSubview(card);

  // The card ends at 104 + 212 = 316, and 16 more gives 332. Rows start 60 apart and are 52 high,
  // leaving gaps of 8; change the card's height and this must follow.
  const double rowTop = 332;
  for (int i = 0; i < 3; ++i) {
    // The loop bound must match the number of names here.
    static const char* const kOthers[] = {"Eczema", "Hives", "Fungal skin infection"};
    auto row = UIView::create();
    row->setFrame(CGRectMake(16, rowTop + i * 60, cardWidth, 52));
    row->setBackgroundColor(kq_colorDynamicWithLightHexValue(0xFFFFFF, 0x1C1C1E));
    row->layer().cornerRadius = 10;
    row->addSubview(
        label(kOthers[i], CGRectMake(16, 15, cardWidth - 32, 22), 16, UIFontWeightRegular, primary));
    screen->addSubview(row);
  }
  return screen;
}

}  // namespace host
