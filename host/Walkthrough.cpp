/*
 * Drives the survey from opening to closing with a fixed list of commands and saves a picture of
 * each screen, either once for a walkthrough or for every row of a table of sizes, appearances and
 * texts for a gallery. The texts to tap are read from the survey's own content, turned into steps
 * and run by a script runner on a session. The gallery gathers pictures, events and two pages in a
 * staging folder and moves them to their place at the very end. File names, captions and steps all
 * rest on the same screen table, so they have to change together.
 */
#include "host/Walkthrough.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "host/AccessibilityGallery.h"
#include "host/Html.h"
#include "host/Parameters.h"
#include "host/Parse.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UserSettings.h"

namespace host {

using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

namespace {

// Past the 0.25 s zoom of a new panel, well before the end panel's 2 s timer.
constexpr double kSettle = 0.3;

// Null when the parameters are no dictionary, or have no content that is one. The pointer is
// borrowed, so `parameters` has to stay alive while it is used.
const Dictionary* contentOf(const Value& parameters) {
  const auto dictionary = parameters.dictionary();
  if (!dictionary) return nullptr;
  const auto content = dictionary->find("content");
  return content == dictionary->end() ? nullptr : content->second.dictionary();
}

// A value that is not text counts as missing; an empty text is returned as it is.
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
  // A missing text becomes an empty one, which `runFlow` reports by key instead of tapping. A text
  // that is present but empty ends the same way.
  FlowStep result = step(Command::make(Command::Kind::TapText, text.value_or("")));
  result.key = key;
  return result;
}

FlowStep wait(double seconds) {
  return step(Command::wait(seconds));
}

// Runs the steps, calling `snapshotTaken` with the screen of each snapshot; answers the first error.
std::string runFlow(Session& session, const std::vector<FlowStep>& steps,
                    const std::function<void(std::size_t)>& snapshotTaken = nullptr,
                    std::string outputError = std::string(kStandardOutputError)) {
  // One runner serves the whole flow, because it remembers whether a command is its first and so
  // needs no run-loop turn before it.
  ScriptRunner runner(session, std::move(outputError));
  for (const auto& next : steps) {
    if (next.command.kind == Command::Kind::TapText && next.command.text.empty()) {
      return "the content has no '" + next.key + "' text to tap";
    }
    if (auto error = runner.run(next.command); !error.empty()) return error;
    // Called while the session still stands on the pictured screen, so the callback can examine
    // that screen. The next step runs after it returns.
    if (next.command.kind == Command::Kind::Snapshot && snapshotTaken) snapshotTaken(next.screen);
  }
  return {};
}

bool makeFolder(const std::string& dir, std::ostream& err, std::string_view option) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // An existing folder is no error. The second test catches a path that is held by something other
  // than a folder.
  if (error || !std::filesystem::is_directory(dir)) {
    err << "survey-host: " << option << ": cannot create " << quoteName(dir) << '\n';
    return false;
  }
  return true;
}

// After name and title the values are width, height, dark, tablet, right to left, texts, scrolls,
// text scale, increased contrast, reduced motion, opening picture and focus on each element. They
// are positional, so a row that sets a late one spells out those before it. The name starts the
// run's file names and is the key of its extra pictures, so it has to be unique and fit for a file
// name.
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
    {"text-200-320", "Text at 200 %, 320 points", 320, 568, false, false, false, GalleryRun::Texts::Options,
     false, 2},
    {"text-320-320", "Text at 320 %, 320 points", 320, 568, false, false, false, GalleryRun::Texts::Options,
     false, 3.2},
    {"text-200-tablet", "Text at 200 %, tablet", 768, 1024, false, true, false, GalleryRun::Texts::Options,
     false, 2},
    {"text-320-tablet", "Text at 320 %, tablet", 768, 1024, false, true, false, GalleryRun::Texts::Options,
     false, 3.2},
    {"contrast-light", "Increased contrast, light", 375, 667, false, false, false, GalleryRun::Texts::Options,
     false, 1, true},
    {"contrast-dark", "Increased contrast, dark", 375, 667, true, false, false, GalleryRun::Texts::Options,
     false, 1, true},
    {"reduce-motion", "Reduce motion", 375, 667, false, false, false, GalleryRun::Texts::Options, false, 1,
     false, true, true},
    {"text-135-320", "Text at 135 %, 320 points", 320, 568, false, false, false, GalleryRun::Texts::Options,
     false, 1.35},
    {"text-135-375", "Text at 135 %, 375 points", 375, 667, false, false, false, GalleryRun::Texts::Options,
     false, 1.35},
    {"text-200-375", "Text at 200 %, 375 points", 375, 667, false, false, false, GalleryRun::Texts::Options,
     false, 2},
    {"text-320-375", "Text at 320 %, 375 points", 375, 667, false, false, false, GalleryRun::Texts::Options,
     false, 3.2},
    {"rtl-arabic-200", "Right to left, Arabic, text at 200 %", 375, 667, false, false, true,
     GalleryRun::Texts::Arabic, false, 2},
    {"focus", "Focus on each element", 375, 667, false, false, false, GalleryRun::Texts::Options, false, 1,
     false, false, false, true},
    {"focus-contrast-dark", "Focus on each element, increased contrast, dark", 375, 667, true, false, false,
     GalleryRun::Texts::Options, false, 1, true, false, false, true},
};

