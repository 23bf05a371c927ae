// The faces the platform's font list finds: real medium and semibold weights in every script the
// survey shows, colour emoji drawn one glyph per sequence, and no missing glyph.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UILabel.h"

namespace {

using namespace DIZivadoVevadiro::platform;
using testsupport::pixelAt;

struct Weight {
  const char* name;
  double weight;
};
// The order runs from light to heavy, and HeavierWeightsDrawMoreInk depends on it, because it
// compares each weight with the one before.
constexpr Weight kWeights[] = {{"regular", UIFontWeightRegular},
                               {"medium", UIFontWeightMedium},
                               {"semibold", UIFontWeightSemibold},
                               {"bold", UIFontWeightBold}};

// Owns one reference to the PangoLayout and drops it in the destructor. Copying is deleted because
// two owners would release the same reference twice.
struct Layout {
  PangoLayout* layout;
  explicit Layout(const UILabel& label)
      : layout(createLabelLayout(measureContext(), label, 300.0, 1, UIUserInterfaceStyle::Light)) {}
  ~Layout() { g_object_unref(layout); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  // Each run's face, as fontconfig chose it.
  std::vector<PangoFontDescription*> faces() const {
    std::vector<PangoFontDescription*> result;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      // Pango's iterator also stops at the end of each line, where the run is null, so the check
      // is needed even for one line of text. Each description pushed here is newly allocated, and
      // the caller has to free it.
      if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter))
        result.push_back(pango_font_describe(run->item->analysis.font));
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return result;
  }
  // Adds up the glyphs over all runs, so an emoji sequence that falls apart counts more than one
  // whether its pieces share a face or land in separate runs.
  int glyphs() const {
    int n = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) n += run->glyphs->num_glyphs;
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return n;
  }
};

std::shared_ptr<UILabel> label(const std::string& text, double weight = UIFontWeightRegular,
                               double size = 16) {
  auto l = UILabel::create();
  l->setFont(UIFont::systemFontOfSize(size, weight));
  l->setNumberOfLines(0);
  l->setText(text);
  return l;
}

class FontsTest : public rendertest::RenderFixture {};

TEST_F(FontsTest, EachWeightHasItsOwnFaceInLatinArabicAndChinese) {
  const struct {
    const char* script;
    const char* text;
    bool semibold;  // whether the script's family has a semibold face of its own
  } scripts[] = {
      {"latin", "Submit your answer", true},
      {"arabic", "\u0623\u0631\u0633\u0644 \u0625\u062c\u0627\u0628\u062a\u0643", true},
      // Chinese sans faces come in regular, medium and bold; semibold takes the nearest of them.
      {"chinese", "\u63d0\u4ea4\u60a8\u7684\u7b54\u6848", false},
  };
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.script);
    std::vector<std::string> families;
    for (const auto& w : kWeights) {
      SCOPED_TRACE(w.name);
      Layout layout(*label(s.text, w.weight));
      auto faces = layout.faces();
      // One run means a single face covers the whole string, spaces included. The assertion ends
      // the test otherwise, so faces[0] is read only when it exists.
      ASSERT_EQ(faces.size(), 1u);
      const int expected = UIFont(16, w.weight).cssWeight();
      // Pango's weights use the CSS scale, 400 for normal and 700 for bold, so the two numbers
      // compare directly. Only a script without its own semibold face skips the check, and only at
      // 600.
      if (s.semibold || expected != 600) {
        EXPECT_EQ(pango_font_description_get_weight(faces[0]), expected);
      }
      // The family name belongs to the description, so it is copied into a string before the
      // description is freed.
      families.emplace_back(pango_font_description_get_family(faces[0]));
      pango_font_description_free(faces[0]);
    }
    // One family across the weights, so the weights differ only in weight.
    for (const auto& f : families) EXPECT_EQ(f, families.front());
  }
}

TEST_F(FontsTest, HeavierWeightsDrawMoreInk) {
  // Sums the alpha of the whole surface: 300 by 40 points at scale 2 are 600 by 80 pixels. The
  // window is given no background, as an opaque one would add the same large amount for each
  // weight and hide the differences.
  auto ink = [&](double weight) {
    auto window = UIWindow::create(CGRectMake(0, 0, 300, 40));
    auto l = label("Heavier weights draw more ink", weight, 18);
    l->setFrame(CGRectMake(0, 0, 300, 40));
    window->addSubview(l);
    Renderer renderer(2);
    renderer.render(*window, 0);
    long sum = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 600; ++x) sum += pixelAt(renderer.surface(), x, y).a;
    return sum;
  };
  // Starting from zero, the regular weight only has to draw something. After that each weight
  // needs over 2 % more than the last: after 100000 the next must exceed 102000.
  long previous = 0;
  for (const auto& w : kWeights) {
    SCOPED_TRACE(w.name);
    long drawn = ink(w.weight);
    // A step between neighbouring weights shows, not just rounding noise.
    EXPECT_GT(drawn, previous + previous / 50);
    previous = drawn;
  }
}

TEST_F(FontsTest, EmojiSequencesDrawAsOneColourGlyphEach) {
  const struct {
    const char* what;
    const char* text;
  } sequences[] = {
      {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"},
      {"skin tone", "\U0001F44D\U0001F3FD"},
      {"flag", "\U0001F1E9\U0001F1EA"},
      {"keycap", "1\uFE0F\u20E3"},
      {"profession", "\U0001F469\U0001F3FF\u200D\U0001F52C"},
      {"plain", "\U0001F600"},
  };
  for (const auto& s : sequences) {
    SCOPED_TRACE(s.what);
    auto l = label(s.text, UIFontWeightMedium, 24);
    // Pure red has no green or blue, so a glyph filled with the text colour could not pass the
    // colour count below.
    l->setTextColor(UIColor::colorWithHex(0xFF0000, 1));
    Layout layout(*l);
    EXPECT_EQ(layout.glyphs(), 1);
    // Checked besides the glyph count because a single box for a missing character would also
    // count as one glyph.
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.layout), 0);

    auto window = UIWindow::create(CGRectMake(0, 0, 60, 40));
    l->setFrame(CGRectMake(0, 0, 60, 40));
    window->addSubview(l);
    Renderer renderer(2);
    renderer.render(*window, 0);
    // The glyph's own colours, not the label's pure red.
    int coloured = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) {
        auto p = pixelAt(renderer.surface(), x, y);
        // The alpha limit leaves out faint edge pixels, and green or blue above 100 cannot come
        // from the red text colour.
        if (p.a > 200 && std::max(p.g, p.b) > 100) ++coloured;
      }
    EXPECT_GT(coloured, 50);
  }
}

TEST_F(FontsTest, SpacesNextToEmojiKeepTheTextFace) {
  auto width = [](const std::string& text) { return label(text)->sizeThatFits(std::nullopt).width; };
  // The text face's space is measured as the difference between two strings: if "a a" were 22 wide
  // and "aa" 18, it would be 4. Measuring it alone could run into special treatment of blank text.
  const double flag = width("\U0001F1EF\U0001F1F5"), space = width("a a") - width("aa");
  ASSERT_GT(space, 0);
  // The expected width is the sum of the separately measured parts, with 2 points of slack for
  // rounding. A space taken from the emoji face would bring its own advance into the sum.
  EXPECT_NEAR(width("\U0001F1EF\U0001F1F5 \U0001F1E9\U0001F1EA"), 2 * flag + space, 2);
  EXPECT_NEAR(width("\U0001F41B word"), width("\U0001F41B") + space + width("word"), 2);
}

TEST_F(FontsTest, SampleTextsHaveEveryGlyphAtEveryWeight) {
  for (const char* text : {
           "Was this diagnosis right? \u00dcbertragungsgesetz, caf\u00e9, \u00e6\u00f8\u00e5 \u2014 "
           "\u201cok\u201d \u2026",
           "\u0647\u0644 \u0643\u0627\u0646 \u0647\u0630\u0627 \u0627\u0644\u062a\u0634\u062e\u064a\u0635 "
           "\u0635\u062d\u064a\u062d\u064b\u0627\u061f \u0661\u0662\u0663",
           "\u8fd9\u4e2a\u8bca\u65ad\u6b63\u786e\u5417\uff1f\u8c22\u8c22\u60a8\u7684\u56de\u7b54\u3002",
           "Yes \U0001F44D\U0001F3FD no \U0001F44E family \U0001F468\u200D\U0001F469\u200D\U0001F467 "
           "\U0001F1EF\U0001F1F5 \u2764\uFE0F \U0001F331\U0001F33F",
       }) {
    SCOPED_TRACE(text);
    for (const auto& w : kWeights) {
      SCOPED_TRACE(w.name);
      // The temporary Layout lives until the end of the full expression, so its PangoLayout is
      // still valid while the count is read.
      EXPECT_EQ(pango_layout_get_unknown_glyphs_count(Layout(*label(text, w.weight)).layout), 0);
    }
  }
}

}  // namespace
