#pragma once
// Headless runs through the survey that write PNGs: the walkthrough and the designer's gallery.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/Script.h"
#include "platform/foundation/Value.h"

namespace host {

// What the way through "no, an option, submit" taps, read from the parameters' content.
struct FlowTexts {
  std::optional<std::string> no, option, submit;
};
FlowTexts flowTexts(const DIZivadoVevadiro::platform::Value& parameters);

struct FlowStep {
  Command command;
  std::string key;         // set on tap-text steps: the content key the text comes from
  std::size_t screen = 0;  // set on snapshot steps: which screen it shows
};
// open, a snapshot of each screen once its zoom has finished, then the end panel's timeout. The
// snapshots are `pathPrefix` + "1-home", "2-follow-up", "3-follow-up-chosen" and "4-end" + ".png".
// With `scrollIn` (the window's size), the follow-up's options are also dragged up and shown as
// "2-follow-up-scrolled", then dragged back. With `openingFrame`, the home card is also shown 0.1 s into
// its opening, as "0-opening".
std::vector<FlowStep> surveyFlow(const FlowTexts& texts, const std::string& pathPrefix,
                                 std::optional<DIZivadoVevadiro::platform::CGSize> scrollIn = std::nullopt,
                                 bool openingFrame = false, double endStays = 2);

// The walkthrough: one PNG per screen into `dir`. Answers 0, or 2 with a message on `err`.
int runWalkthrough(Session& session, const std::string& dir, std::ostream& err);

// One configuration of the gallery.
struct GalleryRun {
  const char* name;
  const char* title;
  double width, height;
  bool dark, tablet, rtl;
  enum class Texts { Options, Arabic, Long, ManyOptions, Emoji } texts;
  // Also shows the follow-up question with its options scrolled.
  bool scrolls = false;
  // The user's settings.
  double textScale = 1;
  bool highContrast = false;
  bool reduceMotion = false;
  // Also shows the home card a tenth of a second into its opening.
  bool opening = false;
  // Also shows each screen once with the screen reader's focus (and its ring) on each element.
  bool focusEach = false;
};
// The gallery's configurations, in the order it shows them.
std::span<const GalleryRun> galleryRuns();

// Every screen in light and dark at 320, 375 and 414 points and on a tablet, right to left in Arabic in
// light and dark, with long texts, with twenty long options before and after scrolling, with emoji, and
// with the user's settings (text at 135 %, 200 % and 320 % on 320- and 375-point phones, at 200 % and
// 320 % on a tablet, right to left in Arabic at 200 %, increased contrast in light and dark, and a frame
// 0.1 s into an opening with reduce motion), with the focus on each element of each screen,
// into the --gallery folder with an index.html, and an accessibility.html that shows each screen's
// elements as a screen reader finds them; the tracking lines go to events.jsonl there. Answers 0, or 2
// with a message on `err`.
int runGallery(const Options& options, std::ostream& err);

}  // namespace host
