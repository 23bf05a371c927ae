/*
 * Builds a static HTML page that draws numbered outlines over screen images and lists the matching
 * elements beside them. accessibilitySection makes one screen's block, and accessibilityPage joins
 * finished blocks under a shared stylesheet. The outline and the list entry of an element are tied
 * together only by its index, which gives both the colour and the number.
 */
#include "host/AccessibilityGallery.h"

#include <cmath>
#include <sstream>

#include "host/Html.h"

namespace host {

using namespace DIZivadoVevadiro::platform;

namespace {

// Neighbours in reading order get hues far apart.
std::string colour(std::size_t index) {
  // Indexes 0, 1, 2 and 3 give hues 0, 137, 274 and 51. As 137 and 360 share no factor, a hue
  // first repeats at index 360.
  return "hsl(" + std::to_string(index * 137 % 360) + ",85%,45%)";
}

std::string points(double value) {
  std::ostringstream out;
  // 33.3333 prints as 33.33 and 375.0 as 375. The stream's default of six significant digits
  // applies too, so 12345.67 prints as 12345.7.
  out << std::round(value * 100) / 100;
  return out.str();
}

std::string traitList(UIAccessibilityTraits traits) {
  std::string list;
  for (const auto& name : accessibilityTraitNames(traits)) list += (list.empty() ? "" : ", ") + name;
  return list.empty() ? "no traits" : list;
}

void appendOutline(std::ostringstream& html, std::size_t index, const CGRect& frame) {
  // Points are written as CSS pixels, which fits because the image is shown at its size in points.
  // The number is index + 1 to agree with the ordered list, which counts from 1.
  html << "<div class=\"outline\" style=\"left:" << points(frame.minX()) << "px;top:" << points(frame.minY())
       << "px;width:" << points(frame.width()) << "px;height:" << points(frame.height())
       << "px;border-color:" << colour(index) << "\"><span style=\"background:" << colour(index) << "\">"
       << index + 1 << "</span></div>";
}

void appendEntry(std::ostringstream& html, std::size_t index, const AccessibilityElement& element) {
  // The fallback for a missing label is markup, so it must stay outside escapeHtml. dir="auto"
  // lets the browser pick the direction from each text, so Arabic and English entries can share a
  // list.
  html << "<li><span class=\"swatch\" style=\"background:" << colour(index) << "\"></span><b dir=\"auto\">"
       << (element.label ? escapeHtml(*element.label) : "<i>no label</i>") << "</b> <small>"
       << traitList(element.traits);
  if (element.value) html << "; value: <span dir=\"auto\">" << escapeHtml(*element.value) << "</span>";
  if (element.hint) html << "; hint: <span dir=\"auto\">" << escapeHtml(*element.hint) << "</span>";
  html << "</small></li>";
}

}  // namespace

std::string accessibilitySection(const AccessibilityShot& shot,
                                 const std::vector<AccessibilityElement>& elements) {
  std::ostringstream html;
  html << "<section><h3>" << escapeHtml(shot.title) << (shot.rightToLeft ? " (read right to left)" : "")
       << "</h3><div class=\"screen\" style=\"width:" << points(shot.width)
       << "px;height:" << points(shot.height) << "px\"><img src=\"" << escapeHtml(shot.image) << "\" width=\""
       << points(shot.width) << "\" alt=\"" << escapeHtml(shot.image) << "\">";
  // The outlines must go in before the screen's div closes, because their absolute positions count
  // from that div.
  for (std::size_t i = 0; i < elements.size(); ++i) appendOutline(html, i, elements[i].frame);
  html << "</div><ol>";
  for (std::size_t i = 0; i < elements.size(); ++i) appendEntry(html, i, elements[i]);
  html << "</ol></section>\n";
  return html.str();
}

std::string accessibilityPage(const std::vector<std::string>& sections) {
  std::string page =
      "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Survey gallery: accessibility</title>\n"
      "<style>body{font:14px sans-serif;margin:24px;background:#eee}"
      "section{display:flex;gap:16px;align-items:flex-start;margin-bottom:24px;flex-wrap:wrap}"
      "h3{width:100%;margin:0}.screen{position:relative;flex:none;box-shadow:0 1px 4px #0004}"
      ".screen img{display:block}.outline{position:absolute;box-sizing:border-box;border:2px solid}"
      ".outline span{position:absolute;left:-2px;top:-16px;color:#fff;font-size:11px;padding:0 3px}"
      "ol{max-width:28em}li{margin-bottom:6px}"
      ".swatch{display:inline-block;width:10px;height:10px;margin-right:6px}</style></head><body>\n"
      "<h1>Survey gallery: accessibility</h1>\n"
      "<p>Each screen as a screen reader finds it: every element outlined, numbered in reading order, "
      "with its label and traits.</p>\n";
  // Sections go in unescaped, so they must already be HTML, as accessibilitySection returns it.
  for (const auto& section : sections) page += section;
  page += "</body></html>\n";
  return page;
}

}  // namespace host
