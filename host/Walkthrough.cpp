#include "host/Walkthrough.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/AccessibilityGallery.h"
#include "host/Html.h"
#include "host/Parameters.h"

namespace host {

using platform::Dictionary;
using platform::Value;

namespace {

// Past the 0.25 s zoom of a new panel, well before the end panel's 2 s timer.
constexpr double kSettle = 0.3;

const Dictionary* contentOf(const Value& parameters) {
  const auto dictionary = parameters.dictionary();
  if (!dictionary) return nullptr;
  const auto content = dictionary->find("content");
  return content == dictionary->end() ? nullptr : content->second.dictionary();
}

std::optional<std::string> textAt(const Dictionary& dictionary, std::string_view key) {
  const auto found = dictionary.find(key);
  if (found == dictionary.end() || !found->second.text()) return std::nullopt;
  return *found->second.text();
}

FlowStep step(Command command) {
  FlowStep result;
  result.command = std::move(command);
  return result;
}

// A tap on a text of the content; without that text the step names the key it needs.
FlowStep tapText(const std::optional<std::string>& text, const char* key) {
  FlowStep result = step(Command::make(Command::Kind::TapText, text.value_or("")));
  result.key = key;
  return result;
}

FlowStep wait(double seconds) {
  return step(Command::wait(seconds));
}

// Runs the steps, calling `snapshotTaken` with the screen of each snapshot; answers the first error.
std::string runFlow(Session& session, const std::vector<FlowStep>& steps,
                    const std::function<void(std::size_t)>& snapshotTaken = nullptr) {
  ScriptRunner runner(session);
  for (const auto& next : steps) {
    if (next.command.kind == Command::Kind::TapText && next.command.text.empty()) {
      return "the content has no '" + next.key + "' text to tap";
    }
    if (auto error = runner.run(next.command); !error.empty()) return error;
    if (next.command.kind == Command::Kind::Snapshot && snapshotTaken) snapshotTaken(next.screen);
  }
  return {};
}

bool makeFolder(const std::string& dir, std::ostream& err, std::string_view option) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir)) {
    err << "survey-host: " << option << ": cannot create '" << dir << "'\n";
    return false;
  }
  return true;
}

struct GalleryRun {
  const char* name;
  const char* title;
  double width, height;
  bool dark, tablet, rtl;
  enum class Texts { Options, Arabic, Long, ManyOptions, Emoji } texts;
  // Also shows the follow-up question with its options scrolled.
  bool scrolls = false;
};

constexpr GalleryRun kGalleryRuns[] = {
    {"light-320", "Light, 320 points", 320, 568, false, false, false, GalleryRun::Texts::Options},
    {"dark-320", "Dark, 320 points", 320, 568, true, false, false, GalleryRun::Texts::Options},
    {"light-375", "Light, 375 points", 375, 667, false, false, false, GalleryRun::Texts::Options},
    {"dark-375", "Dark, 375 points", 375, 667, true, false, false, GalleryRun::Texts::Options},
    {"light-414", "Light, 414 points", 414, 896, false, false, false, GalleryRun::Texts::Options},
    {"dark-414", "Dark, 414 points", 414, 896, true, false, false, GalleryRun::Texts::Options},
    {"tablet-light", "Tablet, light", 768, 1024, false, true, false, GalleryRun::Texts::Options},
    {"tablet-dark", "Tablet, dark", 768, 1024, true, true, false, GalleryRun::Texts::Options},
    {"rtl-arabic", "Right to left, Arabic", 375, 667, false, false, true, GalleryRun::Texts::Arabic},
    {"rtl-arabic-dark", "Right to left, Arabic, dark", 375, 667, true, false, true,
     GalleryRun::Texts::Arabic},
    {"long-texts", "Very long texts", 375, 667, false, false, false, GalleryRun::Texts::Long},
    {"many-options", "Twenty long options, 320 points", 320, 568, false, false, false,
     GalleryRun::Texts::ManyOptions, true},
    {"emoji", "Emoji in the texts", 375, 667, false, false, false, GalleryRun::Texts::Emoji},
};

constexpr const char* kScreenTitles[][2] = {{"1-home", "Home"},
                                            {"2-follow-up", "Follow-up"},
                                            {"2-follow-up-scrolled", "Follow-up, scrolled"},
                                            {"3-follow-up-chosen", "Option chosen"},
                                            {"4-end", "End"}};

