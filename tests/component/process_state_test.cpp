// A process that ran surveys and was reset must look like one that never ran anything: every
// process-wide setting reads the same, nothing of the earlier surveys is still held, and the same survey
// run afterwards reports, reads, measures and draws the same. The fresh process is this test program
// started again, running only the test that writes down what it sees.

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "diagnose/ProcessState.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/Target_Survey.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Random.h"
#include "platform/render/Renderer.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/ui/TextMeasureCache.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "popup/VIRodideView.h"
#include "support/TestFolder.h"

// POSIX provides this variable but leaves its declaration to the program.
extern char** environ;

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Names the environment variable that carries the output path. Its presence also tells the child
// test that it is in the fresh process.
constexpr const char* kFreshStateFile = "DZ_FRESH_PROCESS_STATE_FILE";
// Must match the suite and test name below exactly. Otherwise the filter picks no test, the file
// stays unwritten and the comparison stops with an empty result.
constexpr const char* kFreshTest = "ProcessStateChildProcess.FreshProcessWritesWhatItSees";

// Constraints left out that reached a hook installed before the reset.
int earlierHookCalls = 0;

// The quotes keep an empty string apart from a missing one: "" against absent.
std::string text(const std::optional<std::string>& value) {
  return value ? "\"" + *value + "\"" : "absent";
}

void describeContext(std::ostream& out) {
  const auto& data = SurveyDiagnoseData::shared();
  out << "context:";
  // Pointers avoid copying the optional strings. The order is fixed, so a field left over from an
  // earlier survey shows at the same place in both texts.
  for (const auto* field : {&data.diseaseId(), &data.from(), &data.submitText(), &data.endTitle(),
                            &data.endDesc(), &data.homeTitle(), &data.homeYesOption(), &data.homeNoOption(),
                            &data.homeNotsureOption(), &data.noPanelDesc(), &data.notsurePanelDesc()})
    out << ' ' << text(*field);
  out << " items " << (data.itemIds() ? std::to_string(data.itemIds()->size()) : "absent");
  out << " no-options " << (data.noPanelOption() ? std::to_string(data.noPanelOption()->size()) : "absent");
  out << " notsure-options "
      << (data.notsurePanelOption() ? std::to_string(data.notsurePanelOption()->size()) : "absent");
  out << " passive " << (data.passiveDiagnose() ? "set" : "absent") << " content " << data.contentText()
      << '\n';
}

// A constraint that cannot be met, laid out in a window of its own: heard only by a hook still installed.
void probeLayoutHook(std::ostream& out) {
  // The counter keeps its total from before the reset, so the difference is what counts. With no
  // hook installed it is 0.
  const int before = earlierHookCalls;
  auto window = UIWindow::create(CGRectMake(0, 0, 100, 100));
  auto view = UIView::create();
  window->addSubview(view);
  activate({view->left() == window->left(), view->top() == window->top(), view->width() == 10,
            view->height() == 10});
  // The view is already bound to a width of 10, and both widths are required, so layout has to
  // leave one out and tell the hook, if there is one.
  activate({view->width() == 20});
  window->layoutIfNeeded();
  out << "constraints heard by an earlier hook: " << earlierHookCalls - before << '\n';
}

