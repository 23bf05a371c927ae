// Every public function of the installed headers, called from a second thread while the main thread
// lays out, draws, taps and moves the clock: each is refused and reported, and touches nothing the main
// thread uses (the ThreadSanitizer build runs this program). The entries come from the headers
// themselves, so one added without a row here, or without a check, fails.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HeaderEntries.h"
#include "diagnose/ProcessState.h"
#include "diagnose/Target_Survey.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/render/Renderer.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/CairoDrawing.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UserSettings.h"
#ifdef DZ_THREADS_SDL
#include <SDL.h>

#include "backends/sdl/WindowHost.h"
#include "support/OffscreenVideo.h"
#endif
#ifdef DZ_THREADS_ATSPI
#include "backends/atspi/AtspiBridge.h"
#include "backends/atspi/BridgeTesting.h"
#endif

extern "C" void DIZivadoVevadiro_registerModule();

namespace {

using namespace DIZivadoVevadiro::platform;
namespace dz = DIZivadoVevadiro;

// Headers of values and pure functions (or, for the diagnostics, of calls made for any thread).
const std::set<std::string> kValueHeaders = {
    "platform/ui/Geometry.h",
    "platform/foundation/Value.h",
    "platform/foundation/AttributedString.h",
    "platform/foundation/Text.h",
    "platform/ui/UIFont.h",
    "platform/ui/CAAnimation.h",
    "platform/ui/Drawing.h",
    "platform/ui/UIAccessibilityTraits.h",
    "platform/foundation/Diagnostics.h",
};

// Entries of the other headers that reach no shared state, and why.
const std::map<std::string, const char*> kExempt = [] {
  // The keys must be spelled exactly as publicHeaderEntries() spells them: the innermost class,
  // two colons and the name, or the bare name for a function at namespace scope. An overloaded
  // name needs a single key, which then covers its overloads too.
  std::map<std::string, const char*> exempt;
  const auto add = [&](const char* why, std::initializer_list<const char*> names) {
    for (const char* name : names) exempt[name] = why;
  };
  add("a value or a pure function", {"AccessibilityElement::isPlaceholder",
                                     "CGColor::operator==",
                                     "UserSettings::largerText",
                                     "UserSettings::operator==",
                                     "TrackingCall::argument",
                                     "TrackingCall::operator==",
                                     "UIColor::UIColor",
                                     "UIColor::colorWithRed",
                                     "UIColor::colorWithHex",
                                     "UIColor::dynamic",
                                     "UIColor::blackColor",
                                     "UIColor::whiteColor",
                                     "UIColor::clearColor",
                                     "UIColor::resolvedColor",
                                     "UIColor::isDynamic",
                                     "colorFromHex",
                                     "contrastRatio",
                                     "relativeLuminance",
                                     "clampTextScale",
                                     "clampTimeToRead",
                                     "messageDuration",
                                     "desktopKeyEvent",
                                     "addRoundedRect",
                                     "textScaleForContentSizeCategory",
                                     "toJsonLine",
                                     "makeConstraint",
                                     "RunLoop::ticks",
                                     "RunLoop::seconds",
                                     "RunLoop::later",
                                     "operator*",
                                     "operator+",
                                     "operator-",
                                     "operator=",
                                     "operator==",
                                     "operator<=",
                                     "operator>=",
                                     "operator|",
                                     "Renderer::operator="});
  // A conversion operator is known by the text from "operator" up to its first parenthesis, which
  // is how "LayerProperty::operator const T&" comes about.
  add("a property of a layer, reached only through UIView::layer(), which checks",
      {"LayerProperty::LayerProperty", "LayerProperty::empty", "LayerProperty::get",
       "LayerProperty::operator", "LayerProperty::operator const T&", "LayerProperty::operator->",
       "LayerProperty::operator=", "LayerProperty::operator==", "LayerProperty::reset"});
  add("an interface a host or the platform implements; the platform calls it on the main thread",
      {"AccessibilityObserver::accessibilityNotification", "AccessibilityObserver::~AccessibilityObserver",
       "AccessibilityRowContainer::accessibilityRowCount", "AccessibilityRowContainer::accessibilityRowView",
       "AccessibilityRowContainer::appendAccessibilityRowPlaceholders",
       "AccessibilityRowContainer::bringAccessibilityRowIntoSight", "RouterTarget::perform",
       "RouterTarget::~RouterTarget", "TrackingSink::record", "TrackingSink::~TrackingSink"});
  add("a sink of the host's own, which the component calls on the main thread only",
      {"RecordingTrackingSink::record", "RecordingTrackingSink::clear",
       "JsonLinesTrackingSink::JsonLinesTrackingSink", "JsonLinesTrackingSink::record"});
  // Many rows go through these accessors on the second thread to reach the member they test.
  // expectEachReported() compares the first diagnostic of a row, so an accessor that reported
  // would hide the member's own report: the row for RunLoop::post would see RunLoop::main.
  add("answers the one instance, made once and thread-safely; its entries check",
      {"Router::shared", "RunLoop::main", "UIApplication::sharedApplication", "UIScreen::mainScreen",
       "UIDevice::currentDevice", "NSUserDefaults::standardUserDefaults"});
  add("makes an object no one else reaches yet",
      {"UIView::create", "UILabel::create", "Target_Survey::create", "CALayer::CALayer",
       "Renderer::Renderer"});
  // The destructors of ScreenReader, WindowHost and Bridge are held to a stricter rule instead;
  // kDestructors names them and the last test runs them.
  add("the last owner's: a view in a tree is owned by its superview, the rest by the caller alone",
      {"UIView::~UIView", "UILabel::~UILabel", "UIWindow::~UIWindow", "CALayer::~CALayer",
       "Renderer::~Renderer"});
  // A reason covers one exact name. UILabel::intrinsicContentSize, UILabel::setLayoutWidth and
  // UILabel::drawContent are other keys, so a class that redeclares a hook in a header has to
  // bring a row or a reason of its own.
  add("a hook whose default reads and does nothing; a class that overrides it checks",
      {"UIView::intrinsicContentSize", "UIView::measuresAtLayoutWidth", "UIView::setLayoutWidth",
       "UIView::layoutSubviews", "UIView::enclosingScrollViewMoved", "UIView::userSettingsDidChange",
       "UIView::drawContent", "UIView::contentExtent", "UIView::contentBound",
       "UIView::accessibilitySelected", "UIView::accessibilityPerformEscape"});
  add("hands out the layout engine, whose type hosts do not see", {"UIWindow::layoutEngine"});
  add("a view's drawing context, made by the renderer for one draw on the main thread and handed to it",
      {"DrawingContext::DrawingContext", "DrawingContext::~DrawingContext", "DrawingContext::cr",
       "DrawingContext::direction", "DrawingContext::style", "DrawingContext::drawImage",
       "DrawingContext::drawShadow", "DrawingContext::drawText", "DrawingContext::fillGradient"});
  add("reads the environment and the session bus, nothing of the process", {"accessibilityBusRunning"});
  return exempt;
}();

// A drawing that draws nothing: the calls that take one are refused before they use it.
class NoDrawing : public DrawingContext {
 public:
  // The first argument can be null because the rows pass this object to calls that are expected to
  // refuse, so nothing is drawn through it.
  NoDrawing()
      : DrawingContext(nullptr, UIUserInterfaceStyle::Light, UIUserInterfaceLayoutDirection::LeftToRight) {}
  void drawShadow(const ShadowShape&) override {}
  void fillGradient(const LinearGradient&) override {}
  void drawImage(const std::shared_ptr<UIImage>&, CGSize) override {}
  void drawText(PangoLayout*, CGPoint) override {}
};

// One row of the table. Rows are built on the main thread and their calls run later on the second
// one, so whatever a call refers to has to outlive the function that built the row.
struct Case {
  std::string entry;     // as the headers name it
  // Empty means the same name as entry. UIView::frame is expected to report "UIView::frame", while
  // UIView::leading is expected to report "UIView::anchor", the name its row gives here.
  std::string reported;  // the entry the diagnostic names, when another entry is where the check is
  // Runs on the second thread with no handler around it: an exception that left it would end the
  // program through std::terminate. Results are dropped, since the diagnostic is what counts.
  std::function<void()> call;
};

// Sets up a window with two labels and a shown survey, a renderer and a screen reader, and
// collects the usage diagnostics of both threads. A test that runs rows hands them to
// fromSecondThread() and passes the outcome to expectEachReported(); its state checks come after
// that, when the second thread has been joined. The objects are made on the main thread, and the
// rows reach for the same ones.
class PublicEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The router, the run loop and the other shared instances live as long as the process, so what
    // an earlier test left in them has to go before anything is built.
    dz::resetProcessState();
    RunLoop::main().useManualClock(0);
    // The hook captures this fixture, so TearDown() has to take it out again before the fixture is
    // destroyed.
    setUsageDiagnosticsHook([this](const UsageDiagnostic& diagnostic) {
      std::lock_guard lock(mutex);
      // current is read on the reporting thread, whose copy it is: the row's index on the second
      // thread, -1 on the main one. That is what ties a diagnostic to its row.
      reported.push_back({current, diagnostic, std::this_thread::get_id()});
    });
    window = makeKeyWindow({});
    // A failed assertion here leaves SetUp() and skips the test body, though TearDown() still
    // runs; resetting a null reader there does nothing.
    ASSERT_TRUE(window);
    label = UILabel::create();
    // The rows for UILabel::setText and UILabel::setAttributedText aim at this label, and a test
    // later expects it still to read "Behind".
    label->setText("Behind");
    window->addSubview(label);
    // Reaches from 20 to 220 across and from 20 to 60 down, so the point {100, 40} that
    // mainThreadWork() taps and scrolls at lies within it.
    label->setFrame({{20, 20}, {200, 40}});
    // A second label for the main thread to change, so that the first can be compared with its
    // starting text afterwards.
    busy = UILabel::create();
    window->addSubview(busy);
    busy->setFrame({{20, 600}, {300, 40}});
    HostCallback callback = [](const std::optional<Dictionary>&) {};
    Router::shared().perform(
        dz::Target_Survey::kRouterName, dz::Target_Survey::kShowAction,
        Dictionary{{"content", Dictionary{{"homeYesOption", "Yes"}, {"homeNoOption", "No"}}},
                   {"callback", callback}});
    window->layoutIfNeeded();
    // The two labels and the survey's view. The rows and the closing checks use popup, so a survey
    // that did not show stops the test here.
    ASSERT_EQ(window->subviews().size(), 3u);
    popup = window->subviews().back();
    // Has no superview. The row for UIView::addSubview tries to put it into popup, and a test
    // expects it still to be loose afterwards.
    loose = UIView::create();
    renderer = std::make_unique<Renderer>(1);
    renderer->render(*window, 0);
    reader = std::make_unique<ScreenReader>(window);
  }

  void TearDown() override {
    // The reader goes while the window and the process state it was made with are still there; the
    // shared state is reset last.
    reader.reset();
    setUsageDiagnosticsHook(nullptr);
    dz::resetProcessState();
  }

  // What the main thread does meanwhile: lays out a label that changes, draws, taps, scrolls, moves the
  // screen reader's focus and the clock.
  void mainThreadWork(int turn) {
    busy->setText("Turn " + std::to_string(turn));
    window->layoutIfNeeded();
    renderer->render(*window, RunLoop::main().now());
    // These are the window's own entries, which rows call from the other thread during the same
    // run; overlapping use is what the ThreadSanitizer build needs to see a race.
    window->sendTap({100, 40});
    window->scrollWheel({100, 40}, {0, 5});
    reader->focusNext();
    RunLoop::main().advance(0.001);
  }

  // Runs the cases one after the other on a second thread while the main thread works, and answers
  // what each reported.
  std::vector<std::vector<UsageDiagnostic>> fromSecondThread(const std::vector<Case>& cases, bool busyMain) {
    {
      // The braces release the lock before the second thread starts. Held any longer, it would
      // block the hook on that thread, and this function would lock it a second time further down.
      std::lock_guard lock(mutex);
      reported.clear();
    }
    std::atomic<bool> done = false;
    std::thread other([&] {
      for (std::size_t i = 0; i < cases.size(); ++i) {
        // Set before the call, on the thread that makes it, so that a report arising inside the
        // call carries this index.
        current = static_cast<int>(i);
        cases[i].call();
      }
      done = true;
    });
    // With busyMain false the body does not run and the main thread waits in join(). With true it
    // works until the rows are done; if they finish first, that may be no turn at all.
    for (int turn = 0; busyMain && !done; ++turn) mainThreadWork(turn);
    // The thread holds references to cases and done, so it has to end before this function
    // returns. Joining also makes the second thread's writes visible to the code below.
    other.join();
    // One list for each row, empty at first, so a row that reported nothing still has its place
    // and expectEachReported() can say so.
    std::vector<std::vector<UsageDiagnostic>> byCase(cases.size());
    std::lock_guard lock(mutex);
    for (const auto& r : reported) {
      // The main thread's own work must break no rule: a report from it fails here, whatever the
      // rows did.
      EXPECT_NE(r.thread, std::this_thread::get_id()) << r.diagnostic.entry << " reported on the main thread";
      // A report with index -1 belongs to no row; without this condition it would index before the
      // start of the vector.
      if (r.index >= 0) byCase[r.index].push_back(r.diagnostic);
    }
    return byCase;
  }

  // Compares a row with the first diagnostic it caused; later ones from the same call play no
  // part. ASSERT_FALSE returns from this function alone, so after a row without a diagnostic the
  // remaining rows go unchecked while the test goes on to its state checks.
  static void expectEachReported(const std::vector<Case>& cases,
                                 const std::vector<std::vector<UsageDiagnostic>>& byCase) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].entry);
      ASSERT_FALSE(byCase[i].empty()) << "no diagnostic";
      const auto& first = byCase[i].front();
      EXPECT_EQ(first.kind, UsageDiagnostic::Kind::WrongThread);
      EXPECT_EQ(first.entry, cases[i].reported.empty() ? cases[i].entry : cases[i].reported);
      EXPECT_EQ(first.message.find('\n'), std::string::npos);
    }
  }

  // Every row; with `withBackends`, those of a window host or bridge only where the test opened one.
  std::vector<Case> entryCases(bool withBackends);

  struct Reported {
    int index;
    UsageDiagnostic diagnostic;
    std::thread::id thread;
  };
  // Guards reported. The hook locks it inside platform calls, so a thread that holds it must not
  // call an entry that could report: std::mutex cannot be locked twice by one thread.
  std::mutex mutex;
  std::vector<Reported> reported;
  static thread_local int current;

  // Members are destroyed in reverse order, so the renderer and the backends below go before the
  // labels and the window.
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UILabel> label, busy;
  std::shared_ptr<UIView> popup, loose;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<ScreenReader> reader;
  NoDrawing drawing;
  // A member and not a local of entryCases(), because two rows read it after that function has
  // returned.
  NSLayoutConstraint widthRule;
