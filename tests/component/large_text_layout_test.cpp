// How the survey's screens hold their texts when they do not fit: what scrolls shows so, words stay
// whole or break with a hyphen, a question gives way to its answers, and the thank-you is never cut.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "panels/SurveyScreen.h"
#include "panels/SurveyStyle.h"
#include "platform/render/Renderer.h"
#include "platform/router/Router.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UserSettings.h"
#include "popup/SurveyEndView.h"
#include "popup/SurveyGroupView.h"
#include "popup/VIRodideView.h"
#include "support/Snapshot.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

Dictionary content(bool emoji = false) {
  Array options;
  for (const char* value : {"The symptoms do not match mine", "I already know a different cause",
                            "The advice was too general", "Something else"})
    options.push_back(Dictionary{{"value", value}});
  return {
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1"}},
      {"from", "result_page"},
      {"submitText", "Submit"},
      {"endTitle", "Thank you!"},
      {"endDesc", "Your answer helps us make the diagnosis better."},
      {"homeTitle", emoji ? "Was this diagnosis right? \U0001F331" : "Was this diagnosis right?"},
      {"homeYesOption", emoji ? "Yes \U0001F44D\U0001F3FD" : "Yes"},
      {"homeNoOption", emoji ? "No \U0001F44E" : "No"},
      {"noPanelDesc", "What was wrong with it?"},
      {"noPanelOption", std::move(options)},
  };
}

using test::Screen;

struct Setting {
  double scale, width, height;
};

std::string describe(const Setting& s, Screen screen) {
  return std::to_string(s.scale) + " on " + std::to_string(int(s.width)) + "x" +
         std::to_string(int(s.height)) + ", screen " + std::to_string(static_cast<int>(screen));
}

class LargeTextLayoutTest : public test::PopupTest {
 protected:
  // A new window and survey with these settings, answered up to `screen` and at rest. A screen reader
  // keeps the thank-you open while it is looked at.
  void openAt(const Setting& setting, Screen screen, bool emoji = false,
              UIUserInterfaceStyle appearance = UIUserInterfaceStyle::Light) {
    DIZivadoVevadiro::resetProcessState();
    RunLoop::main().useManualClock(0);
    Random::useSeed(kSeed);
    useScreen(setting.width, setting.height, UIUserInterfaceIdiom::Phone, appearance);
    window->setUserSettings({.textScale = setting.scale, .screenReaderRunning = true});
    Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:",
                             Dictionary{{"content", content(emoji)},
                                        {"callback", HostCallback([](const std::optional<Dictionary>&) {})}});
    window->layoutIfNeeded();
    shown = std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
    ASSERT_TRUE(shown);
    answerTo(screen);
    RunLoop::main().advance(1);
    window->layoutIfNeeded();
  }

  std::shared_ptr<UIView> panel() const { return shown->subviews().back(); }

  // The scroll view of the panel shown that holds `view`.
  static std::shared_ptr<UIScrollView> scrollViewAround(const UIView& view) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview())
      if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(ancestor)) return scroll;
    return nullptr;
  }

  std::shared_ptr<UIScrollView> scrollingArea() const {
    for (const auto& view : test::viewTree(panel()))
      if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view); scroll && scroll->window())
        if (scroll->maximumContentOffset().y > 0) return scroll;
    return nullptr;
  }

  cairo_surface_t* render() {
    renderer = std::make_unique<Renderer>(2);
    renderer->render(*window, RunLoop::main().now());
    return renderer->surface();
  }

  std::shared_ptr<VIRodideView> shown;
  std::unique_ptr<Renderer> renderer;
};

bool isCardFace(const testsupport::Rgba& p, UIUserInterfaceStyle appearance) {
  const CGColor face = style::cardFace()->resolvedColor(appearance);
  const auto near = [](int channel, double value) { return std::abs(channel - value * 255) <= 8; };
  return near(p.r, face.red) && near(p.g, face.green) && near(p.b, face.blue);
}

// The pixels of the area's first or last row (drawn at 2 pixels a point), across its width but for the
// card's corners and the indicator's strip: all of them card face means nothing is cut at that edge
// without fading out first.
bool edgeIsCardFace(cairo_surface_t* surface, const UIScrollView& area, bool top,
                    UIUserInterfaceStyle appearance, std::string& where) {
  const CGRect frame = test::windowFrame(area);
  const double y = top ? frame.minY() + 0.25 : frame.maxY() - 0.25;
  const double corner = surveyGlyphSize(style::kCardCornerRadius);
  for (double x = frame.minX() + corner + 1; x < frame.maxX() - std::max(8.0, corner + 1); x += 0.5) {
    const auto p = testsupport::pixelAt(surface, int(x * 2), int(y * 2));
    if (!isCardFace(p, appearance)) {
      where = "at " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(p.r) + " " +
              std::to_string(p.g) + " " + std::to_string(p.b);
      return false;
    }
  }
  return true;
}

