/*
 * Adds a rectangle, rounded when the limited radius is positive, to the context's path; painting
 * is left to the caller.
 */
#include "platform/ui/CairoDrawing.h"

#include <algorithm>
#include <cmath>

namespace DIZivadoVevadiro::platform {

void addRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Keeps cairo from joining an existing current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace DIZivadoVevadiro::platform