// Every process-wide setting, read through what a host or a test can ask.
std::string describeSettings() {
  std::ostringstream out;
  out << "key window: " << (UIApplication::sharedApplication().keyWindow() ? "set" : "none") << '\n';
  const auto screen = UIScreen::mainScreen().bounds();
  out << "screen: " << screen.origin.x << ' ' << screen.origin.y << ' ' << screen.size.width << 'x'
      << screen.size.height << " @" << UIScreen::mainScreen().scale() << '\n';
  out << "idiom: " << static_cast<int>(UIDevice::currentDevice().userInterfaceIdiom()) << '\n';
  out << "style: " << static_cast<int>(UITraitCollection::currentStyle()) << '\n';
  // The whole dictionary is written, so a leftover key that nobody asked about shows up too.
  out << "defaults: " << toJson(Value(NSUserDefaults::standardUserDefaults().dictionaryRepresentation()))
      << '\n';
  auto& loop = RunLoop::main();
  out << "run loop: " << (loop.manualClock() ? "manual" : "real") << " clock, "
      << (loop.idle() ? "idle" : "busy") << ", next timer " << loop.timeToNextTimer() << '\n';
  out << "tracking sink: " << (SurveyTracking::sink() ? "set" : "none") << '\n';
  out << "random: " << (Random::usesSystem() ? "system" : "replaced") << '\n';
  out << "screen reader: " << (UIAccessibilityIsVoiceOverRunning() ? "running" : "none") << '\n';
  // Read before any survey has run, so texts measured earlier and not forgotten make this differ
  // from a fresh process.
  out << "measured texts: " << TextMeasureCache::shared().misses() << '\n';
  describeContext(out);
  // Comes last because it builds and lays out a window, which could otherwise affect the settings
  // read above.
  probeLayoutHook(out);
  return out.str();
}

std::uint64_t pixelHash(const Renderer& renderer) {
  cairo_surface_t* surface = renderer.surface();
  // Without a surface there are no pixels to read, and the hash is 0.
  if (!surface) return 0;
  // Cairo asks for a flush before its pixel memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is the full length of a row in memory, including any padding at its end. Both
  // factors are widened first so that the product is not computed in int.
  const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(surface));
  std::uint64_t hash = 1469598103934665603ull;
  // Each byte is mixed in before the multiplication, so the position of a pixel matters as well as
  // its value. Unsigned overflow wraps around, which is defined and intended here.
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

Array options() {
  Array list;
  // The bold part is the first four characters, "Coug" for "Cough at night", so each option is
  // drawn in two styles.
  for (const char* value : {"Cough at night", "Fever after meals", "Rash on the arms"})
    list.push_back(Dictionary{{"value", value}, {"bold", std::string(value).substr(0, 4)}});
  return list;
}

// Both the complete and the half-way survey use this. The texts that are tapped later must match
// it word for word.
Dictionary content() {
  return {{"diseaseId", "D-1"},
          {"itemIds", Array{"I-1", "I-2"}},
          {"from", "result_page"},
          {"submitText", "Submit"},
          {"endTitle", "Thank you"},
          {"endDesc", "Your answer helps us improve."},
          {"homeTitle", "Was the result right?"},
          {"homeYesOption", "Yes, exactly what I had"},
          {"homeNoOption", "No, it was something else entirely"},
          {"noPanelDesc", "What was wrong?"},
          {"noPanelOption", options()}};
}