// ---- Scrolling shows ----

// Wherever a screen's content is clipped, the clipped edge fades into the card, so that no row or line
// is cut there without a sign, and the indicator stays in view as long as the content can scroll.
TEST_F(LargeTextLayoutTest, ClippedContentFadesAtTheEdgeAndTheIndicatorStays) {
  constexpr auto light = UIUserInterfaceStyle::Light, dark = UIUserInterfaceStyle::Dark;
  const struct {
    Setting setting;
    Screen screen;
    bool emoji;
    UIUserInterfaceStyle appearance;
  } cases[] = {
      {{2, 375, 667}, Screen::Choice, false, light},   {{2, 375, 667}, Screen::Choice, false, dark},
      {{3.2, 320, 568}, Screen::Choice, false, light}, {{3.2, 320, 568}, Screen::Home, true, light},
      {{3.2, 320, 568}, Screen::End, false, light},    {{3.2, 375, 667}, Screen::End, false, dark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.setting, c.screen) + (c.appearance == dark ? ", dark" : ""));
    openAt(c.setting, c.screen, c.emoji, c.appearance);
    ASSERT_FALSE(HasFatalFailure());
    const auto area = scrollingArea();
    ASSERT_TRUE(area) << "the content is taller than the card";
    const auto& indicator = area->scrollIndicator();
    ASSERT_TRUE(indicator);
    EXPECT_FALSE(indicator->isHidden()) << "still shown after the card appeared";

    std::string where;
    cairo_surface_t* surface = render();
    EXPECT_TRUE(edgeIsCardFace(surface, *area, false, c.appearance, where)) << "cut at the bottom " << where;
    EXPECT_TRUE(edgeIsCardFace(surface, *area, true, c.appearance, where)) << "nothing above " << where;

    // A finger scrolls to the end and lets go.
    const CGRect frame = test::windowFrame(*area);
    for (int i = 0; i < 12 && area->contentOffset().y < area->maximumContentOffset().y; ++i) {
      window->touchBegan({frame.midX(), frame.maxY() - 10});
      window->touchMoved({frame.midX(), frame.minY() + 10});
      window->touchEnded({frame.midX(), frame.minY() + 10});
      window->layoutIfNeeded();
    }
    ASSERT_EQ(area->contentOffset().y, area->maximumContentOffset().y);
    RunLoop::main().advance(2 * UIScrollView::kIndicatorHideDelay);
    window->layoutIfNeeded();
    EXPECT_FALSE(indicator->isHidden()) << "still shown after the scroll";
    surface = render();
    EXPECT_TRUE(edgeIsCardFace(surface, *area, true, c.appearance, where)) << "cut at the top " << where;
    EXPECT_FALSE(area->bottomFade() && !area->bottomFade()->isHidden()) << "the end shows unfaded";
  }
}

// ---- Words kept whole ----

// Pango marks a line it ends with an inserted hyphen on its last run.
bool endsWithInsertedHyphen(PangoLayoutLine* line) {
  for (GSList* r = line->runs; r; r = r->next)
    if (!r->next)
      return static_cast<PangoGlyphItem*>(r->data)->item->analysis.flags & PANGO_ANALYSIS_FLAG_NEED_HYPHEN;
  return false;
}

// At the largest text every line of every screen ends between words, or inside a word too wide for the
// line and then with a hyphen: "diagnosis" no longer breaks as "diagnos / is".
TEST_F(LargeTextLayoutTest, LinesBreakBetweenWordsOrWithAHyphen) {
  int hyphens = 0;
  for (const Setting setting : {Setting{3.2, 375, 667}, Setting{3.2, 320, 568}, Setting{2, 320, 568}}) {
    for (Screen screen : {Screen::Home, Screen::Choice, Screen::End}) {
      SCOPED_TRACE(describe(setting, screen));
      openAt(setting, screen);
      ASSERT_FALSE(HasFatalFailure());
      for (const auto& view : test::viewTree(panel())) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        if (!label || label->isHidden() || label->displayedText().empty()) continue;
        SCOPED_TRACE(label->displayedText());
        PangoLayout* layout = createLabelLayout(measureContext(), *label, label->bounds().width(), 1,
                                                UIUserInterfaceStyle::Light);
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, nullptr);
        const char* text = pango_layout_get_text(layout);
        for (GSList* it = pango_layout_get_lines_readonly(layout); it && it->next; it = it->next) {
          auto* line = static_cast<PangoLayoutLine*>(it->data);
          const long end = g_utf8_pointer_to_offset(text, text + line->start_index + line->length);
          const bool hyphen = endsWithInsertedHyphen(line);
          EXPECT_NE(attrs[end].is_line_break, hyphen) << "line ending at " << end;
          hyphens += hyphen;
        }
        g_object_unref(layout);
      }
    }
  }
  EXPECT_GT(hyphens, 0) << "the long words break with a hyphen somewhere";
}