#ifdef DZ_THREADS_SDL
  std::unique_ptr<DIZivadoVevadiro::sdl::WindowHost> host;
#endif
#ifdef DZ_THREADS_ATSPI
  std::unique_ptr<DIZivadoVevadiro::atspi::Bridge> bridge;
#endif
};

// The main thread does not assign its copy, so a report from there carries -1. The second thread
// starts from the same value and replaces it before its first row.
thread_local int PublicEntriesTest::current = -1;

// Builds the table and calls none of it. It must run on the main thread after SetUp(), since it
// touches popup, its layer and its width anchor right here, and those accessors report when called
// from elsewhere.
std::vector<Case> PublicEntriesTest::entryCases(bool withBackends) {
  // Static, so the lambdas can use them without a capture after this function has returned.
  static constexpr auto L = UIUserInterfaceStyle::Light;
  static constexpr auto ltr = UIUserInterfaceLayoutDirection::LeftToRight;
  // These references name objects that the fixture holds, so capturing them by reference still
  // works after the return. A plain local captured that way would be gone by the time its row
  // runs.
  auto& view = *popup;
  auto& text = *label;
  auto& win = *window;
  // Fetched here and not inside the CALayer rows: on the second thread UIView::layer would report
  // first, and the row for CALayer::animations would see that name instead of its own.
  auto& layer = popup->layer();
  auto& screenReader = *reader;
  auto& draw = *renderer;
  // Built here for the same reason. popup->width() inside the row for "activate" would report as
  // "UIView::anchor" before activate() was reached.
  widthRule = popup->width() == 10;
  // The rows run in this order on one set of objects and count on being refused:
  // UIView::removeFromSuperview comes before UIView::isDescendantOfView, and resetProcessState and
  // RunLoop::reset stand in the middle of the table. Many setters pass a value unlike the present
  // one, such as alpha 0.5 against 1 or a screen scale of 7 against 2, so that a call that got
  // through shows in the checks after the run. Overloads share one row.
  std::vector<Case> cases = {
      // Views.
      {"UIView::frame", "", [&] { (void)view.frame(); }},
      {"UIView::setFrame", "",
       [&] {
         view.setFrame({{1, 1}, {10, 10}});
       }},
      {"UIView::bounds", "", [&] { (void)view.bounds(); }},
      {"UIView::setBoundsOrigin", "",
       [&] {
         view.setBoundsOrigin({3, 3});
       }},
      {"UIView::superview", "", [&] { (void)view.superview(); }},
      {"UIView::subviews", "", [&] { (void)view.subviews().size(); }},
      {"UIView::addSubview", "", [&] { view.addSubview(loose); }},
      {"UIView::removeFromSuperview", "", [&] { view.removeFromSuperview(); }},
      {"UIView::isDescendantOfView", "", [&] { (void)view.isDescendantOfView(win); }},
      {"UIView::window", "", [&] { (void)view.window(); }},
      {"UIView::alpha", "", [&] { (void)view.alpha(); }},
      {"UIView::setAlpha", "", [&] { view.setAlpha(0.5); }},
      {"UIView::isHidden", "", [&] { (void)view.isHidden(); }},
      {"UIView::setHidden", "", [&] { view.setHidden(true); }},
      {"UIView::backgroundColor", "", [&] { (void)view.backgroundColor(); }},
      {"UIView::setBackgroundColor", "", [&] { view.setBackgroundColor(UIColor::whiteColor()); }},
      {"UIView::isUserInteractionEnabled", "", [&] { (void)view.isUserInteractionEnabled(); }},
      {"UIView::setUserInteractionEnabled", "", [&] { view.setUserInteractionEnabled(false); }},
      {"UIView::layer", "", [&] { view.layer().cornerRadius = 40; }},
      {"UIView::hitTest", "",
       [&] {
         (void)view.hitTest({100, 100}, nullptr);
       }},
      {"UIView::pointInside", "",
       [&] {
         (void)view.pointInside({100, 100}, nullptr);
       }},
      {"UIView::convertPoint", "",
       [&] {
         (void)view.convertPoint({1, 1}, nullptr);
       }},
      {"UIView::convertRect", "",
       [&] {
         (void)view.convertRect({{1, 1}, {2, 2}}, nullptr);
       }},
      {"UIView::leading", "UIView::anchor", [&] { (void)view.leading(); }},
      {"UIView::trailing", "UIView::anchor", [&] { (void)view.trailing(); }},
      {"UIView::left", "UIView::anchor", [&] { (void)view.left(); }},
      {"UIView::right", "UIView::anchor", [&] { (void)view.right(); }},
      {"UIView::top", "UIView::anchor", [&] { (void)view.top(); }},
      {"UIView::bottom", "UIView::anchor", [&] { (void)view.bottom(); }},
      {"UIView::centerX", "UIView::anchor", [&] { (void)view.centerX(); }},
      {"UIView::centerY", "UIView::anchor", [&] { (void)view.centerY(); }},
      {"UIView::width", "UIView::anchor", [&] { (void)view.width(); }},
      {"UIView::height", "UIView::anchor", [&] { (void)view.height(); }},
      {"UIView::constraints", "", [&] { (void)view.constraints().size(); }},
      {"UIView::addConstraint", "", [&] { view.addConstraint(widthRule); }},
      {"activate", "", [&] { activate({widthRule}); }},
      {"UIView::usesConstraints", "", [&] { (void)view.usesConstraints(); }},
      {"UIView::measureForLayout", "", [&] { (void)view.measureForLayout(100); }},
      {"UIView::contentHuggingPriority", "",
       [&] { (void)view.contentHuggingPriority(UILayoutConstraintAxis::Vertical); }},
      {"UIView::setContentHuggingPriority", "",
       [&] { view.setContentHuggingPriority(1, UILayoutConstraintAxis::Vertical); }},
      {"UIView::contentCompressionResistancePriority", "",
       [&] { (void)view.contentCompressionResistancePriority(UILayoutConstraintAxis::Vertical); }},
      {"UIView::setContentCompressionResistancePriority", "",
       [&] { view.setContentCompressionResistancePriority(1, UILayoutConstraintAxis::Vertical); }},
      {"UIView::invalidateIntrinsicContentSize", "UIView::setNeedsLayout",
       [&] { view.invalidateIntrinsicContentSize(); }},
      {"UIView::invalidateTextMeasurement", "", [&] { view.invalidateTextMeasurement(); }},
      {"UIView::setNeedsLayout", "", [&] { view.setNeedsLayout(); }},
      {"UIView::layoutIfNeeded", "", [&] { view.layoutIfNeeded(); }},
      {"UIView::setNeedsDisplay", "", [&] { view.setNeedsDisplay(); }},
      {"UIView::needsDisplay", "", [&] { (void)view.needsDisplay(); }},
      {"UIView::clearNeedsDisplay", "", [&] { view.clearNeedsDisplay(); }},
      {"UIView::setNeedsComposite", "", [&] { view.setNeedsComposite(); }},
      {"UIView::drawBackground", "", [&] { view.drawBackground(drawing); }},
      {"UIView::drawBorder", "", [&] { view.drawBorder(drawing); }},
      {"UIView::drawingExtent", "", [&] { (void)view.drawingExtent(L, ltr); }},
      {"UIView::shadowShape", "", [&] { (void)view.shadowShape(); }},
      {"UIView::solidFill", "", [&] { (void)view.solidFill(L, ltr); }},
      {"UIView::animateWithDuration", "",
       [&] {
         // The refusal has to come before the block is run, or UIView::setAlpha could be the first
         // to report and the row would fail on the name. The alpha of 0 would also show in the
         // later check for 1.
         UIView::animateWithDuration(
             0.2, [&] { view.setAlpha(0); }, [](bool) {});
       }},
      {"UIView::isAccessibilityElement", "", [&] { (void)view.isAccessibilityElement(); }},
      {"UIView::setIsAccessibilityElement", "", [&] { view.setIsAccessibilityElement(true); }},
      {"UIView::accessibilityLabel", "", [&] { (void)view.accessibilityLabel(); }},
      {"UIView::setAccessibilityLabel", "", [&] { view.setAccessibilityLabel("elsewhere"); }},
      {"UIView::accessibilityValue", "", [&] { (void)view.accessibilityValue(); }},
      {"UIView::setAccessibilityValue", "", [&] { view.setAccessibilityValue("elsewhere"); }},
      {"UIView::accessibilityHint", "", [&] { (void)view.accessibilityHint(); }},
      {"UIView::setAccessibilityHint", "", [&] { view.setAccessibilityHint("elsewhere"); }},
      {"UIView::accessibilityTraits", "", [&] { (void)view.accessibilityTraits(); }},
      {"UIView::setAccessibilityTraits", "",
       [&] { view.setAccessibilityTraits(UIAccessibilityTraitButton); }},
      {"UIView::accessibilityFrame", "", [&] { (void)view.accessibilityFrame(); }},
      {"UIView::setAccessibilityFrame", "", [&] { view.setAccessibilityFrame(CGRect{}); }},
      {"UIView::accessibilityActivationPoint", "", [&] { (void)view.accessibilityActivationPoint(); }},
      {"UIView::setAccessibilityActivationPoint", "",
       [&] { view.setAccessibilityActivationPoint(CGPoint{}); }},
      {"UIView::accessibilityViewIsModal", "", [&] { (void)view.accessibilityViewIsModal(); }},
      {"UIView::setAccessibilityViewIsModal", "", [&] { view.setAccessibilityViewIsModal(false); }},
      {"UIView::accessibilityElementsHidden", "", [&] { (void)view.accessibilityElementsHidden(); }},
      {"UIView::setAccessibilityElementsHidden", "", [&] { view.setAccessibilityElementsHidden(true); }},
      {"UIView::accessibilityIsSelectionGroup", "", [&] { (void)view.accessibilityIsSelectionGroup(); }},
      {"UIView::setAccessibilityIsSelectionGroup", "", [&] { view.setAccessibilityIsSelectionGroup(true); }},
      {"UIView::accessibilityElements", "", [&] { (void)view.accessibilityElements(); }},
      {"UIView::setAccessibilityElements", "", [&] { view.setAccessibilityElements(std::nullopt); }},
      {"nearestView", "UIView::superview", [&] { (void)nearestView<UIWindow>(label); }},
      // Labels.
      {"UILabel::text", "", [&] { (void)text.text(); }},
      {"UILabel::setText", "", [&] { text.setText("From elsewhere"); }},
      {"UILabel::attributedText", "", [&] { (void)text.attributedText(); }},
      {"UILabel::setAttributedText", "", [&] { text.setAttributedText(nullptr); }},
      {"UILabel::displayedText", "", [&] { (void)text.displayedText().size(); }},
      {"UILabel::font", "", [&] { (void)text.font(); }},
      {"UILabel::setFont", "", [&] { text.setFont(UIFont::systemFontOfSize(40)); }},
      {"UILabel::textColor", "", [&] { (void)text.textColor(); }},
      {"UILabel::setTextColor", "", [&] { text.setTextColor(UIColor::whiteColor()); }},
      {"UILabel::textAlignment", "", [&] { (void)text.textAlignment(); }},
      {"UILabel::setTextAlignment", "", [&] { text.setTextAlignment(NSTextAlignment::Right); }},
      {"UILabel::numberOfLines", "", [&] { (void)text.numberOfLines(); }},
      {"UILabel::setNumberOfLines", "", [&] { text.setNumberOfLines(0); }},
      {"UILabel::adjustsFontSizeToFitWidth", "", [&] { (void)text.adjustsFontSizeToFitWidth(); }},
      {"UILabel::setAdjustsFontSizeToFitWidth", "", [&] { text.setAdjustsFontSizeToFitWidth(true); }},
      {"UILabel::minimumScaleFactor", "", [&] { (void)text.minimumScaleFactor(); }},
      {"UILabel::setMinimumScaleFactor", "", [&] { text.setMinimumScaleFactor(0.5); }},
      {"UILabel::intrinsicContentSize", "", [&] { (void)text.intrinsicContentSize(); }},
      {"UILabel::measuresAtLayoutWidth", "", [&] { (void)text.measuresAtLayoutWidth(); }},
      {"UILabel::setLayoutWidth", "", [&] { text.setLayoutWidth(10); }},
      {"UILabel::sizeThatFits", "", [&] { (void)text.sizeThatFits(10); }},
      {"UILabel::measure", "", [&] { (void)text.measure(10); }},
      {"UILabel::measureForLayout", "", [&] { (void)text.measureForLayout(10); }},
      {"UILabel::fittingFontScale", "", [&] { (void)text.fittingFontScale(); }},
      {"UILabel::forgetFittingScales", "", [] { UILabel::forgetFittingScales(); }},
      {"UILabel::drawContent", "", [&] { text.drawContent(drawing); }},
      {"UILabel::contentExtent", "", [&] { (void)text.contentExtent(L, ltr); }},
      {"UILabel::contentBound", "", [&] { (void)text.contentBound(); }},
      {"UILabel::isAccessibilityElement", "", [&] { (void)text.isAccessibilityElement(); }},
      {"UILabel::accessibilityLabel", "", [&] { (void)text.accessibilityLabel(); }},
      {"UILabel::accessibilityTraits", "", [&] { (void)text.accessibilityTraits(); }},
      // Layers and animations.
      {"CALayer::addAnimation", "",
       [&] { layer.addAnimation(*CAKeyframeAnimation::animationWithKeyPath("transform")); }},
      {"CALayer::removeAllAnimations", "", [&] { layer.removeAllAnimations(); }},
      {"CALayer::presentationTransform", "", [&] { (void)layer.presentationTransform(0); }},
      {"CALayer::animating", "", [&] { (void)layer.animating(0); }},
      {"CALayer::animations", "", [&] { (void)layer.animations().size(); }},
      {"CALayer::setNeedsDisplay", "", [&] { layer.setNeedsDisplay(); }},
      {"CALayer::setNeedsComposite", "", [&] { layer.setNeedsComposite(); }},
      // Windows, the application, the screen, the device, the defaults.
      {"UIWindow::create", "",
       [] {
         (void)UIWindow::create({{0, 0}, {10, 10}});
       }},
      {"UIWindow::userInterfaceStyle", "", [&] { (void)win.userInterfaceStyle(); }},
      {"UIWindow::setUserInterfaceStyle", "", [&] { win.setUserInterfaceStyle(UIUserInterfaceStyle::Dark); }},
      {"UIWindow::layoutDirection", "", [&] { (void)win.layoutDirection(); }},
      {"UIWindow::setLayoutDirection", "",
       [&] { win.setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft); }},
      {"UIWindow::userSettings", "", [&] { (void)win.userSettings(); }},
      {"UIWindow::setUserSettings", "", [&] { win.setUserSettings({.textScale = 2}); }},
      {"UIWindow::safeAreaInsets", "", [&] { (void)win.safeAreaInsets(); }},
      {"UIWindow::setSafeAreaInsets", "",
       [&] {
         win.setSafeAreaInsets({20, 0, 0, 0});
       }},
      {"UIWindow::performEscape", "", [&] { (void)win.performEscape(nullptr); }},
      {"UIWindow::layoutIfNeeded", "", [&] { win.layoutIfNeeded(); }},
      {"UIWindow::markNeedsLayout", "", [&] { win.markNeedsLayout(); }},
      {"UIWindow::needsLayout", "", [&] { (void)win.needsLayout(); }},
      {"UIWindow::touchBegan", "",
       [&] {
         win.touchBegan({187, 400});
       }},
      {"UIWindow::touchMoved", "",
       [&] {
         win.touchMoved({187, 300});
       }},
      {"UIWindow::touchEnded", "",
       [&] {
         (void)win.touchEnded({187, 300});
       }},
      {"UIWindow::sendTap", "",
       [&] {
         (void)win.sendTap({187, 400});
       }},
      {"UIWindow::scrollWheel", "",
       [&] {
         (void)win.scrollWheel({187, 400}, {0, 40});
       }},
      {"UIWindow::changeCount", "", [&] { (void)win.changeCount(); }},
      {"UIWindow::noteChange", "", [&] { win.noteChange(); }},
      {"UIApplication::keyWindow", "", [] { (void)UIApplication::sharedApplication().keyWindow(); }},
      {"UIApplication::setKeyWindow", "", [] { UIApplication::sharedApplication().setKeyWindow(nullptr); }},
      {"makeKeyWindow", "", [] { (void)makeKeyWindow({}); }},
      {"resetProcessState", "",
       [] {
         // Entries carry no namespace, so the two functions of this name share one row.
         // dz::resetProcessState() runs first, and the first diagnostic is the one compared.
         dz::resetProcessState();
         resetProcessState();
       }},
      {"UIScreen::bounds", "", [] { (void)UIScreen::mainScreen().bounds(); }},
      {"UIScreen::setBounds", "",
       [] {
         UIScreen::mainScreen().setBounds({{0, 0}, {1, 1}});
       }},
      {"UIScreen::scale", "", [] { (void)UIScreen::mainScreen().scale(); }},
      {"UIScreen::setScale", "", [] { UIScreen::mainScreen().setScale(7); }},
      {"UIDevice::userInterfaceIdiom", "", [] { (void)UIDevice::currentDevice().userInterfaceIdiom(); }},
      {"UIDevice::setUserInterfaceIdiom", "",
       [] { UIDevice::currentDevice().setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad); }},
      {"NSUserDefaults::objectForKey", "",
       [] { (void)NSUserDefaults::standardUserDefaults().objectForKey("k"); }},
      {"NSUserDefaults::setObject", "", [] { NSUserDefaults::standardUserDefaults().setObject("v", "k"); }},
      {"NSUserDefaults::removeObjectForKey", "",
       [] { NSUserDefaults::standardUserDefaults().removeObjectForKey("k"); }},
      {"NSUserDefaults::dictionaryRepresentation", "",
       [] { (void)NSUserDefaults::standardUserDefaults().dictionaryRepresentation().size(); }},
      // User settings and the appearance.
      {"currentUserSettings", "", [] { (void)currentUserSettings().textScale; }},
      {"setCurrentUserSettings", "", [] { setCurrentUserSettings({.textScale = 3}); }},
      {"UIAccessibilityIsReduceMotionEnabled", "", [] { (void)UIAccessibilityIsReduceMotionEnabled(); }},
      {"UIAccessibilityDarkerSystemColorsEnabled", "",
       [] { (void)UIAccessibilityDarkerSystemColorsEnabled(); }},
      {"UIAccessibilityIsVoiceOverRunning", "", [] { (void)UIAccessibilityIsVoiceOverRunning(); }},
      {"UITraitCollection::currentStyle", "", [] { (void)UITraitCollection::currentStyle(); }},
      {"UITraitCollection::setCurrentStyle", "",
       [] { UITraitCollection::setCurrentStyle(UIUserInterfaceStyle::Dark); }},
      {"UIColor::CGColorValue", "UITraitCollection::currentStyle",
       [] {
         (void)UIColor::dynamic({}, {1, 1, 1, 1})->CGColorValue();
       }},
      // The run loop and its clock.
      {"RunLoop::now", "RunLoop::nowTicks", [] { (void)RunLoop::main().now(); }},
      {"RunLoop::nowTicks", "", [] { (void)RunLoop::main().nowTicks(); }},
      {"RunLoop::secondsLeft", "RunLoop::nowTicks", [] { (void)RunLoop::main().secondsLeft(); }},
      {"RunLoop::manualClock", "", [] { (void)RunLoop::main().manualClock(); }},
      {"RunLoop::useManualClock", "", [] { RunLoop::main().useManualClock(100); }},
      {"RunLoop::useRealClock", "", [] { RunLoop::main().useRealClock(); }},
      {"RunLoop::post", "", [] { RunLoop::main().post([] {}); }},
      {"RunLoop::addTimer", "", [] { (void)RunLoop::main().addTimer(1, [] {}); }},
      {"RunLoop::addTimerAt", "RunLoop::addTimer", [] { (void)RunLoop::main().addTimerAt(1, [] {}); }},
      {"RunLoop::cancelTimer", "", [] { RunLoop::main().cancelTimer(1); }},
      {"RunLoop::runOneTurn", "", [] { RunLoop::main().runOneTurn(); }},
      {"RunLoop::runUntilIdle", "", [] { RunLoop::main().runUntilIdle(); }},
      {"RunLoop::advance", "", [] { RunLoop::main().advance(5); }},
      {"RunLoop::timeToNextTimer", "", [] { (void)RunLoop::main().timeToNextTimer(); }},
      {"RunLoop::idle", "", [] { (void)RunLoop::main().idle(); }},
      {"RunLoop::reset", "", [] { RunLoop::main().reset(); }},
      // Accessibility and the screen reader.
      {"accessibilityElementsInReadingOrder", "",
       [&] { (void)accessibilityElementsInReadingOrder(win, ltr); }},
      {"accessibilityModalView", "", [&] { (void)accessibilityModalView(win); }},
      {"accessibilityTapPoint", "", [&] { (void)accessibilityTapPoint(win); }},
      {"addAccessibilityObserver", "", [&] { addAccessibilityObserver(nullptr); }},
      {"removeAccessibilityObserver", "", [&] { removeAccessibilityObserver(nullptr); }},
      {"postAccessibilityNotification", "", [&] { postAccessibilityNotification({}); }},
      {"UIAccessibilityPostNotification", "postAccessibilityNotification",
       [&] { UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr); }},
      {"ScreenReader::ScreenReader", "ScreenReader", [&] { ScreenReader elsewhere(window); }},
      {"ScreenReader::window", "", [&] { (void)screenReader.window(); }},
      {"ScreenReader::elements", "", [&] { (void)screenReader.elements(); }},
      {"ScreenReader::focusedIndex", "", [&] { (void)screenReader.focusedIndex(); }},
      {"ScreenReader::focusedFrame", "", [&] { (void)screenReader.focusedFrame(); }},
      {"ScreenReader::focusedView", "", [&] { (void)screenReader.focusedView(); }},
      {"ScreenReader::focusNext", "", [&] { (void)screenReader.focusNext(); }},
      {"ScreenReader::focusPrevious", "", [&] { (void)screenReader.focusPrevious(); }},
      {"ScreenReader::focus", "", [&] { (void)screenReader.focus(popup); }},
      {"ScreenReader::activate", "", [&] { (void)screenReader.activate(); }},
      {"ScreenReader::escape", "", [&] { (void)screenReader.escape(); }},
      {"ScreenReader::takeAnnouncements", "", [&] { (void)screenReader.takeAnnouncements(); }},
      {"ScreenReader::screenChanged", "", [&] { screenReader.screenChanged(nullptr); }},
      {"ScreenReader::announce", "", [&] { screenReader.announce("elsewhere"); }},
      // Drawing.
      {"Renderer::render", "", [&] { (void)draw.render(win, 1); }},
      {"Renderer::invalidate", "", [&] { draw.invalidate(); }},
      {"Renderer::surface", "", [&] { (void)draw.surface(); }},
      {"Renderer::writePNG", "", [&] { (void)draw.writePNG("/nonexistent/elsewhere.png"); }},
      {"Renderer::scale", "", [&] { (void)draw.scale(); }},
      // The router, the survey, tracking.
      {"Router::registerTarget", "", [] { Router::shared().registerTarget("X.Target", nullptr); }},
      {"Router::hasTarget", "", [] { (void)Router::shared().hasTarget(dz::Target_Survey::kRouterName); }},
      {"Router::perform", "",
       [] {
         (void)Router::shared().perform(dz::Target_Survey::kRouterName, dz::Target_Survey::kShowAction, {});
       }},
      {"Target_Survey::Action_Show", "", [] { dz::Target_Survey().Action_Show(Dictionary{}); }},
      {"Target_Survey::perform", "",
       [] { (void)dz::Target_Survey().perform(dz::Target_Survey::kShowAction, {}); }},
      {"Target_Survey::isShownIn", "", [&] { (void)dz::Target_Survey::isShownIn(win); }},
      {"DIZivadoVevadiro_registerModule", "", [] { DIZivadoVevadiro_registerModule(); }},
      {"SurveyTracking::setSink", "", [] { SurveyTracking::setSink(nullptr); }},
      {"SurveyTracking::sink", "", [] { (void)SurveyTracking::sink(); }},
      {"SurveyTracking::open", "SurveyTracking",
       [] { SurveyTracking::open("Diagnose", {}, std::nullopt, {}); }},
      {"SurveyTracking::result", "SurveyTracking",
       [] {
         // open, result, addTagByItemType and addWithTag are expected to report under the bare
         // class name, unlike setSink and sink, which report under their own.
         SurveyTracking::result("Diagnose", {}, 1, std::nullopt, 0, std::nullopt, std::nullopt, {},
                                std::nullopt, {});
       }},
      {"SurveyTracking::addTagByItemType", "SurveyTracking",
       [] { SurveyTracking::addTagByItemType("diagnosis", true, "I"); }},
      {"SurveyTracking::addWithTag", "SurveyTracking", [] { SurveyTracking::addWithTag(true, "I"); }},
  };