// One survey from opening to the end panel closing itself, written down as a host would see it.
std::string runSurvey() {
  std::ostringstream out;
  // The clock and the seed are fixed before anything else, or times and random values would differ
  // between the two processes without any state being left over.
  RunLoop::main().useManualClock(0);
  Random::useSeed(11);
  auto tracking = std::make_shared<RecordingTrackingSink>();
  // Must be in place before the survey opens, or the open event would be missing from the record.
  SurveyTracking::setSink(tracking);
  KeyWindowOptions screen;
  screen.languages = {"en-US"};
  auto window = makeKeyWindow(screen);
  ScreenReader reader(window);
  int closed = 0;
  // A text still cached from an earlier survey would be a hit and lower the number of misses
  // reported at the end.
  const std::size_t measuredBefore = TextMeasureCache::shared().misses();
  Router::shared().perform(
      Target_Survey::kRouterName, Target_Survey::kShowAction,
      Dictionary{{"content", content()},
                 {"callback", HostCallback([&](const std::optional<Dictionary>&) { ++closed; })}});
  // Long enough for the opening zoom to finish, so the frame shows the panel at full size.
  RunLoop::main().advance(1);
  Renderer renderer(2);
  // Writes a hash of the drawn pixels and then the accessible elements. The hash shows that two
  // frames differ, and the list often shows where.
  const auto frame = [&] {
    renderer.render(*window, RunLoop::main().now());
    out << "frame " << pixelHash(renderer) << '\n';
    for (const auto& element : reader.elements())
      out << "  " << text(element.label) << ' ' << element.traits << ' ' << element.frame.origin.x << ' '
          << element.frame.origin.y << ' ' << element.frame.size.width << ' ' << element.frame.size.height
          << '\n';
  };
  frame();
  // Writes 1 when the text was found and 0 when it was not, so a missed tap appears as a
  // difference in the output.
  out << "tapped No, it was something else entirely: "
      << (test::tapText(*window, "No, it was something else entirely") != nullptr) << '\n';
  RunLoop::main().advance(1);
  frame();
  out << "tapped Fever after meals: " << (test::tapText(*window, "Fever after meals") != nullptr) << '\n';
  out << "tapped Submit: " << (test::tapText(*window, "Submit") != nullptr) << '\n';
  RunLoop::main().advance(1);
  frame();
  // Gives the end panel time to close itself, so the last frame shows the window afterwards and
  // the callback has been counted.
  RunLoop::main().advance(3);
  frame();
  out << "texts measured: " << TextMeasureCache::shared().misses() - measuredBefore << '\n';
  out << "closed: " << closed << '\n';
  for (const auto& line : reader.takeAnnouncements()) out << "announced " << line << '\n';
  for (const auto& call : tracking->calls) out << toJsonLine(call) << '\n';
  return out.str();
}

std::string whatAProcessSees() {
  std::string seen = describeSettings();  // before the survey changes them
  // The settings are stored first because the operands of + may be evaluated in either order, and
  // a survey run first would change them.
  return seen + "--\n" + runSurvey();
}

// This test program again, running only the fresh test, which writes to `file`.
std::string freshProcessSees(const std::string& file) {
  // On Linux this path leads to the running program itself, so the child is the same build
  // wherever it lies.
  std::vector<std::string> arguments{"/proc/self/exe", std::string("--gtest_filter=") + kFreshTest};
  std::vector<std::string> variables{std::string(kFreshStateFile) + "=" + file};
  // Passes on the rest of the environment but skips an inherited value of the variable, so the
  // child sees just the one added above. A result of 0 from rfind means that the entry starts with
  // that name.
  for (char** at = environ; *at; ++at)
    if (std::string_view(*at).rfind(kFreshStateFile, 0) != 0) variables.emplace_back(*at);
  // These point into the strings above, which must stay alive and unchanged until the spawn. Both
  // lists end with a null pointer, as posix_spawn expects.
  std::vector<char*> argv, envp;
  for (auto& a : arguments) argv.push_back(a.data());
  for (auto& v : variables) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Silences the child's test report, which would otherwise mix with this one. Its error output
  // still comes through.
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &quiet, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  // posix_spawn returns an error number and not -1. Every failure in this function ends in an
  // empty string, which the caller checks.
  if (spawned != 0) return {};
  int status = 0;
  // A crash or a failed test in the child also counts as no result, even if part of the file was
  // written.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::ifstream in(file);
  std::stringstream seen;
  seen << in.rdbuf();
  return seen.str();
}

// Not a test of its own: ctest leaves out every *ChildProcess suite (tests/CMakeLists.txt).
TEST(ProcessStateChildProcess, FreshProcessWritesWhatItSees) {
  const char* file = std::getenv(kFreshStateFile);
  if (!file) GTEST_SKIP() << "runs in the fresh process that ResetProcessLooksFresh starts";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // process exits and the parent reads it.
  std::ofstream(file) << whatAProcessSees();
}

