#pragma once
// The one place that turns a label into a Pango layout, for measuring and for drawing alike.

#include <pango/pango.h>

#include <cstddef>
#include <optional>

#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro::platform {

// A context for measuring in points. Metrics are not hinted, so sizes scale exactly with the drawing
// scale and a measured label draws at the size it was measured.
PangoContext* measureContext();
// Gives a drawing context the same font options as the measuring one.
void configureTextContext(PangoContext* context);

// The most bytes of a label's text that one layout takes; longer text is cut there with an ellipsis,
// so that laying out and drawing cost stays bounded whatever the text's length.
inline constexpr std::size_t kLaidOutTextLimit = 16 * 1024;

// The layout of the label's text with its font (times `fontScale`), colours resolved for `style`,
// alignment, line height and line limit, wrapped at `width` points (absent: no wrapping). Lines break
// between words, and inside a word wider than the line with an inserted hyphen; a one-line label ends at its
// text's first line break; controls draw as nothing; a text too long or too tall to lay out whole is laid out
// as far as it goes and ends in an ellipsis. The caller owns the result (g_object_unref).
PangoLayout* createLabelLayout(PangoContext* context, const UILabel& label, std::optional<double> width,
                               double fontScale, UIUserInterfaceStyle style);

// Whether Pango lays out the first paragraph of `text` right to left in `context`, found from the
// characters alone: no layout is made.
bool startsRightToLeft(PangoContext* context, const char* text);

// Whether a label's layout shows less than its whole text: cut at a limit or ellipsized by Pango.
bool layoutIsCut(PangoLayout* layout);

// Size in points of a layout's logical extents.
CGSize layoutSize(PangoLayout* layout);

}  // namespace DIZivadoVevadiro::platform