#ifdef DZ_THREADS_SDL
  // Rows for a window host and a bridge, run where the test has one.
  using DIZivadoVevadiro::sdl::WindowHost;
  // Listed apart because most of the calls dereference host, which is null in a test that opened
  // none. Building the rows does not touch it: the lambdas look at host when they run.
  const std::vector<Case> hostCases = {
      {"WindowHost::open", "",
       [this] {
         std::string error;
         (void)WindowHost::open(window, {}, error);
       }},
      {"WindowHost::frame", "", [this] { (void)host->frame(); }},
      {"WindowHost::run", "", [this] { host->run(); }},
      {"WindowHost::handle", "", [this] { host->handle(SDL_Event{}); }},
      {"WindowHost::draw", "", [this] { host->draw(); }},
      {"WindowHost::millisecondsToNextFrame", "", [this] { (void)host->millisecondsToNextFrame(); }},
      {"WindowHost::setKeyHandler", "", [this] { host->setKeyHandler(nullptr); }},
      {"WindowHost::setKeyListener", "", [this] { host->setKeyListener(nullptr); }},
      {"WindowHost::setScreenReaderListening", "", [this] { host->setScreenReaderListening(true); }},
      {"WindowHost::setScreenReader", "", [this] { host->setScreenReader(nullptr); }},
      {"WindowHost::toggleAppearance", "", [this] { host->toggleAppearance(); }},
      {"WindowHost::escape", "", [this] { host->escape(); }},
      {"WindowHost::quit", "", [this] { host->quit(); }},
      {"WindowHost::running", "", [this] { (void)host->running(); }},
      {"WindowHost::windowScale", "", [this] { (void)host->windowScale(); }},
      {"WindowHost::screenPosition", "", [this] { (void)host->screenPosition(); }},
      {"WindowHost::sdlWindow", "", [this] { (void)host->sdlWindow(); }},
      {"animating", "", [&] { (void)DIZivadoVevadiro::sdl::animating(win, 0); }},
  };
  // With withBackends false, as in the test of names, the rows are added though they cannot be
  // called. With true they are added if host is set, so a WindowHost::open that returned null
  // leaves them out and the second thread does not go through a null pointer.
  for (const auto& c : hostCases)
    if (host || !withBackends) cases.push_back(c);