TEST(ProcessStateTest, ResetProcessLooksFresh) {
  const std::string file = (testsupport::testFolder() / "fresh_process_state.txt").string();
  const std::string fresh = freshProcessSees(file);
  // Removing a file that was never written just returns false, so a failed child still reaches the
  // message below.
  std::filesystem::remove(file);
  ASSERT_FALSE(fresh.empty()) << "the fresh process wrote nothing";

  // A survey run to the end, then every setting changed and a second survey left open half-way, with
  // its timers waiting, a hook installed and the caches full.
  runSurvey();
  // Weak pointers, so that the test itself keeps nothing alive and each one expires when its last
  // owner lets go.
  std::weak_ptr<UIWindow> earlierWindow;
  std::weak_ptr<UIImage> earlierImage;
  std::weak_ptr<const UIColor> earlierColour;
  {
    UIScreen::mainScreen().setBounds(CGRectMake(0, 0, 414, 896));
    UIScreen::mainScreen().setScale(3);
    UIDevice::currentDevice().setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    UITraitCollection::setCurrentStyle(UIUserInterfaceStyle::Dark);
    NSUserDefaults::standardUserDefaults().setObject(Array{"ar"}, "AppleLanguages");
    NSUserDefaults::standardUserDefaults().setObject("left over", "other");
    setLayoutDiagnosticsHook([](const LayoutDiagnostic&) { ++earlierHookCalls; });
    auto window = UIWindow::create(CGRectMake(0, 0, 414, 896));
    window->setUserInterfaceStyle(UIUserInterfaceStyle::Dark);
    UIApplication::sharedApplication().setKeyWindow(window);
    ScreenReader reader(window);
    Router::shared().perform(
        Target_Survey::kRouterName, Target_Survey::kShowAction,
        Dictionary{{"content", content()}, {"callback", HostCallback([](const auto&) {})}});
    // Shorter than the quarter second of the opening zoom, so the survey is answered while its
    // panel is still moving.
    RunLoop::main().advance(0.1);
    test::tapText(*window, "No, it was something else entirely");
    ASSERT_TRUE(Target_Survey::isShownIn(*window));
    // Fails only if the loop is idle and no timer waits either, since the reset would then have no
    // pending work to clear.
    ASSERT_FALSE(RunLoop::main().idle() && RunLoop::main().timeToNextTimer() < 0);
    // A shrinking label keeps its scale, and with it the colour of its text, across labels.
    auto colour = UIColor::colorWithRed(0.2, 0.4, 0.6, 1);
    auto label = UILabel::create();
    // Far too narrow for the title, which forces the label to work out a smaller scale, down to
    // half size at most.
    label->setFrame(CGRectMake(0, 0, 60, 20));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    label->setAttributedText(std::make_shared<NSMutableAttributedString>(
        "A title too long for its place", TextAttributes{.foregroundColor = colour}));
    window->addSubview(label);
    // Drawing makes the label compute its scale, so it must be in the window by now. It is taken
    // out again right after, which leaves no view holding the colour.
    Renderer(3).render(*window, RunLoop::main().now());
    label->removeFromSuperview();
    earlierColour = colour;
    earlierWindow = window;
    // The returned pointer is dropped at once, so if the image lives on, the process is holding
    // it.
    earlierImage = UIImage::imageNamed("checkbox_empty", typeid(VIRodideView));
    // Proves that the image is really kept before the reset. Otherwise the check afterwards would
    // pass without showing anything.
    ASSERT_FALSE(earlierImage.expired());
  }

  DIZivadoVevadiro::resetProcessState();

  // The block above has ended and its own references are gone, so whatever keeps these objects
  // alive now is held by the process.
  EXPECT_TRUE(earlierWindow.expired()) << "the process still holds the earlier survey's window";
  EXPECT_TRUE(earlierImage.expired()) << "the process still holds the earlier survey's images";
  EXPECT_TRUE(earlierColour.expired()) << "the process still holds the colours of earlier text";
  const std::string reset = whatAProcessSees();
  EXPECT_EQ(reset, fresh);
  // Tests that run later in this program should not meet the hook, window or sink of this one.
  setLayoutDiagnosticsHook(nullptr);
  DIZivadoVevadiro::resetProcessState();
}

}  // namespace
}  // namespace DIZivadoVevadiro
