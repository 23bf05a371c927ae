#pragma once
// Path helpers shared by the drawing code.

#include <cairo.h>

namespace platform::render {

// A rectangle with circular corners; the radius is limited to half the shorter side.
void addRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

}  // namespace platform::render
