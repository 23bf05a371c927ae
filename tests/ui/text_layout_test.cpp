// How a label's text is laid out: breaks without hyphens, line limits over line breaks, controls,
// and texts too long or too tall to lay out whole.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UILabel.h"

namespace platform {
namespace {

struct Layout {
  PangoLayout* layout;
  explicit Layout(const UILabel& label, std::optional<double> width)
      : layout(createLabelLayout(measureContext(), label, width, 1, UIUserInterfaceStyle::Light)) {}
  ~Layout() { g_object_unref(layout); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  std::string text() const { return pango_layout_get_text(layout); }
  int lines() const { return pango_layout_get_line_count(layout); }
  CGSize size() const { return layoutSize(layout); }
  PangoRectangle ink() const {
    PangoRectangle r;
    pango_layout_get_extents(layout, &r, nullptr);
    return r;
  }
};

std::shared_ptr<UILabel> label(const std::string& text, long lines = 0, double size = 16) {
  auto l = UILabel::create();
  l->setFont(UIFont::systemFontOfSize(size));
  l->setNumberOfLines(lines);
  l->setText(text);
  return l;
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(TextLayoutTest, BreakingAWordInsertsNoHyphen) {
  // Every line holds exactly its own characters: an inserted hyphen would be one glyph more.
  auto l = label(repeated("\u00fcbertragungsgesetz", 4));
  Layout layout(*l, 90.0);
  ASSERT_GT(layout.lines(), 2);
  for (GSList* it = pango_layout_get_lines_readonly(layout.layout); it; it = it->next) {
    auto* line = static_cast<PangoLayoutLine*>(it->data);
    int glyphs = 0;
    for (GSList* r = line->runs; r; r = r->next)
      glyphs += static_cast<PangoGlyphItem*>(r->data)->glyphs->num_glyphs;
    const std::string text = layout.text();
    const char* start = text.c_str();
    EXPECT_EQ(glyphs, g_utf8_strlen(start + line->start_index, line->length));
  }
}

TEST(TextLayoutTest, LineLimitCountsLinesAcrossLineBreaks) {
  const struct {
    const char* text;
    long lines;
    std::optional<double> width;
    int drawnLines;
    const char* shown;  // null: the text itself
  } cases[] = {
      {"Yes\nreally", 1, std::nullopt, 1, "Yes\u2026"},
      {"Yes\nreally", 1, 300.0, 1, "Yes\u2026"},
      {"Yes\r\nreally", 1, 300.0, 1, "Yes\u2026"},
      {"Yes\u2028really", 1, 300.0, 1, "Yes\u2026"},
      {"Yes\u2029really", 1, 300.0, 1, "Yes\u2026"},
      {"one\ntwo\nthree\nfour", 2, 300.0, 2, "one\u2028two\u2026"},
      {"one\ntwo\nthree\nfour", 0, 300.0, 4, nullptr},
      {"one\ntwo", 2, 300.0, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto l = label(c.text, c.lines);
    Layout layout(*l, c.width);
    EXPECT_EQ(layout.lines(), c.drawnLines);
    if (c.shown) {
      EXPECT_EQ(layout.text(), c.shown);
    }
  }
  // The one-line label is as high as one line, however its text goes on.
  EXPECT_EQ(label("Yes\nreally", 1)->sizeThatFits(std::nullopt).height,
            label("Yes", 1)->sizeThatFits(std::nullopt).height);
  EXPECT_TRUE(layoutIsCut(Layout(*label("one\ntwo\nthree", 2), 300.0).layout));
  EXPECT_FALSE(layoutIsCut(Layout(*label("one\ntwo", 2), 300.0).layout));
}

TEST(TextLayoutTest, ControlCharactersDrawNothingAndTheTextGoesOn) {
  const std::string after = "after";
  for (std::string control : {std::string(1, '\0'), std::string("\x01"), std::string("\x1b"),
                              std::string("\x7f"), std::string("\u009b")}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(control.back())));
    auto l = label("before" + control + after, 0);
    Layout layout(*l, 300.0);
    EXPECT_NE(layout.text().find(after), std::string::npos);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.layout), 0);
    EXPECT_NEAR(l->sizeThatFits(300.0).width, label("beforeafter")->sizeThatFits(300.0).width, 1);
  }
}

TEST(TextLayoutTest, UnbreakableTextWrapsIntoFullLines) {
  auto l = label(repeated("x", 5000));
  Layout layout(*l, 200.0);
  // Only the last line may be short: the text is broken where a line is full.
  PangoLayoutIter* iter = pango_layout_get_iter(layout.layout);
  int shortLines = 0, lines = 0;
  do {
    PangoRectangle r;
    pango_layout_iter_get_line_extents(iter, nullptr, &r);
    ++lines;
    if (r.width < 190 * PANGO_SCALE) ++shortLines;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  EXPECT_GT(lines, 50);
  EXPECT_LE(shortLines, 1);
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.layout), 0);
}