constexpr std::size_t kScrolledScreen = 2;

// Finger strokes over the middle of the window, each moving the content 200 points, up or back down.
void addStrokes(std::vector<FlowStep>& steps, platform::CGSize window, bool up) {
  const platform::CGPoint low{window.width / 2, window.height / 2 + 100},
      high{window.width / 2, window.height / 2 - 100};
  for (int stroke = 0; stroke < 2; ++stroke)
    steps.push_back(step(up ? Command::drag(low, high) : Command::drag(high, low)));
}

constexpr const char* kAccessibilityPage = "accessibility.html";

bool writePage(const std::string& dir, const char* name, const std::string& text, std::ostream& err) {
  std::ofstream page(dir + "/" + name);
  page << text;
  page.close();
  if (page) return true;
  err << "survey-host: --gallery: cannot write '" << dir << "/" << name << "'\n";
  return false;
}

std::string contentName(const GalleryRun& run, const Options& options) {
  switch (run.texts) {
    case GalleryRun::Texts::Arabic:
      return "the built-in Arabic texts";
    case GalleryRun::Texts::Long:
      return "the built-in very long texts";
    case GalleryRun::Texts::ManyOptions:
      return "the built-in twenty long options";
    case GalleryRun::Texts::Emoji:
      return "the built-in texts with emoji";
    case GalleryRun::Texts::Options:
      break;
  }
  if (options.noContent) return "no content";
  return options.contentFile ? "the content file " + *options.contentFile : "the built-in English example";
}

// One caption line: screen, size, appearance and direction.
std::string caption(const GalleryRun& run, const char* screen) {
  std::ostringstream text;
  text << screen << " · " << run.width << "×" << run.height << (run.tablet ? " tablet" : "") << " · "
       << (run.dark ? "dark" : "light") << " · " << (run.rtl ? "right to left" : "left to right");
  return text.str();
}

// A grid of thumbnails that wraps to the browser's width; each one links to its full-size picture.
void writeIndex(const Options& options, std::ostream& index) {
  index << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Survey gallery</title>\n"
           "<style>body{font:14px sans-serif;margin:24px;background:#eee;max-width:1600px}"
           ".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(200px,1fr));gap:16px}"
           "figure{margin:0}img{width:100%;height:auto;display:block;box-shadow:0 1px 4px #0004}"
           "figcaption{margin-top:4px;font-size:12px}h2{font-size:16px;margin:24px 0 8px}</style>"
           "</head><body>\n<h1>Survey gallery</h1>\n<p>Seed "
        << options.seed.value_or(1) << "; " << options.scale
        << " pixels per point; click a picture for its full size. Tracking calls and callbacks are in "
           "<a href=\"events.jsonl\">events.jsonl</a>; the <a href=\""
        << kAccessibilityPage << "\">accessibility view</a> shows every screen as a screen reader finds it. "
        << "Folder: " << escapeHtml(options.galleryDir) << "</p>\n";
  for (const auto& run : kGalleryRuns) {
    index << "<section><h2>" << escapeHtml(run.title)
          << "</h2><p>Content: " << escapeHtml(contentName(run, options)) << "</p><div class=\"grid\">\n";
    for (const auto& screen : kScreenTitles) {
      if (&screen == &kScreenTitles[kScrolledScreen] && !run.scrolls) continue;
      const std::string file = escapeHtml(std::string(run.name) + "-" + screen[0] + ".png");
      const std::string text = escapeHtml(caption(run, screen[1]));
      index << "<figure><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << text
            << "\" loading=\"lazy\"></a><figcaption>" << text << "</figcaption></figure>\n";
    }
    index << "</div></section>\n";
  }
  index << "</body></html>\n";
}

}  // namespace

FlowTexts flowTexts(const Value& parameters) {
  FlowTexts texts;
  const auto content = contentOf(parameters);
  if (!content) return texts;
  texts.no = textAt(*content, "homeNoOption");
  texts.submit = textAt(*content, "submitText");
  if (const auto options = content->find("noPanelOption");
      options != content->end() && options->second.array()) {
    const auto& list = *options->second.array();
    if (!list.empty() && list.front().dictionary())
      texts.option = textAt(*list.front().dictionary(), "value");
  }
  return texts;
}

