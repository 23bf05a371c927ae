// How a label's text is laid out: breaks between words and hyphens inside them, line limits over line breaks,
// controls, and texts too long or too tall to lay out whole.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {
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

// Pango mirrors the alignment of each line by its paragraph's direction; the direction read from the
// characters must be that one, or natural and explicit alignments land on the wrong side.
TEST(TextLayoutTest, FirstParagraphDirectionMatchesPangosLayout) {
  const std::vector<std::string> texts = {
      "plain",
      "\u0645\u0631\u062d\u0628\u0627",      // Arabic
      "\u05e9\u05dc\u05d5\u05dd abc",        // Hebrew first
      "123 \u0645\u0631\u062d\u0628\u0627",  // digits, then Arabic
      "... !? 42",                           // nothing strong
      "\n\u0645\u0631\u062d\u0628\u0627",    // empty first paragraph
      "!!\r\nabc",                           // neutral paragraph, strong later
      "??\u2029\u05e9\u05dc\u05d5\u05dd",    // paragraph separator
      "--\u2028\u05e9\u05dc\u05d5\u05dd",    // a line separator stays inside the paragraph
      "\u202eabc",                           // right-to-left override
      "\u202babc",                           // right-to-left embedding
      "\u202d\u05e9",                        // left-to-right override
      "\u2067abc\u2069 \u05e9",              // an isolate is not strong
      "\U0001F600 \u0645",                   // emoji, then Arabic
      "x\n\u05e9",                           // only the first paragraph counts
  };
  for (PangoDirection base : {PANGO_DIRECTION_WEAK_LTR, PANGO_DIRECTION_RTL, PANGO_DIRECTION_WEAK_RTL}) {
    PangoContext* context = pango_font_map_create_context(pango_context_get_font_map(measureContext()));
    pango_context_set_base_dir(context, base);
    for (const auto& text : texts) {
      PangoLayout* layout = pango_layout_new(context);
      pango_layout_set_text(layout, text.data(), int(text.size()));
      PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
      EXPECT_EQ(startsRightToLeft(context, pango_layout_get_text(layout)),
                pango_layout_line_get_resolved_direction(first) == PANGO_DIRECTION_RTL)
          << text << " base " << int(base);
      g_object_unref(layout);
    }
    g_object_unref(context);
  }
  EXPECT_FALSE(startsRightToLeft(measureContext(), ""));
}

// A right-to-left paragraph that starts with digits, or after an empty line, is still right to left:
// natural alignment puts it on the leading side, left in a window without one.
TEST(TextLayoutTest, NaturalAlignmentFollowsTheParagraphNotItsFirstRun) {
  for (const std::string text : {"123 \u0645\u0631\u062d\u0628\u0627", "\n\u0645\u0631\u062d\u0628\u0627",
                                 "\u0645\u0631\u062d\u0628\u0627"}) {
    Layout l(*label(text), 300);
    EXPECT_LT(l.ink().x / double(PANGO_SCALE), 20) << text;
  }
}

// Pango marks the lines it ends with an inserted hyphen on their last run.
bool endsWithInsertedHyphen(PangoLayoutLine* line) {
  for (GSList* r = line->runs; r; r = r->next)
    if (!r->next)
      return static_cast<PangoGlyphItem*>(r->data)->item->analysis.flags & PANGO_ANALYSIS_FLAG_NEED_HYPHEN;
  return false;
}

// Lines break between words without a hyphen; only a word wider than the line breaks inside, and there
// with an inserted hyphen, where its script writes one: not between ideographs, nor after a hyphen the
// text holds. A hyphenated line still fits its width.
TEST(TextLayoutTest, OnlyAWordWiderThanTheLineBreaksInsideAndThenWithAHyphen) {
  const struct {
    const char* name;
    std::string text;
    double width;
    bool hyphenated;  // every line but the last ends inside a word, with a hyphen
  } cases[] = {
      {"words", repeated("The symptoms do not match mine ", 3), 90, false},
      {"one long word", repeated("\u00fcbertragungsgesetz", 4), 90, true},
      {"ideographs", repeated("\u8bca\u65ad\u7ed3\u679c\u662f\u5426\u6b63\u786e", 3), 50, false},
      {"held hyphens", repeated("self-evident-", 4), 70, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = label(c.text);
    Layout layout(*l, c.width);
    ASSERT_GT(layout.lines(), 2);
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout.layout, nullptr);
    const std::string text = layout.text();
    for (GSList* it = pango_layout_get_lines_readonly(layout.layout); it; it = it->next) {
      auto* line = static_cast<PangoLayoutLine*>(it->data);
      // The ink, hyphen and all: a space that ends a line may hang past its width.
      PangoRectangle ink;
      pango_layout_line_get_extents(line, &ink, nullptr);
      EXPECT_LE(ink.x + ink.width, c.width * PANGO_SCALE);
      if (!it->next) {
        EXPECT_FALSE(endsWithInsertedHyphen(line)) << "the text ends there";
        continue;
      }
      const long end =
          g_utf8_pointer_to_offset(text.c_str(), text.c_str() + line->start_index + line->length);
      const bool betweenWords = attrs[end].is_line_break;
      EXPECT_EQ(betweenWords, !c.hyphenated) << "break at " << end;
      EXPECT_EQ(endsWithInsertedHyphen(line), !betweenWords) << "break at " << end;
    }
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

TEST(TextLayoutTest, ATextCutAtTheLimitEndsAtACharacterBoundary) {
  // Each piece is one cluster; the cut may fall inside any of its bytes.
  const struct {
    const char* what;
    std::string piece;
    std::size_t times;
  } cases[] = {
      {"euro signs", "\u20ac", 6000},
      {"emoji families", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 10000},
      {"letters with a mark", "e\u0301", 9000},
      {"flags", "\U0001F1EF\U0001F1F5", 5000},
      {"Devanagari conjuncts", "\u0915\u094D\u0937", 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t shift = 0; shift < 4; ++shift) {
      SCOPED_TRACE(shift);
      std::string text = repeated("a", shift) + repeated(c.piece, c.times);
      ASSERT_GT(text.size(), kLaidOutTextLimit);
      for (long lines : {0L, 1L}) {
        Layout layout(*label(text, lines), 300.0);
        const std::string laidOut = layout.text();
        ASSERT_TRUE(laidOut.ends_with("\u2026"));
        EXPECT_EQ(laidOut.find("\uFFFD"), std::string::npos);
        // Inserted breaks aside, what stands before the ellipsis is whole pieces.
        std::string kept = laidOut.substr(shift, laidOut.size() - shift - std::string("\u2026").size());
        for (std::size_t at; (at = kept.find("\u200B")) != std::string::npos;) kept.erase(at, 3);
        ASSERT_EQ(kept.size() % c.piece.size(), 0u);
        EXPECT_TRUE(kept == repeated(c.piece, kept.size() / c.piece.size())) << "not whole pieces";
        EXPECT_GT(kept.size() + shift, kLaidOutTextLimit - c.piece.size() - 1)
            << "no more than one piece is lost";
      }
    }
  }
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
}  // namespace DIZivadoVevadiro::platform