// ---- The card scrolls as one ----

// Where the question would leave its answers less than three rows, it scrolls with them, so the
// answers get the card's whole room; every answer and submit can still be reached and chosen.
TEST_F(LargeTextLayoutTest, AQuestionThatCrowdsOutThreeRowsScrollsWithTheAnswers) {
  const struct {
    Setting setting;
    Screen screen;
    bool emoji;
    bool titleScrolls;
  } cases[] = {
      {{1, 375, 667}, Screen::Choice, false, false},  {{1.35, 375, 667}, Screen::Choice, false, false},
      {{3.2, 375, 667}, Screen::Choice, false, true}, {{2, 320, 568}, Screen::Choice, false, true},
      {{3.2, 320, 568}, Screen::Home, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.setting, c.screen));
    openAt(c.setting, c.screen, c.emoji);
    ASSERT_FALSE(HasFatalFailure());
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(panel());
    ASSERT_TRUE(card);
    std::shared_ptr<UIScrollView> area;
    std::shared_ptr<UILabel> question;
    std::vector<std::shared_ptr<UIView>> rows;
    if (auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView())) {
      area = choice->optionScrollView();
      question = choice->contentLabel();
      for (const auto& row : choice->optionViews()) rows.push_back(row);
    } else {
      auto home = std::dynamic_pointer_cast<SurveyHomeView>(card->contentView());
      ASSERT_TRUE(home);
      area = home->optionalScrollView();
      question = home->contentLabel();
      for (const auto& row : home->optionalViews()) rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(question->isDescendantOfView(*area), c.titleScrolls);
    if (!c.titleScrolls) {
      // The question stays; the answers' window holds three rows (all of them, when fewer).
      const std::size_t third = std::min<std::size_t>(3, rows.size()) - 1;
      const double threeRows = test::windowFrame(*rows[third]).maxY() - test::windowFrame(*rows[0]).minY();
      EXPECT_GE(area->bounds().height() + 0.5, std::min(threeRows, SurveyAnswerArea::kSurveyLeastAnswerRoom));
      continue;
    }
    // The window is what the card has: from below its top to above submit, or its bottom.
    EXPECT_GE(area->bounds().height(), test::windowFrame(*card).height() / 4);
    // Each answer can be brought whole into sight and chosen, and the choice submitted.
    for (const auto& row : rows) {
      scrollIntoSight(*row);
      window->layoutIfNeeded();
      const CGRect seen = test::windowFrame(*row), room = test::windowFrame(*area);
      EXPECT_GE(seen.minY(), room.minY() - 0.5);
      EXPECT_LE(std::min(seen.maxY(), seen.minY() + room.height()), room.maxY() + 0.5);
    }
    auto last = rows.back();
    ASSERT_TRUE(window->sendTap(test::centreOf(*last)));
    window->layoutIfNeeded();
    if (c.screen == Screen::Choice) {
      tapAnswer("Submit");
      EXPECT_TRUE(std::dynamic_pointer_cast<SurveyEndView>(panel())) << "submitted";
    } else {
      EXPECT_NE(panel(), card) << "answered";
    }
  }
}

// ---- The thank-you ----

// The thank-you's text wraps whole and, where the panel is capped, scrolls: its last line can be
// brought into sight and nothing of it is ellipsized.
TEST_F(LargeTextLayoutTest, TheThankYouWrapsWholeAndScrollsToItsLastLine) {
  for (const Setting setting : {Setting{3.2, 320, 568}, Setting{3.2, 375, 667}, Setting{2, 320, 568}}) {
    SCOPED_TRACE(describe(setting, Screen::End));
    openAt(setting, Screen::End);
    ASSERT_FALSE(HasFatalFailure());
    auto end = std::dynamic_pointer_cast<SurveyEndView>(panel());
    ASSERT_TRUE(end);
    for (const auto& label : {end->titleLabel(), end->contentLabel()}) {
      SCOPED_TRACE(label->displayedText());
      PangoLayout* layout = createLabelLayout(measureContext(), *label, label->bounds().width(), 1,
                                              UIUserInterfaceStyle::Light);
      EXPECT_FALSE(layoutIsCut(layout));
      EXPECT_LE(layoutSize(layout).height, label->bounds().height() + 1);
      g_object_unref(layout);
    }
    const auto& area = end->textScrollView();
    EXPECT_EQ(scrollViewAround(*end->contentLabel()), area);
    const CGRect visible = test::windowFrame(*area);
    EXPECT_LE(visible.maxY(), setting.height) << "the panel stays in the window";
    scrollIntoSight(*end->contentLabel(), CGRectMake(0, end->contentLabel()->bounds().height() - 1,
                                                     end->contentLabel()->bounds().width(), 1));
    window->layoutIfNeeded();
    EXPECT_LE(test::windowFrame(*end->contentLabel()).maxY(), visible.maxY() + 0.5) << "the last line shows";
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro
