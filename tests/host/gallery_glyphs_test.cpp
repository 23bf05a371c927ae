// Every text of the host program's example contents has a glyph for each character, at every weight
// the survey draws text in.

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "host/Parameters.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UILabel.h"

namespace {

using DIZivadoVevadiro::platform::Value;

// Walks the value depth first. Each accessor gives a null pointer when the value is of another
// kind, so numbers and the like add nothing. Dictionary keys are left out, since only the values
// are collected.
void collectTexts(const Value& value, std::vector<std::string>& texts) {
  if (const auto* text = value.text()) texts.push_back(*text);
  if (const auto* array = value.array())
    for (const auto& element : *array) collectTexts(element, texts);
  if (const auto* dictionary = value.dictionary())
    for (const auto& [key, element] : *dictionary) collectTexts(element, texts);
}

TEST(GalleryGlyphs, EveryContentTextHasEveryGlyph) {
  const struct {
    const char* name;
    Value content;
  } contents[] = {
      {"example", host::exampleContent()}, {"arabic", host::arabicContent()},
      {"long", host::longContent()},       {"many options", host::manyOptionsContent()},
      {"emoji", host::emojiContent()},
  };
  for (const auto& c : contents) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts;
    collectTexts(c.content, texts);
    // Without this check a content that yielded no texts would pass, as the loop below would have
    // nothing to test.
    ASSERT_FALSE(texts.empty());
    for (const auto& text : texts) {
      SCOPED_TRACE(text);
      // The font chosen for a character can differ by weight, so a glyph found in regular does not
      // prove one in bold.
      for (double weight :
           {DIZivadoVevadiro::platform::UIFontWeightRegular, DIZivadoVevadiro::platform::UIFontWeightMedium,
            DIZivadoVevadiro::platform::UIFontWeightSemibold, DIZivadoVevadiro::platform::UIFontWeightBold}) {
        auto label = DIZivadoVevadiro::platform::UILabel::create();
        label->setFont(DIZivadoVevadiro::platform::UIFont::systemFontOfSize(16, weight));
        label->setNumberOfLines(0);
        label->setText(text);
        PangoLayout* layout = DIZivadoVevadiro::platform::createLabelLayout(
            DIZivadoVevadiro::platform::measureContext(), *label, 300.0, 1,
            DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light);
        // Pango counts the characters it found no glyph for, which it would draw as boxes.
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << "weight " << weight;
        // The layout is a GObject owned by this loop, released once per text and weight.
        g_object_unref(layout);
      }
    }
  }
}

}  // namespace