#endif
#ifdef DZ_THREADS_ATSPI
  using DIZivadoVevadiro::atspi::Bridge;
  const std::vector<Case> bridgeCases = {
      {"Bridge::start", "",
       [this] {
         std::string error;
         (void)Bridge::start(window, *reader, {}, error);
       }},
      {"Bridge::update", "", [this] { bridge->update(); }},
      {"Bridge::key", "", [this] { (void)bridge->key({}); }},
      {"Bridge::screenReaderListening", "", [this] { (void)bridge->screenReaderListening(); }},
      {"Bridge::connected", "", [this] { (void)bridge->connected(); }},
  };
  for (const auto& c : bridgeCases)
    if (bridge || !withBackends) cases.push_back(c);
#endif
  return cases;
}

// The destructors, last: each leaves its object behind, registered and silent.
const std::set<std::string> kDestructors = {"ScreenReader::~ScreenReader", "WindowHost::~WindowHost",
                                            "Bridge::~Bridge"};

// Checks the tables against the headers in both directions: an entry outside the value headers
// must have a row or a reason but not both, and a row must name something the headers declare. No
// row is called here.
TEST_F(PublicEntriesTest, EveryEntryOfTheInstalledHeadersHasARowOrAReason) {
  const auto entries = testsupport::publicHeaderEntries(DZ_TEST_PUBLIC_INCLUDE);
  // Stops when hardly anything was read, as from a wrong folder, instead of failing once for each
  // row below.
  ASSERT_GT(entries.size(), 100u) << "headers read from " << DZ_TEST_PUBLIC_INCLUDE;
  std::set<std::string> rows;
  for (const auto& c : entryCases(false)) rows.insert(c.entry);
  // The destructors have no place in entryCases(), where deleting a fixture object would break the
  // rows after it; they count as rows here.
  rows.insert(kDestructors.begin(), kDestructors.end());
  for (const auto& [entry, headers] : entries) {
    SCOPED_TRACE(entry + " in " + *headers.begin());
    // A name is passed over if each header that declares it is a value header. An "operator=="
    // found in both Geometry.h and some header outside that list is not, and needs its line in
    // kExempt.
    const bool value = std::all_of(headers.begin(), headers.end(),
                                   [](const std::string& header) { return kValueHeaders.count(header) > 0; });
    if (value) continue;
    const bool exempt = kExempt.count(entry) > 0, row = rows.count(entry) > 0;
    EXPECT_TRUE(exempt || row) << "a public entry with no row in the table and no reason to have none";
    // Keeps the two tables apart: an exempt entry that later gains a check and a row must lose its
    // reason.
    EXPECT_FALSE(exempt && row) << "both a row and a reason";
  }
  // Nothing in the table that the headers no longer declare (the backends only when they were built).
  for (const auto& entry : rows) {
#ifndef DZ_THREADS_SDL
    // kDestructors puts WindowHost::~WindowHost among the rows even in a build without SDL, so the
    // name is passed over there.
    if (entry.rfind("WindowHost::", 0) == 0 || entry == "animating") continue;
#endif
#ifndef DZ_THREADS_ATSPI
    if (entry.rfind("Bridge::", 0) == 0) continue;
#endif
    EXPECT_TRUE(entries.count(entry)) << entry << " is in the table but in no header";
  }
}