// The first text goes into the file name, the second into the caption. The index in this table is
// the screen number the steps carry, and the gallery page shows the pictures in this order, so the
// opening comes last there although it is taken first.
constexpr const char* kScreenTitles[][2] = {{"1-home", "Home"},
                                            {"2-follow-up", "Follow-up"},
                                            {"2-follow-up-scrolled", "Follow-up, scrolled"},
                                            {"3-follow-up-chosen", "Option chosen"},
                                            {"4-end", "End"},
                                            {"0-opening", "0.1 s into the opening"}};

// Positions in `kScreenTitles`. `surveyFlow` also uses 0, 1, 3 and 4 directly, so reordering the
// table means changing both.
constexpr std::size_t kScrolledScreen = 2, kOpeningScreen = 5;

// Finger strokes over the middle of the window, each moving the content 200 points, up or back down.
void addStrokes(std::vector<FlowStep>& steps, DIZivadoVevadiro::platform::CGSize window, bool up) {
  // With y growing downwards, a window of 320 by 568 gives low (160, 384) and high (160, 184).
  // Dragging from low to high moves the content up.
  const DIZivadoVevadiro::platform::CGPoint low{window.width / 2, window.height / 2 + 100},
      high{window.width / 2, window.height / 2 - 100};
  // Two strokes make 400 points in one direction, and the same number the other way undoes them.
  for (int stroke = 0; stroke < 2; ++stroke)
    steps.push_back(step(up ? Command::drag(low, high) : Command::drag(high, low)));
}

constexpr const char* kAccessibilityPage = "accessibility.html";

// Writes into `dir`; errors name the page where it is going to be, `shownDir`.
bool writePage(const std::string& dir, const std::string& shownDir, const char* name, const std::string& text,
               std::ostream& err) {
  std::ofstream page(dir + "/" + name);
  page << text;
  // Closed before the test, since a full disk may show only when the buffered text is written out.
  page.close();
  if (page) return true;
  err << "survey-host: --gallery: cannot write " << quoteName(shownDir + "/" + name) << '\n';
  return false;
}

// A folder beside the gallery's own that the gallery is written into and then moved into place, so a
// gallery that fails half way leaves nothing behind. Removed with everything in it unless kept.
class StagingFolder {
 public:
  // Beside the target, or inside it when that is the only place we may write; empty when neither works.
  static std::string make(const std::filesystem::path& target) {
    std::filesystem::path parent = target.parent_path();
    // A bare name such as "gallery" has no parent path; its staging folder then goes into the
    // current folder.
    if (parent.empty()) parent = ".";
    std::string name = target.filename().string();
    // For the target "gallery" this gives ".gallery.staging-XXXXXX", where mkdtemp replaces the
    // six X in place. The leading dot keeps the folder out of ordinary listings.
    name.insert(0, 1, '.').append(".staging-XXXXXX");
    std::string pattern = (parent / name).string();
    // mkdtemp picks a name nobody holds and makes it ours alone, so no other file can be in the way.
    if (!::mkdtemp(pattern.data())) {
      std::error_code error;
      // The fallback needs a target that already exists; a new one cannot be made where the parent
      // refuses a new folder.
      if (!std::filesystem::is_directory(target, error)) return {};
      pattern = (target / ".staging-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) return {};
    }
    // Readable as a folder made the usual way would be once it is in place.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::error_code ignored;
    // mkdtemp makes the folder with mode 0700. With a umask of 022 this changes it to 0777 & ~022
    // = 0755. The umask can be read only by setting it, hence the pair of calls above. A failure
    // here is ignored, as the gallery can still be written.
    std::filesystem::permissions(pattern, static_cast<std::filesystem::perms>(0777 & ~mask), ignored);
    return pattern;
  }

  explicit StagingFolder(std::string path) : path_(std::move(path)) {}
  ~StagingFolder() {
    std::error_code ignored;
    // The path is empty when no folder could be made or when the whole folder was renamed into
    // place, and then there is nothing to remove.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return path_; }

  // Moves the contents into `target`: the whole folder when there is none yet, otherwise each file,
  // replacing the files of an earlier gallery and keeping any others.
  bool moveInto(const std::filesystem::path& target) {
    std::error_code error;
    if (!std::filesystem::exists(target, error)) {
      // Renaming the whole folder makes the gallery appear in one step. If that fails, the files
      // are moved one by one below.
      std::filesystem::rename(path_, target, error);
      if (!error) {
        // Gives up ownership, so the destructor leaves the moved gallery alone.
        path_.clear();
        return true;
      }
      // `create_directory` answers false without an error when the folder has appeared in the
      // meantime, so only false together with an error is a failure.
      if (!std::filesystem::create_directory(target, error) && error) return false;
    }
    // Listed first: a folder is not read while it changes.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) files.push_back(entry.path());
    if (error) return false;
    for (const auto& file : files) {
      const auto destination = target / file.filename();
      // On the same file system this replaces a file of that name left by an earlier gallery.
      std::filesystem::rename(file, destination, error);
      if (error) {
        // Another file system: copied, then the staging folder goes as usual.
        error.clear();
        std::filesystem::copy_file(file, destination, std::filesystem::copy_options::overwrite_existing,
                                   error);
      }
      // Reached with an error only if the copy failed too, because the error of the rename was
      // cleared before it.
      if (error) return false;
    }
    return true;
  }

 private:
  std::string path_;
};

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
  // Only runs with the ordinary texts get here, as the others bring built-in content that the
  // options do not affect. No content wins over a content file.
  if (options.noContent) return "no content";
  return options.contentFile ? "the content file " + *options.contentFile : "the built-in English example";
}

// One caption line: screen, size, appearance and direction.
std::string caption(const GalleryRun& run, const char* screen) {
  std::ostringstream text;
  text << screen << " · " << run.width << "×" << run.height << (run.tablet ? " tablet" : "") << " · "
       << (run.dark ? "dark" : "light") << " · " << (run.rtl ? "right to left" : "left to right");
  // The stream's default of six significant digits keeps the percentage short: a scale of 1.35
  // shows as 135 and 3.2 as 320.
  if (run.textScale != 1) text << " · text " << run.textScale * 100 << " %";
  if (run.highContrast) text << " · increased contrast";
  if (run.reduceMotion) text << " · reduce motion";
  return text.str();
}

// Pictures a run shows beyond its screens: the file and its caption.
using ExtraShots = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// The screen once with the reader's focus on each element in turn, from the first; each picture is
// `dir`/`run`-`screen`-focus-N.png, recorded in `shots` with its caption.
std::string walkFocus(Session& session, const std::string& dir, const GalleryRun& run, std::size_t screen,
                      const std::string& outputError, ExtraShots& shots) {
  auto& reader = session.screenReader();
  // Bounds the way back to the first element. With 3 elements and no focus, the moves reach the
  // third, second and first, so 3 moves are enough. The loop allows one more and then stops, even
  // if the first element was not reached.
  const std::size_t count = reader.elements().size();
  ScriptRunner runner(session, outputError);
  // These moves go through a runner of their own, apart from the one that runs the flow, so the
  // first of them comes without a run-loop turn before it.
  const auto move = [&](Command::Kind kind) { return runner.run(Command::make(kind)); };
  // Back to the first element (a reader with no focus starts from the last).
  for (std::size_t i = 0; i <= count && reader.focusedIndex() != std::optional<std::size_t>(0); ++i)
    if (auto error = move(Command::Kind::FocusPrevious); !error.empty()) return error;
  for (std::size_t i = 0; i < count; ++i) {
    // The first picture needs no move, since the loop above has brought the focus back to the
    // first element.
    if (i > 0)
      if (auto error = move(Command::Kind::FocusNext); !error.empty()) return error;
    const std::string file =
        std::string(run.name) + "-" + kScreenTitles[screen][0] + "-focus-" + std::to_string(i + 1) + ".png";
    // The picture is written under `dir`, but recorded by its bare name, because the page links to
    // files in its own folder. The first one of the run "focus" on the home screen is
    // "focus-1-home-focus-1.png".
    if (auto error = runner.run(Command::make(Command::Kind::Snapshot, dir + "/" + file)); !error.empty())
      return error;
    shots[run.name].emplace_back(file, caption(run, kScreenTitles[screen][1]) + " · focus on element " +
                                           std::to_string(i + 1) + " of " + std::to_string(count));
  }
  return {};
}

// A grid of thumbnails that wraps to the browser's width; each one links to its full-size picture.
void writeIndex(const Options& options, const ExtraShots& extraShots, std::ostream& index) {
  // The seed shown falls back to 1, the same default that `runGallery` gives its runs. Text from
  // the options, titles and captions is escaped on its way into the page.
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
      // `screen` is a reference into the table, so its address tells which row it is. These two
      // conditions match those under which `surveyFlow` takes the pictures; otherwise the page
      // would link to files that do not exist.
      if (&screen == &kScreenTitles[kScrolledScreen] && !run.scrolls) continue;
      if (&screen == &kScreenTitles[kOpeningScreen] && !run.opening) continue;
      // Has to be the same name that `surveyFlow` builds from the prefix `runGallery` passes, such
      // as "light-320-1-home.png".
      const std::string file = escapeHtml(std::string(run.name) + "-" + screen[0] + ".png");
      const std::string text = escapeHtml(caption(run, screen[1]));
      index << "<figure><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << text
            << "\" loading=\"lazy\"></a><figcaption>" << text << "</figcaption></figure>\n";
    }
    // Runs that do not walk the focus have no entry here and show just their screens.
    if (const auto extra = extraShots.find(run.name); extra != extraShots.end()) {
      for (const auto& [name, title] : extra->second) {
        const std::string file = escapeHtml(name), text = escapeHtml(title);
        index << "<figure><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << text
              << "\" loading=\"lazy\"></a><figcaption>" << text << "</figcaption></figure>\n";
      }
    }
    index << "</div></section>\n";
  }
  index << "</body></html>\n";
}

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep it.
std::span<const GalleryRun> galleryRuns() {
  return kGalleryRuns;
}

