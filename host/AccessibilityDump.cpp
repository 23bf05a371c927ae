/*
 * Turns accessibility elements and announcements into one-line JSON text. Both line builders write
 * their own opening by hand and pass their lists to appendArray, which places the commas.
 * appendElement serves as the callback for each element, so a single element and a listed one
 * share one format. The lines carry no newline, so the caller has to end them.
 */
#include "host/AccessibilityDump.h"

#include "host/DumpJson.h"
#include "platform/foundation/Json.h"

namespace host {

using namespace DIZivadoVevadiro::platform;

namespace {

// An absent text becomes null while a present but empty one becomes "", so the two stay
// distinguishable in the output.
void appendText(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    appendJsonString(out, *text);
  } else {
    out += "null";
  }
}

void appendTexts(std::string& out, const std::vector<std::string>& texts) {
  appendArray(out, texts, [](std::string& o, const std::string& text) { appendJsonString(o, text); });
}

}  // namespace

void appendElement(std::string& out, const AccessibilityElement& element) {
  out += "{\"label\":";
  appendText(out, element.label);
  out += ",\"value\":";
  appendText(out, element.value);
  out += ",\"hint\":";
  appendText(out, element.hint);
  out += ",\"traits\":";
  appendTexts(out, accessibilityTraitNames(element.traits));
  out += ",\"frame\":";
  appendFrame(out, element.frame);
  out += '}';
}

std::string a11yJsonLine(const std::vector<AccessibilityElement>& elements,
                         std::optional<std::size_t> focus) {
  std::string line = "{\"call\":\"host.a11y\",\"focus\":";
  if (focus) {
    line += std::to_string(*focus);
  } else {
    line += "null";
  }
  line += ",\"elements\":";
  appendArray(line, elements, appendElement);
  line += '}';
  return line;
}

std::string announcementsJsonLine(const std::vector<std::string>& texts) {
  std::string line = "{\"call\":\"host.announcements\",\"texts\":";
  appendTexts(line, texts);
  line += '}';
  return line;
}

}  // namespace host