std::vector<FlowStep> surveyFlow(const FlowTexts& texts, const std::string& pathPrefix,
                                 std::optional<platform::CGSize> scrollIn) {
  const auto snapshot = [&](std::size_t screen) {
    FlowStep result =
        step(Command::make(Command::Kind::Snapshot, pathPrefix + kScreenTitles[screen][0] + ".png"));
    result.screen = screen;
    return result;
  };
  std::vector<FlowStep> steps{
      step(Command::make(Command::Kind::Open)), wait(kSettle), snapshot(0),
      tapText(texts.no, "homeNoOption"),        wait(kSettle), snapshot(1),
  };
  if (scrollIn) {
    addStrokes(steps, *scrollIn, true);
    steps.push_back(snapshot(kScrolledScreen));
    // Back to the first option, which the next step taps.
    addStrokes(steps, *scrollIn, false);
  }
  steps.insert(steps.end(), {
                                tapText(texts.option, "noPanelOption"),
                                snapshot(3),
                                tapText(texts.submit, "submitText"),
                                wait(kSettle),
                                snapshot(4),
                                // The end panel closes itself, which ends with the host's callback.
                                wait(2),
                            });
  return steps;
}

int runWalkthrough(Session& session, const std::string& dir, std::ostream& err) {
  if (!makeFolder(dir, err, "--out")) return 2;
  const auto error = runFlow(session, surveyFlow(flowTexts(session.parameters()), dir + "/"));
  if (!error.empty()) {
    err << "survey-host: walkthrough: " << error << '\n';
    return 2;
  }
  return 0;
}

int runGallery(const Options& options, std::ostream& err) {
  const std::string& dir = options.galleryDir;
  if (!makeFolder(dir, err, "--gallery")) return 2;
  // Tracking calls and callbacks go beside the pictures, so standard output stays quiet.
  std::ofstream events(dir + "/events.jsonl");
  if (!events) {
    err << "survey-host: --gallery: cannot write '" << dir << "/events.jsonl'\n";
    return 2;
  }
  const auto built = buildParameters(options, events);
  if (!built.ok()) {
    err << "survey-host: " << built.error << '\n';
    return 2;
  }
  reportWarnings(built.warnings, err);
  std::vector<std::string> sections;
  for (const auto& run : kGalleryRuns) {
    Options variant = options;
    variant.width = run.width;
    variant.height = run.height;
    variant.dark = run.dark;
    variant.tablet = run.tablet;
    variant.rtl = run.rtl;
    variant.seed = options.seed.value_or(1);
    Value parameters = built.parameters;
    if (run.texts == GalleryRun::Texts::Arabic) {
      variant.languages = std::vector<std::string>{"ar-SA", "en-US"};
      parameters = parametersWithContent(variant, arabicContent(), events);
    } else if (run.texts == GalleryRun::Texts::Long) {
      parameters = parametersWithContent(variant, longContent(), events);
    } else if (run.texts == GalleryRun::Texts::ManyOptions) {
      parameters = parametersWithContent(variant, manyOptionsContent(), events);
    } else if (run.texts == GalleryRun::Texts::Emoji) {
      parameters = parametersWithContent(variant, emojiContent(), events);
    }
    Session session(variant, parameters, events, Session::Clock::Manual, /*resultScreen=*/true);
    const auto steps =
        surveyFlow(flowTexts(parameters), dir + "/" + run.name + "-",
                   run.scrolls ? std::optional(platform::CGSize{run.width, run.height}) : std::nullopt);
    const auto describeScreen = [&](std::size_t screen) {
      AccessibilityShot shot;
      shot.image = std::string(run.name) + "-" + kScreenTitles[screen][0] + ".png";
      shot.title = std::string(run.title) + ": " + kScreenTitles[screen][1];
      shot.width = run.width;
      shot.height = run.height;
      shot.rightToLeft = run.rtl;
      sections.push_back(accessibilitySection(shot, session.screenReader().elements()));
    };
    if (const auto error = runFlow(session, steps, describeScreen); !error.empty()) {
      err << "survey-host: gallery " << run.name << ": " << error << '\n';
      return 2;
    }
  }
  std::ostringstream index;
  writeIndex(options, index);
  if (!writePage(dir, "index.html", index.str(), err)) return 2;
  if (!writePage(dir, kAccessibilityPage, accessibilityPage(sections), err)) return 2;
  err << "survey-host: the gallery is in '" << dir << "/index.html'\n";
  return 0;
}

}  // namespace host