FlowTexts flowTexts(const Value& parameters) {
  FlowTexts texts;
  const auto content = contentOf(parameters);
  // Texts that are not found stay absent. That is no error here; it becomes one when a step comes
  // to tap them.
  if (!content) return texts;
  texts.no = textAt(*content, "homeNoOption");
  texts.submit = textAt(*content, "submitText");
  // Only the first option is tapped, so a list that is empty or does not start with a dictionary
  // leaves the text absent.
  if (const auto options = content->find("noPanelOption");
      options != content->end() && options->second.array()) {
    const auto& list = *options->second.array();
    if (!list.empty() && list.front().dictionary())
      texts.option = textAt(*list.front().dictionary(), "value");
  }
  return texts;
}

std::vector<FlowStep> surveyFlow(const FlowTexts& texts, const std::string& pathPrefix,
                                 std::optional<DIZivadoVevadiro::platform::CGSize> scrollIn,
                                 bool openingFrame, double endStays) {
  // The screen number goes along with the command, so the callback of `runFlow` knows which screen
  // was pictured without taking the path apart.
  const auto snapshot = [&](std::size_t screen) {
    FlowStep result =
        step(Command::make(Command::Kind::Snapshot, pathPrefix + kScreenTitles[screen][0] + ".png"));
    result.screen = screen;
    return result;
  };
  std::vector<FlowStep> steps{step(Command::make(Command::Kind::Open))};
  if (openingFrame) {
    constexpr double kIntoOpening = 0.1;
    // The wait is split around the picture: 0.1 s and then 0.3 - 0.1 = 0.2 s, so the home screen
    // is pictured at the same moment with or without the opening frame.
    steps.insert(steps.end(), {wait(kIntoOpening), snapshot(kOpeningScreen), wait(kSettle - kIntoOpening)});
  } else {
    steps.push_back(wait(kSettle));
  }
  // The wait after the tap lets the follow-up panel finish its zoom before it is pictured.
  steps.insert(steps.end(), {snapshot(0), tapText(texts.no, "homeNoOption"), wait(kSettle), snapshot(1)});
  if (scrollIn) {
    addStrokes(steps, *scrollIn, true);
    steps.push_back(snapshot(kScrolledScreen));
    // Back to the first option, which the next step taps.
    addStrokes(steps, *scrollIn, false);
  }
  // No wait stands between choosing the option and its picture; the run-loop turn the runner makes
  // before a later command is all that passes. Submitting brings a new panel, which again gets its
  // settling time.
  steps.insert(steps.end(), {
                                tapText(texts.option, "noPanelOption"),
                                snapshot(3),
                                tapText(texts.submit, "submitText"),
                                wait(kSettle),
                                snapshot(4),
                                // The end panel closes itself, which ends with the host's callback.
                                wait(endStays),
                            });
  return steps;
}