TEST(TextLayoutTest, MarksPastTheClusterLimitAreNotLaidOut) {
  auto l = label(std::string("a").append(repeated("\u0301", 8000)).append("b"), 0);
  Layout layout(*l, 300.0);
  const std::string text = layout.text();
  EXPECT_LE(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())), 40);
  EXPECT_EQ(text.back(), 'b');
  EXPECT_GT(layout.ink().width, 0);
}

TEST(TextLayoutTest, TooLongTextIsCutWithAnEllipsisAndItsHeightNeverShrinks) {
  const struct {
    const char* what;
    std::string piece;
    double width;
  } cases[] = {
      {"unbreakable", "x", 300},     {"words", "word ", 300},
      {"marks", "e\u0301", 300},     {"right-to-left overrides", "\u202ex", 300},
      {"one letter a line", "x", 1}, {"line breaks", "x\n", 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double previous = 0;
    for (std::size_t bytes : {1000, 16000, 17000, 1000000}) {
      SCOPED_TRACE(bytes);
      auto l = label(repeated(c.piece, bytes / c.piece.size()));
      CGSize size = l->sizeThatFits(c.width);
      EXPECT_GE(size.height, previous);
      EXPECT_LT(size.height, 60000);
      previous = size.height;
      Layout layout(*l, c.width);
      EXPECT_GT(layout.ink().height, 0);
      EXPECT_GT(layout.lines(), 1);
      if (bytes > kLaidOutTextLimit) {
        EXPECT_TRUE(layout.text().ends_with("\u2026"));
      }
    }
    EXPECT_GT(previous, 1000);
  }
  // Ten megabytes cost no more than the part that is laid out.
  auto huge = label(repeated("x", 10000000));
  EXPECT_EQ(huge->sizeThatFits(300).height, label(repeated("x", 1000000))->sizeThatFits(300).height);
}

TEST(TextLayoutTest, AttributesFollowTheirCharactersThroughTheChanges) {
  // A bold run after a NUL and after inserted breaks still covers its own characters.
  std::string text = std::string("a\0b ", 4) + repeated("x", 600) + " bold";
  auto attributed = std::make_shared<NSMutableAttributedString>(text);
  attributed->addAttributes({.font = UIFont::systemFontOfSize(16, UIFontWeightBold)},
                            {utf16Length(text) - 4, 4});
  auto l = UILabel::create();
  l->setNumberOfLines(0);
  l->setAttributedText(attributed);
  Layout layout(*l, 200.0);
  const std::string laidOut = layout.text();
  auto bold = laidOut.rfind("bold");
  ASSERT_NE(bold, std::string::npos);
  PangoAttrIterator* it = pango_attr_list_get_iterator(pango_layout_get_attributes(layout.layout));
  bool found = false;
  do {
    gint start, end;
    pango_attr_iterator_range(it, &start, &end);
    auto* desc = reinterpret_cast<PangoAttrFontDesc*>(pango_attr_iterator_get(it, PANGO_ATTR_FONT_DESC));
    if (desc && pango_font_description_get_weight(desc->desc) == PANGO_WEIGHT_BOLD) {
      found = true;
      EXPECT_EQ(static_cast<std::size_t>(start), bold);
      EXPECT_EQ(static_cast<std::size_t>(end), laidOut.size());
    }
  } while (pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace platform