// Opens the backends the build has, runs the whole table against a working main thread, then
// compares the shared state with what was there before. The comparison is needed beside the
// diagnostics: a call could report and still go through.
TEST_F(PublicEntriesTest, EachEntryFromASecondThreadIsRefusedAndReportedWhileTheMainThreadWorks) {
#ifdef DZ_THREADS_SDL
  // Called before WindowHost::open, so that the window needs no display.
  testsupport::useOffscreenVideo();
  {
    DIZivadoVevadiro::sdl::WindowHostOptions options;
    // Set outright and not left to their defaults, as the checks below compare style and direction
    // with fixed values and the settings with a snapshot.
    options.renderScale = 1;
    options.windowScale = 1;
    options.followDesktopSettings = false;
    std::string error;
    // May return null. The test then goes on without the host's rows, and with the host check at
    // the end skipped.
    host = DIZivadoVevadiro::sdl::WindowHost::open(window, options, error);
    // Set once more after the host is open, because mainThreadWork() moves time with advance() and
    // the closing checks expect manualClock() to be true.
    RunLoop::main().useManualClock(0);
  }
#endif
#ifdef DZ_THREADS_ATSPI
  // Comes before entryCases(true), which looks at bridge and host to decide on their rows.
  bridge = DIZivadoVevadiro::atspi::BridgeTesting::startDetached(window, *reader, {});
#endif
  // Taken after the backends are up, so that what they may have changed while opening does not
  // count against the rows.
  const auto settings = window->userSettings();
  const auto cases = entryCases(true);
  const auto byCase = fromSecondThread(cases, true);
  expectEachReported(cases, byCase);

  // Nothing changed that the main thread did not change itself.
  EXPECT_EQ(label->text(), "Behind");
  EXPECT_EQ(label->numberOfLines(), 1);
  EXPECT_EQ(window->subviews().size(), 3u);
  // Rows tried to take popup out of the window, hide it, fade it to 0.5 or 0 and round its corners
  // by 40.
  EXPECT_EQ(popup->superview(), window);
  EXPECT_FALSE(popup->isHidden());
  EXPECT_EQ(popup->alpha(), 1);
  EXPECT_EQ(popup->layer().cornerRadius, 0.0);
  EXPECT_FALSE(loose->superview());
  // The window's row passes a text scale of 2 and the row for setCurrentUserSettings one of 3.
  // Both the window's settings and the current ones have to equal the snapshot, so they must agree
  // with each other too.
  EXPECT_EQ(window->userSettings(), settings);
  EXPECT_EQ(currentUserSettings(), settings);
  EXPECT_EQ(window->userInterfaceStyle(), UIUserInterfaceStyle::Light);
  EXPECT_EQ(window->layoutDirection(), UIUserInterfaceLayoutDirection::LeftToRight);
  EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), window);
  EXPECT_EQ(UIScreen::mainScreen().scale(), 2);
  EXPECT_EQ(UITraitCollection::currentStyle(), UIUserInterfaceStyle::Light);
  // useRealClock() would have made this false; useManualClock(100) would not, so for that row the
  // diagnostic is the evidence.
  EXPECT_TRUE(RunLoop::main().manualClock());
  EXPECT_TRUE(Router::shared().hasTarget(dz::Target_Survey::kRouterName));
  EXPECT_FALSE(Router::shared().hasTarget("X.Target"));
  // A row called ScreenReader::announce with "elsewhere"; a refused call queues nothing.
  EXPECT_TRUE(reader->takeAnnouncements().empty());