int runWalkthrough(Session& session, const std::string& dir, std::ostream& err) {
  if (!makeFolder(dir, err, "--out")) return 2;
  // How long the end panel stays depends on the user's settings, so the last wait is worked out
  // from this window's settings and not fixed at 2 s.
  const double endStays = DIZivadoVevadiro::platform::messageDuration(2, session.window()->userSettings());
  // A single pass without scrolling or an opening frame, so five pictures are written, from
  // "1-home.png" to "4-end.png", straight into the folder.
  const auto error =
      runFlow(session, surveyFlow(flowTexts(session.parameters()), dir + "/", std::nullopt, false, endStays));
  if (!error.empty()) {
    err << "survey-host: walkthrough: " << error << '\n';
    return 2;
  }
  return 0;
}

int runGallery(const Options& options, std::ostream& err) {
  const std::string& shownDir = options.galleryDir;
  std::filesystem::path target = std::filesystem::path(shownDir).lexically_normal();
  // "out/gallery/" has no file name after its last slash; its parent path is "out/gallery", which
  // does. The staging folder's name is made from that last part.
  if (!target.has_filename()) target = target.parent_path();
  const auto cannotCreate = [&] {
    err << "survey-host: --gallery: cannot create " << quoteName(shownDir) << '\n';
    return 2;
  };
  std::error_code error;
  const auto parent = target.parent_path();
  // A bare name has no parent to create. Folders made here stay even if the gallery fails later.
  if (!parent.empty() && !std::filesystem::is_directory(parent, error)) {
    std::filesystem::create_directories(parent, error);
    if (error || !std::filesystem::is_directory(parent, error)) return cannotCreate();
  }
  // Something other than a folder in the target's place is refused now, before the long work of
  // drawing starts.
  if (std::filesystem::exists(target, error) && !std::filesystem::is_directory(target, error))
    return cannotCreate();
  // Declared before the events stream and thus destroyed after it, so on an early return the file
  // is closed before the folder is removed.
  StagingFolder staging(StagingFolder::make(target));
  if (staging.path().empty()) return cannotCreate();
  // Refers to the path held by `staging`, which a successful `moveInto` can empty, so `dir` is not
  // to be used after the move.
  const std::string& dir = staging.path();
  // Names the place where the file is going to be, since the staging folder is gone by the time
  // anyone reads the message.
  const std::string eventsError = "cannot write " + quoteName(shownDir + "/events.jsonl");
  // Tracking calls and callbacks go beside the pictures, so standard output stays quiet.
  std::ofstream events(dir + "/events.jsonl");
  if (!events) {
    err << "survey-host: --gallery: " << eventsError << '\n';
    return 2;
  }
  const auto built = buildParameters(options, events);
  if (!built.ok()) {
    err << "survey-host: " << built.error << '\n';
    return 2;
  }
  // Reported once here, not again for each run that uses these parameters.
  reportWarnings(built.warnings, err);
  std::vector<std::string> sections;
  ExtraShots extraShots;
  for (const auto& run : kGalleryRuns) {
    // A copy per run, so what one run overrides does not leak into the next. Options not set
    // below, such as the scale, apply to the whole gallery.
    Options variant = options;
    variant.width = run.width;
    variant.height = run.height;
    variant.dark = run.dark;
    variant.tablet = run.tablet;
    variant.rtl = run.rtl;
    // A fixed seed when none is given, so that random choices come out the same from one gallery
    // to the next.
    variant.seed = options.seed.value_or(1);
    variant.textScale = run.textScale;
    variant.highContrast = run.highContrast;
    variant.reduceMotion = run.reduceMotion;
    Value parameters = built.parameters;
    if (run.texts == GalleryRun::Texts::Arabic) {
      // Only the Arabic runs set the languages; the others keep those from the options.
      variant.languages = std::vector<std::string>{"ar-SA", "en-US"};
      parameters = parametersWithContent(variant, arabicContent(), events);
    } else if (run.texts == GalleryRun::Texts::Long) {
      parameters = parametersWithContent(variant, longContent(), events);
    } else if (run.texts == GalleryRun::Texts::ManyOptions) {
      parameters = parametersWithContent(variant, manyOptionsContent(), events);
    } else if (run.texts == GalleryRun::Texts::Emoji) {
      parameters = parametersWithContent(variant, emojiContent(), events);
    }
    // Lives for one turn of the loop, so its destructor has reset the globals before the next run
    // sets them up.
    Session session(variant, parameters, events, Session::Clock::Manual, /*resultScreen=*/true);
    const auto steps = surveyFlow(
        flowTexts(parameters), dir + "/" + run.name + "-",
        run.scrolls ? std::optional(DIZivadoVevadiro::platform::CGSize{run.width, run.height}) : std::nullopt,
        run.opening);
    // The snapshot callback returns nothing, so an error of the focus walk is kept here until the
    // flow has ended.
    std::string focusError;
    const auto describeScreen = [&](std::size_t screen) {
      AccessibilityShot shot;
      shot.image = std::string(run.name) + "-" + kScreenTitles[screen][0] + ".png";
      shot.title = std::string(run.title) + ": " + kScreenTitles[screen][1];
      shot.width = run.width;
      shot.height = run.height;
      shot.rightToLeft = run.rtl;
      // The elements are read while the screen is up and before the walk moves the focus; the flow
      // then goes on to the next screen.
      sections.push_back(accessibilitySection(shot, session.screenReader().elements()));
      // After a first error later screens are not walked, so the first message is the one
      // reported.
      if (run.focusEach && focusError.empty())
        focusError = walkFocus(session, dir, run, screen, eventsError, extraShots);
    };
    auto failure = runFlow(session, steps, describeScreen, eventsError);
    // An error of the flow itself goes before one of the focus walk.
    if (failure.empty()) failure = focusError;
    if (!failure.empty()) {
      err << "survey-host: gallery " << run.name << ": " << failure << '\n';
      return 2;
    }
  }
  // Closed before the move, both to have the file complete and to notice a write that fails only
  // at the end.
  events.close();
  if (!events) {
    err << "survey-host: --gallery: " << eventsError << '\n';
    return 2;
  }
  std::ostringstream index;
  writeIndex(options, extraShots, index);
  // Both pages are written after the runs, as they need the extra pictures and the sections
  // gathered there.
  if (!writePage(dir, shownDir, "index.html", index.str(), err)) return 2;
  if (!writePage(dir, shownDir, kAccessibilityPage, accessibilityPage(sections), err)) return 2;
  if (!staging.moveInto(target)) {
    err << "survey-host: --gallery: cannot move the gallery into " << quoteName(shownDir) << '\n';
    return 2;
  }
  // Goes to `err` although it is good news, because standard output stays quiet for a gallery.
  err << "survey-host: the gallery is in " << quoteName(shownDir + "/index.html") << '\n';
  return 0;
}

}  // namespace host