#ifdef DZ_THREADS_SDL
  if (host) {
    EXPECT_TRUE(host->running());
  }
  // Destroyed on the main thread and before TearDown(), while the window, the hook and the process
  // state are still in place.
  host.reset();
#endif
#ifdef DZ_THREADS_ATSPI
  // TearDown() resets the reader the bridge was made with, so the bridge goes first.
  bridge.reset();
#endif
}

// A destructor on the wrong thread is reported and frees nothing the main thread still reaches: the
// notifications posted afterwards, the drawing and the taps go on as before (the sanitizer builds
// would see a read of freed memory).
TEST_F(PublicEntriesTest, DestructorsOnASecondThreadAreReportedAndLeaveTheirObjectsBehind) {
  // A plain pointer, because the row itself does the delete on the second thread; a smart pointer
  // here would delete a second time. This reader is a second one on the same window, beside the
  // fixture's.
  auto* doomed = new ScreenReader(window);
  std::vector<Case> cases = {{"ScreenReader::~ScreenReader", "", [&] { delete doomed; }}};
#ifdef DZ_THREADS_SDL
  testsupport::useOffscreenVideo();
  std::string error;
  DIZivadoVevadiro::sdl::WindowHostOptions options;
  options.renderScale = 1;
  options.windowScale = 1;
  options.followDesktopSettings = false;
  // release() gives up ownership for the same reason. If open() returned null, the pointer is null
  // and no row is added.
  DIZivadoVevadiro::sdl::WindowHost* doomedHost =
      DIZivadoVevadiro::sdl::WindowHost::open(window, options, error).release();
  RunLoop::main().useManualClock(0);
  if (doomedHost) cases.push_back({"WindowHost::~WindowHost", "", [&] { delete doomedHost; }});
#endif
#ifdef DZ_THREADS_ATSPI
  // Given the fixture's reader and not doomed, which the first row deletes before this one runs.
  auto* doomedBridge = DIZivadoVevadiro::atspi::BridgeTesting::startDetached(window, *reader, {}).release();
  if (doomedBridge) cases.push_back({"Bridge::~Bridge", "", [&] { delete doomedBridge; }});
#endif
  // With false the main thread waits while the destructors run. Its work comes afterwards, in the
  // three turns below, which go through whatever the destroyed objects left registered.
  const auto byCase = fromSecondThread(cases, false);
  expectEachReported(cases, byCase);

  // The reader that was running before runs again; the one left behind hears nothing.
  for (int turn = 0; turn < 3; ++turn) mainThreadWork(turn);
  UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, std::string("after"));
  UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
  // Moves the clock on before the reader is asked, so that work waiting on the run loop has had
  // its turn.
  RunLoop::main().advance(1);
  // Exactly one text: the three turns of work added none, and the end of the second reader did not
  // make the first miss the announcement or repeat it.
  EXPECT_EQ(reader->takeAnnouncements(), std::vector<std::string>{"after"});
  EXPECT_TRUE(UIAccessibilityIsVoiceOverRunning());
  EXPECT_TRUE(reader->focusNext());
}

}  // namespace
