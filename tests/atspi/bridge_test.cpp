// The AT-SPI bridge's objects read in-process through ATK, as the bus would read them: no bus needed.

#include <DIZivadoVevadiro/atspi.h>
#include <atk/atk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backends/atspi/BridgeTesting.h"
#include "component/PopupTestSupport.h"
#include "platform/router/Router.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Hands back a borrowed pointer, or null when ATK answers null for that index. A test that goes on
// using an object after it may have left the tree takes its own reference with g_object_ref.
AtkObject* child(AtkObject* parent, int index) {
  AtkObject* found = atk_object_ref_accessible_child(parent, index);
  // The parent keeps its children; the test does not need a reference of its own.
  if (found) g_object_unref(found);
  return found;
}

// A snapshot of the direct children in tree order, all borrowed. Later changes to the tree do not
// reach the list, so tests fetch it again after a screen change.
std::vector<AtkObject*> children(AtkObject* parent) {
  std::vector<AtkObject*> list;
  for (int i = 0; i < atk_object_get_n_accessible_children(parent); ++i) list.push_back(child(parent, i));
  return list;
}

// atk_object_ref_state_set gives the caller a reference, so the answer is read out first and the
// set released after it.
bool has(AtkObject* object, AtkStateType state) {
  AtkStateSet* set = atk_object_ref_state_set(object);
  const bool found = atk_state_set_contains_state(set, state);
  g_object_unref(set);
  return found;
}

// A null name and an empty one both read as "", so a test that expects "" accepts either.
std::string name(AtkObject* object) {
  const char* text = atk_object_get_name(object);
  return text ? text : "";
}

// The defaulted comparison needs both role and name to match, so one EXPECT_EQ on two vectors
// checks order, roles and names together.
struct RoleAndName {
  AtkRole role;
  std::string name;
  bool operator==(const RoleAndName&) const = default;
};

// Lets GoogleTest print a mismatch as, for example, heading "Right?" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const RoleAndName& item) {
  return out << atk_role_get_name(item.role) << " \"" << item.name << '"';
}

std::vector<RoleAndName> rolesAndNames(AtkObject* parent) {
  std::vector<RoleAndName> list;
  for (AtkObject* object : children(parent)) list.push_back({atk_object_get_role(object), name(object)});
  return list;
}

// Looks at direct children only and returns the first match, or null when there is none. Of two
// children with the same name, the later one cannot be reached this way.
AtkObject* named(AtkObject* parent, const std::string& wanted) {
  for (AtkObject* object : children(parent))
    if (name(object) == wanted) return object;
  return nullptr;
}

// Searches only the frame's direct children. Null means that no survey is in the tree, which tests
// check before opening and after closing.
AtkObject* dialogOf(AtkObject* frame) {
  for (AtkObject* object : children(frame))
    if (atk_object_get_role(object) == ATK_ROLE_DIALOG) return object;
  return nullptr;
}

// Presses an object as a client would, through its single ATK action. A null object fails the
// first check without crashing, because GObject type checks answer false for null. The ASSERT
// macros leave only this helper, so the calling test carries on after such a failure.
void click(AtkObject* object) {
  ASSERT_TRUE(ATK_IS_ACTION(object));
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(object)), 1);
  ASSERT_STREQ(atk_action_get_name(ATK_ACTION(object), 0), "click");
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(object), 0));
  // The activation runs at the next turn, after the request has been answered.
  RunLoop::main().runOneTurn();
}

// State changes sent to clients, as "name: state=value".
class StateLog {
 public:
  // Connects without a signal detail, so changes of every state are logged. The unary plus turns
  // the lambda into the plain function pointer that GLib needs, and the log itself arrives as the
  // user data. The name is read when the signal comes: an object without a name gives lines that
  // start with a colon, such as ": defunct=1".
  void watch(AtkObject* object) {
    g_signal_connect(object, "state-change",
                     G_CALLBACK(+[](AtkObject* source, const char* state, gboolean value, gpointer log) {
                       static_cast<StateLog*>(log)->lines.push_back(name(source) + ": " + state + "=" +
                                                                    (value ? "1" : "0"));
                     }),
                     this);
  }
  // The whole line has to match, value included: "Submit: sensitive=1" is not found by a log that
  // only holds "Submit: sensitive=0".
  bool saw(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> lines;
};

// Built once and shared by the tests, so a test that needs other data changes a copy. Several
// expectations rest on these words: the title has 6 characters, and the two options give 5
// elements on the follow-up card together with the question, submit and close.
const Dictionary& content() {
  static const Dictionary value{
      {"homeTitle", "Right?"},
      {"homeYesOption", "Yes"},
      {"homeNoOption", "No"},
      {"noPanelDesc", "What was wrong?"},
      {"submitText", "Submit"},
      {"endTitle", "Thanks"},
      {"endDesc", "It helps."},
      {"noPanelOption", Array{Dictionary{{"value", "Too general"}}, Dictionary{{"value", "Something else"}}}},
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1"}},
  };
  return value;
}

// The content with `count` options, "Option 0" on.
Dictionary withOptions(int count) {
  // Each option's text is different, so looking a row up by its name finds exactly one. With a
  // count of 30 the texts run from "Option 0" to "Option 29".
  Array options;
  for (int i = 0; i < count; ++i) options.push_back(Dictionary{{"value", "Option " + std::to_string(i)}});
  // A copy, so that the shared content keeps its two options for the other tests. Everything but
  // the option list stays the same.
  Dictionary longer = content();
  longer["noPanelOption"] = std::move(options);
  return longer;
}

// Holds the window's reader and the bridge built on both. SetUp does not start the bridge: each
// test does so itself, after it has put its own views, screen size or text scale in place. Tests
// with several cases call TearDown and SetUp between them to begin each on a fresh window.
class BridgeTest : public test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // Comes after the base class's set-up, since the reader is built on the fixture's window.
    reader = std::make_unique<ScreenReader>(window);
    // Reset here because some tests run SetUp several times and expect exactly one callback, or
    // none, in each pass.
    callbacks = 0;
  }
  void TearDown() override {
    // Taken down in the reverse order of making: the bridge was given the reader and the window,
    // so it goes before either of them.
    bridge.reset();
    reader.reset();
    PopupTest::TearDown();
  }

  // Starts a bridge on the present window and reader and refreshes the two borrowed pointers tests
  // begin from. They belong to this bridge, so a pass that makes a new bridge calls this again
  // before using them.
  void startBridge() {
    atspi::BridgeOptions options;
    options.applicationName = "test-host";
    options.windowTitle = "Test window";
    // The window's corner is at (100, 50) on the screen and one point is 2 pixels. A view at x =
    // 10 is therefore expected at 20 in window coordinates and at 10 * 2 + 100 = 120 in screen
    // coordinates. A corner other than zero and a scale other than 1 make a forgotten step show.
    options.placement = [] { return atspi::WindowPlacement{100, 50, 2}; };
    bridge = atspi::BridgeTesting::startDetached(window, *reader, options);
    ASSERT_TRUE(bridge);
    application = static_cast<AtkObject*>(atspi::BridgeTesting::applicationAccessible(*bridge));
    frame = child(application, 0);
  }

  // Opens the survey the way a host does, by target and action name through the router, and counts
  // each call of the host's callback. One turn is run before returning, as tests read the tree
  // straight afterwards.
  void openSurvey(const Dictionary& shown = content()) {
    const HostCallback callback = [this](const std::optional<Dictionary>&) { ++callbacks; };
    Router::shared().perform("DIZivadoVevadiro.Target_Survey",
                             "Action_Show:", Dictionary{{"content", shown}, {"callback", callback}});
    RunLoop::main().runOneTurn();
  }

  std::unique_ptr<ScreenReader> reader;
  std::unique_ptr<atspi::Bridge> bridge;
  AtkObject* application = nullptr;
  AtkObject* frame = nullptr;
  int callbacks = 0;
};

TEST_F(BridgeTest, TheSurveyIsAModalDialogReadInOrder) {
  startBridge();
  EXPECT_EQ(atk_get_root(), application);
  EXPECT_EQ(name(application), "test-host");
  EXPECT_EQ(atk_object_get_role(application), ATK_ROLE_APPLICATION);
  ASSERT_EQ(atk_object_get_n_accessible_children(application), 1);
  EXPECT_EQ(atk_object_get_role(frame), ATK_ROLE_FRAME);
  EXPECT_EQ(name(frame), "Test window");
  // The check before opening: the dialog found below can then only have come from the survey.
  EXPECT_EQ(dialogOf(frame), nullptr);

  openSurvey();
  AtkObject* dialog = dialogOf(frame);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(atk_object_get_parent(dialog), frame);
  EXPECT_TRUE(has(dialog, ATK_STATE_MODAL));
  EXPECT_TRUE(has(dialog, ATK_STATE_ACTIVE));
  // Its title is its heading's, said as focus lands there, and not again as the dialog's name.
  EXPECT_EQ(name(dialog), "");
  EXPECT_EQ(rolesAndNames(dialog),
            (std::vector<RoleAndName>{
                {ATK_ROLE_HEADING, "Right?"}, {ATK_ROLE_PUSH_BUTTON, "Yes"}, {ATK_ROLE_PUSH_BUTTON, "No"}}));
  // The same order and frames as the headless reader's.
  const auto elements = reader->elements();
  const auto objects = children(dialog);
  ASSERT_EQ(objects.size(), elements.size());
  // Pairs each object with the reader's element at the same index. Other tests depend on this
  // match when they use an object's index to find its element.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(name(objects[i]));
    EXPECT_EQ(atk_object_get_index_in_parent(objects[i]), static_cast<int>(i));
    EXPECT_EQ(atk_object_get_parent(objects[i]), dialog);
    const CGRect f = elements[i].frame;
    gint x, y, w, h;
    atk_component_get_extents(ATK_COMPONENT(objects[i]), &x, &y, &w, &h, ATK_XY_SCREEN);
    // ATK extents are whole numbers, so the expected value is rounded from the scaled point value
    // in the same way for position and size.
    EXPECT_EQ(x, std::lround(f.minX() * 2 + 100));
    EXPECT_EQ(y, std::lround(f.minY() * 2 + 50));
    EXPECT_EQ(w, std::lround(f.width() * 2));
    EXPECT_EQ(h, std::lround(f.height() * 2));
    atk_component_get_extents(ATK_COMPONENT(objects[i]), &x, &y, &w, &h, ATK_XY_WINDOW);
    // Window coordinates keep the scale and leave out the window's corner on the screen.
    EXPECT_EQ(x, std::lround(f.minX() * 2));
    EXPECT_EQ(y, std::lround(f.minY() * 2));
    EXPECT_TRUE(has(objects[i], ATK_STATE_ENABLED));
    EXPECT_TRUE(has(objects[i], ATK_STATE_SHOWING));
  }
  // Focus is the reader's: the question, first.
  EXPECT_TRUE(has(objects[0], ATK_STATE_FOCUSED));
  EXPECT_FALSE(has(objects[1], ATK_STATE_FOCUSED));
  ASSERT_TRUE(ATK_IS_TEXT(objects[0]));
  // An end of -1 means up to the end of the text. The string belongs to the caller and is released
  // with g_free.
  gchar* text = atk_text_get_text(ATK_TEXT(objects[0]), 0, -1);
  EXPECT_STREQ(text, "Right?");
  g_free(text);
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(objects[0])), 6);
  // Only the heading offers the text interface; a button is read by its name and pressed by its
  // action.
  EXPECT_FALSE(ATK_IS_TEXT(objects[1]));
}

// Every way through by click answers with the tracking calls the same way by taps makes.
TEST_F(BridgeTest, ClickingThroughTracksAsTapsDo) {
  // One way through the survey, as the names of the elements to press in order. The name is looked
  // up in the dialog anew at each step, since a press may replace the panel.
  struct Path {
    const char* name;
    std::vector<std::string> presses;
  };
  const Path paths[] = {
      {"yes", {"Yes"}},
      {"no, an option, submit", {"No", "Something else", "Submit"}},
      {"no, then close", {"No", "Close"}},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    std::vector<std::string> byTaps, byClicks;
    // Runs the same presses twice, first as taps on the window and then as clicks through ATK, and
    // keeps the tracking lines of each pass to compare them.
    for (const bool clicks : {false, true}) {
      // GoogleTest has already run SetUp once, so each pass first takes down what is there. The
      // last pass is taken down by GoogleTest itself.
      TearDown();
      SetUp();
      startBridge();
      openSurvey();
      for (const auto& label : path.presses) {
        SCOPED_TRACE(label);
        AtkObject* target = named(dialogOf(frame), label);
        ASSERT_TRUE(target);
        if (clicks) {
          click(target);
        } else {
          // The object's index in the dialog is also its element's index in the reader's list, so
          // the tap goes to the activation point of the very element that the other pass clicks.
          const auto point =
              reader->elements()[static_cast<std::size_t>(atk_object_get_index_in_parent(target))]
                  .view->accessibilityActivationPoint();
          window->sendTap(point);
          RunLoop::main().runOneTurn();
        }
      }
      // Long enough for the end panel to time out and the popup to leave, so that the callback has
      // come whichever path was taken.
      RunLoop::main().advance(2.5);
      EXPECT_EQ(callbacks, 1);
      (clicks ? byClicks : byTaps) = trackingLines();
    }
    // Without this, two passes that tracked nothing at all would compare as equal.
    EXPECT_FALSE(byTaps.empty());
    EXPECT_EQ(byClicks, byTaps);
  }
}

// Goes from the question to the follow-up card, checks the group and the disabled submit button
// there, then chooses one option and after it the other. The same object pointers are used before
// and after each choice, so the objects have to survive a change of state.
TEST_F(BridgeTest, OptionsAreOneRadioGroupAndSubmitWaitsForAChoice) {
  startBridge();
  openSurvey();
  StateLog log;
  click(named(dialogOf(frame), "No"));
  AtkObject* dialog = dialogOf(frame);
  ASSERT_TRUE(dialog);
  const auto objects = children(dialog);
  ASSERT_EQ(objects.size(), 5u);  // question, two options, submit, close
  EXPECT_EQ(atk_object_get_role(objects[0]), ATK_ROLE_HEADING);
  EXPECT_TRUE(has(objects[0], ATK_STATE_FOCUSED)) << "focus moved to the follow-up question";
  // Its level, which screen readers say and braille shows.
  AtkAttributeSet* attributes = atk_object_get_attributes(objects[0]);
  std::string level;
  for (GSList* item = attributes; item; item = item->next)
    if (std::string(static_cast<AtkAttribute*>(item->data)->name) == "level")
      level = static_cast<AtkAttribute*>(item->data)->value;
  atk_attribute_set_free(attributes);
  EXPECT_EQ(level, "2");
  AtkObject* submit = named(dialog, "Submit");
  ASSERT_TRUE(submit);
  EXPECT_EQ(atk_object_get_role(submit), ATK_ROLE_PUSH_BUTTON);
  // ATK has two states for a usable control. Both must be off here, as clients may look at either
  // one.
  EXPECT_FALSE(has(submit, ATK_STATE_SENSITIVE));
  EXPECT_FALSE(has(submit, ATK_STATE_ENABLED));
  std::vector<AtkObject*> radios;
  for (AtkObject* object : objects)
    if (atk_object_get_role(object) == ATK_ROLE_RADIO_BUTTON) radios.push_back(object);
  ASSERT_EQ(radios.size(), 2u);
  for (AtkObject* radio : radios) {
    EXPECT_TRUE(has(radio, ATK_STATE_CHECKABLE));
    EXPECT_FALSE(has(radio, ATK_STATE_CHECKED));
    AtkRelationSet* relations = atk_object_ref_relation_set(radio);
    AtkRelation* group = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_MEMBER_OF);
    ASSERT_TRUE(group);
    // The target array belongs to the relation, so it is read before the relation set is released.
    GPtrArray* members = atk_relation_get_target(group);
    // Last first, as GTK lists them and as screen readers count places in a group.
    ASSERT_EQ(members->len, 2u);
    EXPECT_EQ(members->pdata[0], radios[1]);
    EXPECT_EQ(members->pdata[1], radios[0]);
    g_object_unref(relations);
    // Watching starts before anything is chosen, so the log holds the changes that the two clicks
    // below cause.
    log.watch(radio);
  }
  log.watch(submit);
  // With an option focused, the dialog's places are its group's: the first option is 1 of 2.
  ASSERT_TRUE(atk_component_grab_focus(ATK_COMPONENT(radios[0])));
  // Focus was moved outside a run-loop turn, so the bridge is brought up to date by hand before
  // the dialog's relations are read.
  bridge->update();
  AtkRelationSet* places = atk_object_ref_relation_set(dialog);
  AtkRelation* parentOf = atk_relation_set_get_relation_by_type(places, ATK_RELATION_NODE_PARENT_OF);
  ASSERT_TRUE(parentOf);
  ASSERT_EQ(atk_relation_get_target(parentOf)->len, 2u);
  // Here the first option comes first, the opposite of the order in the radio buttons' own
  // member-of relation.
  EXPECT_EQ(atk_relation_get_target(parentOf)->pdata[0], radios[0]);
  g_object_unref(places);
  EXPECT_EQ(atk_object_get_role(objects[4]), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(name(objects[4]), "Close");

  // The second option is chosen first, so that a bridge which simply marked the first one would
  // fail.
  click(radios[1]);
  EXPECT_TRUE(has(radios[1], ATK_STATE_CHECKED));
  EXPECT_FALSE(has(radios[0], ATK_STATE_CHECKED));
  EXPECT_TRUE(has(submit, ATK_STATE_SENSITIVE));
  EXPECT_TRUE(log.saw(name(radios[1]) + ": checked=1")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.saw("Submit: sensitive=1")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.saw(name(radios[1]) + ": focused=1")) << "the click focused it";

  // The other option taken instead: the first is unchecked, and clients hear it.
  click(radios[0]);
  // The choice has to move as one step: a group with both options checked, or with none, fails one
  // of these two lines.
  EXPECT_TRUE(has(radios[0], ATK_STATE_CHECKED));
  EXPECT_FALSE(has(radios[1], ATK_STATE_CHECKED));
  EXPECT_TRUE(log.saw(name(radios[1]) + ": checked=0"));
}

// Follows one dialog object through the whole life of a survey: question, end panel, popup gone,
// bridge gone. The extra reference lets the test read it after it has left the tree.
TEST_F(BridgeTest, TheEndIsAnnouncedAndTheDialogLeavesWhenTheSurveyCloses) {
  startBridge();
  openSurvey();
  AtkObject* home = dialogOf(frame);
  ASSERT_TRUE(home);
  g_object_ref(home);  // as a client holds it
  StateLog log;
  log.watch(home);
  std::vector<std::string> added;
  // The "add" detail leaves out removals. Each entry is the role's name and the object's name, for
  // example "notification It helps.".
  g_signal_connect(frame, "children-changed::add",
                   G_CALLBACK(+[](AtkObject*, guint, AtkObject* object, gpointer list) {
                     static_cast<std::vector<std::string>*>(list)->push_back(
                         std::string(atk_role_get_name(atk_object_get_role(object))) + " " + name(object));
                   }),
                   &added);
  click(named(home, "Yes"));
  // The title is heard as focus lands on it; only the description is announced.
  EXPECT_EQ(added, (std::vector<std::string>{"notification It helps."}));
  AtkObject* end = dialogOf(frame);
  ASSERT_TRUE(end);
  EXPECT_EQ(end, home) << "the same popup, another panel";
  EXPECT_EQ(rolesAndNames(end).front(), (RoleAndName{ATK_ROLE_HEADING, "Thanks"}));

  RunLoop::main().advance(2.5);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(dialogOf(frame), nullptr);
  // What is left is the host screen's (nothing here) and no announcement of the screen before.
  EXPECT_EQ(atk_object_get_n_accessible_children(frame), 0);
  // The dialog kept by the test has let go of its elements too, so a client walking down from it
  // finds nothing.
  EXPECT_EQ(atk_object_get_n_accessible_children(home), 0);
  // It had the focus inside it: it stays readable, out of the tree, until focus moves on, and clients
  // are not told it went defunct.
  EXPECT_FALSE(has(home, ATK_STATE_DEFUNCT));
  // The dialog has no name, so its log lines begin with the colon.
  EXPECT_FALSE(log.saw(": defunct=1"));
  bridge.reset();
  // Nothing lingers beyond the bridge itself: ending it makes the object defunct even though focus
  // has not moved since.
  EXPECT_TRUE(has(home, ATK_STATE_DEFUNCT));
  g_object_unref(home);
}

// A client says what the old and the new focus do not share: the element focused when its screen went
// stays alive and in its dialog's place until focus moves again, then goes defunct.
TEST_F(BridgeTest, TheFocusOfAScreenThatWentLingersUntilFocusMovesOn) {
  startBridge();
  openSurvey();
  AtkObject* dialog = dialogOf(frame);
  ASSERT_TRUE(dialog);
  AtkObject* no = named(dialog, "No");
  ASSERT_TRUE(no);
  // Held by the test, since the button is read after its panel has been replaced and again after
  // it has gone defunct.
  g_object_ref(no);
  // Puts the focus on the button itself first. Otherwise it would still be on the question, and
  // the question would be the element that lingers.
  ASSERT_TRUE(atk_component_grab_focus(ATK_COMPONENT(no)));
  bridge->update();
  ASSERT_TRUE(has(no, ATK_STATE_FOCUSED));
  click(no);
  bridge->update();
  ASSERT_EQ(dialogOf(frame), dialog);
  EXPECT_EQ(named(dialog, "No"), nullptr) << "out of the tree";
  EXPECT_FALSE(has(no, ATK_STATE_DEFUNCT));
  EXPECT_FALSE(has(no, ATK_STATE_FOCUSED));
  // The link goes one way only: the button still names the dialog as its parent, while the dialog
  // no longer lists it as a child.
  EXPECT_EQ(atk_object_get_parent(no), dialog);
  EXPECT_EQ(name(no), "No");
  // Moving the focus within the new panel ends the wait, and the update that follows retires the
  // old button.
  ASSERT_TRUE(reader->focusNext());
  bridge->update();
  EXPECT_TRUE(has(no, ATK_STATE_DEFUNCT));
  g_object_unref(no);
}

TEST_F(BridgeTest, RolesAndStatesFollowTraits) {
  // One view and what its object must report. "enabled" is checked against both the enabled and
  // the sensitive state, "text" says whether the text interface is offered, and "description" is
  // the accessibility hint, empty when there is none.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<UIView>()> make;
    AtkRole role;
    bool enabled, text;
    std::string description;
  };
  const auto plainLabel = [] {
    auto label = UILabel::create();
    label->setText("Plain");
    return label;
  };
  // Each view comes from a function so that it is made after the fixture has been renewed for its
  // case, not while the table is built.
  const Case cases[] = {
      {"a label", [&] { return std::shared_ptr<UIView>(plainLabel()); }, ATK_ROLE_LABEL, true, true, ""},
      {"a heading with a hint",
       [&] {
         auto label = plainLabel();
         label->setAccessibilityTraits(UIAccessibilityTraitHeader);
         label->setAccessibilityHint("Read first");
         return std::shared_ptr<UIView>(label);
       },
       ATK_ROLE_HEADING, true, true, "Read first"},
      {"a disabled button",
       [] {
         auto button = UIButton::buttonWithType();
         button->setTitle("Plain");
         button->setEnabled(false);
         return std::shared_ptr<UIView>(button);
       },
       ATK_ROLE_PUSH_BUTTON, false, false, ""},
      {"a labelled image",
       [] {
         auto image = UIImageView::create();
         image->setAccessibilityLabel("Plain");
         return std::shared_ptr<UIView>(image);
       },
       ATK_ROLE_IMAGE, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto view = c.make();
    view->setFrame(CGRectMake(10, 20, 100, 30));
    // No survey is opened in this test, so the view is the only element and hangs directly below
    // the frame instead of in a dialog.
    window->addSubview(view);
    startBridge();
    ASSERT_EQ(atk_object_get_n_accessible_children(frame), 1);
    AtkObject* object = child(frame, 0);
    EXPECT_EQ(atk_object_get_role(object), c.role);
    EXPECT_EQ(name(object), "Plain");
    EXPECT_STREQ(atk_object_get_description(object), c.description.c_str());
    EXPECT_EQ(has(object, ATK_STATE_ENABLED), c.enabled);
    EXPECT_EQ(has(object, ATK_STATE_SENSITIVE), c.enabled);
    EXPECT_EQ(ATK_IS_TEXT(object), c.text);
    // Holds for each case in the table: plain labels and the disabled button have an action and
    // can take the focus too.
    EXPECT_TRUE(ATK_IS_ACTION(object));
    EXPECT_TRUE(has(object, ATK_STATE_FOCUSABLE));
  }
}

TEST_F(BridgeTest, TextIsCountedInCharacters) {
  auto label = UILabel::create();
  label->setText("Zürich 東京 ok");
  label->setFrame(CGRectMake(10, 20, 200, 30));
  window->addSubview(label);
  startBridge();
  AtkText* text = ATK_TEXT(child(frame, 0));
  // Counts 6 + 1 + 2 + 1 + 2 = 12 characters. In UTF-8 the same text takes 17 bytes, so a bridge
  // that counted bytes would fail here and in every slice after the first letter.
  EXPECT_EQ(atk_text_get_character_count(text), 12);
  EXPECT_EQ(atk_text_get_character_at_offset(text, 1), gunichar{0xFC});
  // An offset past the end gives the zero character, not the last one and not a failure.
  EXPECT_EQ(atk_text_get_character_at_offset(text, 99), gunichar{0});
  struct Slice {
    int start, end;
    const char* text;
  };
  for (const auto& slice : {Slice{0, 6, "Zürich"}, Slice{7, 9, "東京"}, Slice{10, -1, "ok"}}) {
    gchar* got = atk_text_get_text(text, slice.start, slice.end);
    EXPECT_STREQ(got, slice.text) << slice.start << ".." << slice.end;
    g_free(got);
  }
  gint start = 0, end = 0;
  // Offset 8 is the second character of the middle word. The slice starts at the word, 7, and runs
  // to the start of the next, 10, so it takes the space along.
  gchar* word = atk_text_get_string_at_offset(text, 8, ATK_TEXT_GRANULARITY_WORD, &start, &end);
  EXPECT_STREQ(word, "東京 ");
  EXPECT_EQ(start, 7);
  EXPECT_EQ(end, 10);
  g_free(word);
}

// ATK's key event listeners (atk-bridge's passes keys on to screen readers) hear each key with what
// X would report; any of them consuming it tells the window to leave it.
TEST_F(BridgeTest, KeysGoToAtksKeyListenersWhichMayConsumeThem) {
  startBridge();
  // A copy of the event's fields, with the text copied into a string of its own, so that it can be
  // compared after the listener has returned.
  struct Heard {
    gint type;
    guint state, keyval;
    std::string text;
    guint16 keycode;
    guint32 time;
    bool operator==(const Heard&) const = default;
  };
  // Passed to ATK as the user data, so one function without captures serves both listeners, and
  // each can be told by itself whether to consume.
  struct Listener {
    std::vector<Heard> heard;
    bool consume = false;
  } first, second;
  const AtkKeySnoopFunc snoop = [](AtkKeyEventStruct* event, gpointer data) -> gint {
    auto* listener = static_cast<Listener*>(data);
    listener->heard.push_back({event->type, event->state, event->keyval,
                               std::string(event->string, static_cast<std::size_t>(event->length)),
                               event->keycode, event->timestamp});
    return listener->consume ? TRUE : FALSE;
  };
  const guint firstId = atk_add_key_event_listener(snoop, &first);
  const guint secondId = atk_add_key_event_listener(snoop, &second);
  ASSERT_NE(firstId, 0u);
  ASSERT_NE(firstId, secondId);

  DesktopKeyEvent key;
  key.keysym = 0xFF8D;
  key.keycode = 104;
  key.text = "KP_Enter";
  key.modifiers = kDesktopShift;
  key.time = 77;
  // The press: neither listener consumes it, so the window may handle the key. For the release
  // below, the second one alone consumes it, and that is enough to turn the answer to true.
  EXPECT_FALSE(bridge->key(key));
  second.consume = true;
  key.pressed = false;
  EXPECT_TRUE(bridge->key(key));
  const std::vector<Heard> both{{ATK_KEY_EVENT_PRESS, kDesktopShift, 0xFF8D, "KP_Enter", 104, 77},
                                {ATK_KEY_EVENT_RELEASE, kDesktopShift, 0xFF8D, "KP_Enter", 104, 77}};
  EXPECT_EQ(first.heard, both) << "every listener hears the key, consumed or not";
  EXPECT_EQ(second.heard, both);

  // After this only the first listener hears the third event, which is why the counts below are 3
  // and 2.
  atk_remove_key_event_listener(secondId);
  EXPECT_FALSE(bridge->key(key)) << "a removed listener consumes nothing";
  EXPECT_EQ(second.heard.size(), 2u);
  EXPECT_EQ(first.heard.size(), 3u);
  atk_remove_key_event_listener(firstId);
}

// Every granularity and legacy boundary answers its slice; what no text has is refused, never aborted on
// (at-spi2-atk falls back to a call that aborts on an unknown granularity when the answer is null).
TEST_F(BridgeTest, TextAnswersEveryGranularityAndBoundaryAndRefusesTheRest) {
  auto label = UILabel::create();
  // Zero lifts the limit on lines, as in UIKit, since this text has a line break in it.
  label->setNumberOfLines(0);
  label->setText("Hi there. Next one\nLast");
  label->setFrame(CGRectMake(10, 20, 300, 60));
  window->addSubview(label);
  startBridge();
  AtkText* text = ATK_TEXT(child(frame, 0));
  // Picks the ATK function for a case. The same "kind" number is read as a granularity for String
  // and as a boundary for the other three.
  enum Call { At, Before, After, String };
  struct Case {
    Call call;
    int offset, kind;
    const char* text;
    int start, end;
  };
  constexpr int kUnknown = 99;
  // The text has 23 characters: words start at 0, 3, 10, 15 and 19, and the line break is at 18.
  // Offset 4 lies in "there.", so its word by starts runs from 3 to 10 with the space. By word
  // ends it runs from 2, where "Hi" ends, to 8, which gives " there". Offset 23, just past the
  // last character, is still answered; 24 is refused.
  const Case cases[] = {
      {String, 1, ATK_TEXT_GRANULARITY_CHAR, "i", 1, 2},
      {String, 23, ATK_TEXT_GRANULARITY_CHAR, "", 23, 23},
      {String, 1, ATK_TEXT_GRANULARITY_WORD, "Hi ", 0, 3},
      {String, 4, ATK_TEXT_GRANULARITY_WORD, "there. ", 3, 10},
      {String, 23, ATK_TEXT_GRANULARITY_WORD, "Last", 19, 23},
      {String, 12, ATK_TEXT_GRANULARITY_SENTENCE, "Next one\n", 10, 19},
      {String, 5, ATK_TEXT_GRANULARITY_LINE, "Hi there. Next one\n", 0, 19},
      {String, 20, ATK_TEXT_GRANULARITY_LINE, "Last", 19, 23},
      {String, 20, ATK_TEXT_GRANULARITY_PARAGRAPH, "Last", 19, 23},
      {At, 0, ATK_TEXT_BOUNDARY_CHAR, "H", 0, 1},
      {Before, 0, ATK_TEXT_BOUNDARY_CHAR, "", 0, 0},
      {After, 22, ATK_TEXT_BOUNDARY_CHAR, "", 23, 23},
      {At, 4, ATK_TEXT_BOUNDARY_WORD_START, "there. ", 3, 10},
      {Before, 4, ATK_TEXT_BOUNDARY_WORD_START, "Hi ", 0, 3},
      {After, 4, ATK_TEXT_BOUNDARY_WORD_START, "Next ", 10, 15},
      {At, 4, ATK_TEXT_BOUNDARY_WORD_END, " there", 2, 8},
      {At, 12, ATK_TEXT_BOUNDARY_SENTENCE_START, "Next one\n", 10, 19},
      {At, 2, ATK_TEXT_BOUNDARY_SENTENCE_END, "Hi there.", 0, 9},
      {At, 3, ATK_TEXT_BOUNDARY_LINE_START, "Hi there. Next one\n", 0, 19},
      {At, 20, ATK_TEXT_BOUNDARY_LINE_END, "\nLast", 18, 23},
      {After, 3, ATK_TEXT_BOUNDARY_LINE_START, "Last", 19, 23},
      // Refused: no text, both ends -1.
      {String, -1, kUnknown, "", -1, -1},
      {String, -1, ATK_TEXT_GRANULARITY_WORD, "", -1, -1},
      {String, G_MININT, ATK_TEXT_GRANULARITY_CHAR, "", -1, -1},
      {String, 24, ATK_TEXT_GRANULARITY_CHAR, "", -1, -1},
      {String, G_MAXINT, ATK_TEXT_GRANULARITY_LINE, "", -1, -1},
      {String, 0, kUnknown, "", -1, -1},
      {At, 0, kUnknown, "", -1, -1},
      {Before, G_MAXINT, ATK_TEXT_BOUNDARY_WORD_START, "", -1, -1},
      {After, 0, -5, "", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "call " << c.call << " at " << c.offset << " kind " << c.kind);
    // No case expects 7 at both ends, so an answer that leaves the two untouched is caught.
    gint start = 7, end = 7;
    gchar* got = nullptr;
    // The legacy calls, as at-spi2-atk still makes them.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    switch (c.call) {
      case String:
        got = atk_text_get_string_at_offset(text, c.offset, static_cast<AtkTextGranularity>(c.kind), &start,
                                            &end);
        break;
      case At:
        got = atk_text_get_text_at_offset(text, c.offset, static_cast<AtkTextBoundary>(c.kind), &start, &end);
        break;
      case Before:
        got = atk_text_get_text_before_offset(text, c.offset, static_cast<AtkTextBoundary>(c.kind), &start,
                                              &end);
        break;
      case After:
        got = atk_text_get_text_after_offset(text, c.offset, static_cast<AtkTextBoundary>(c.kind), &start,
                                             &end);
        break;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    ASSERT_TRUE(got);
    EXPECT_STREQ(got, c.text);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    g_free(got);
  }
  // Slices clamp to the text (ATK itself answers null for some).
  for (const auto& [from, to] : {std::pair{-5, 2}, {G_MININT, G_MAXINT}, {30, 40}, {5, 1}, {G_MAXINT, -1}}) {
    gchar* got = atk_text_get_text(text, from, to);
    if (got) {
      EXPECT_LE(std::strlen(got), std::strlen("Hi there. Next one\nLast"));
    }
    g_free(got);
  }
  EXPECT_EQ(atk_text_get_character_at_offset(text, G_MININT), gunichar{0});
}

// Every call ATK lets a client make, with hostile arguments, on one object.
void callEverything(AtkObject* object) {
  const gint numbers[] = {-1, G_MININT, G_MAXINT, 0, 3};
  // Cast in turn to coordinate types, scroll types, granularities and boundaries. The list holds
  // real values of these and, with 99 and -1, some that none of them has.
  const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 99, -1};
  atk_object_get_name(object);
  atk_object_get_description(object);
  atk_object_get_parent(object);
  atk_object_get_n_accessible_children(object);
  atk_object_get_index_in_parent(object);
  atk_object_get_role(object);
  g_object_unref(atk_object_ref_state_set(object));
  g_object_unref(atk_object_ref_relation_set(object));
  atk_attribute_set_free(atk_object_get_attributes(object));
  for (const gint n : numbers)
    if (AtkObject* found = atk_object_ref_accessible_child(object, n)) g_object_unref(found);
  gint x, y, w, h;
  if (ATK_IS_COMPONENT(object)) {
    AtkComponent* component = ATK_COMPONENT(object);
    for (const int coords : kinds) {
      atk_component_get_extents(component, &x, &y, &w, &h, static_cast<AtkCoordType>(coords));
      for (const gint n : numbers) {
        atk_component_contains(component, n, n, static_cast<AtkCoordType>(coords));
        if (AtkObject* at =
                atk_component_ref_accessible_at_point(component, n, n, static_cast<AtkCoordType>(coords)))
          g_object_unref(at);
        atk_component_set_extents(component, n, n, n, n, static_cast<AtkCoordType>(coords));
      }
      atk_component_scroll_to(component, static_cast<AtkScrollType>(coords));
    }
    atk_component_get_layer(component);
    atk_component_get_mdi_zorder(component);
    atk_component_get_alpha(component);
    // More than a read: it asks for the focus, so another element may have it after the walk than
    // before.
    atk_component_grab_focus(component);
  }
  if (ATK_IS_ACTION(object)) {
    AtkAction* action = ATK_ACTION(object);
    atk_action_get_n_actions(action);
    // The names of action 0 are read like the others, but it is not performed: doing so would
    // press Yes, No or Close in the middle of the walk and change the screen under the test.
    for (const gint n : numbers) {
      atk_action_get_name(action, n);
      atk_action_get_localized_name(action, n);
      atk_action_get_description(action, n);
      atk_action_get_keybinding(action, n);
      // The one real action is the walk's own.
      if (n != 0) atk_action_do_action(action, n);
    }
  }
  if (ATK_IS_TEXT(object)) {
    AtkText* text = ATK_TEXT(object);
    gint start, end;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (const gint n : numbers) {
      for (const int kind : kinds) {
        g_free(atk_text_get_string_at_offset(text, n, static_cast<AtkTextGranularity>(kind), &start, &end));
        const auto boundary = static_cast<AtkTextBoundary>(kind);
        g_free(atk_text_get_text_at_offset(text, n, boundary, &start, &end));
        g_free(atk_text_get_text_before_offset(text, n, boundary, &start, &end));
        g_free(atk_text_get_text_after_offset(text, n, boundary, &start, &end));
        atk_text_get_character_extents(text, n, &x, &y, &w, &h, static_cast<AtkCoordType>(kind));
        atk_text_get_offset_at_point(text, n, n, static_cast<AtkCoordType>(kind));
      }
      for (const gint m : numbers) {
        g_free(atk_text_get_text(text, n, m));
        atk_text_add_selection(text, n, m);
        atk_text_set_selection(text, n, n, m);
      }
      atk_text_get_character_at_offset(text, n);
      atk_attribute_set_free(atk_text_get_run_attributes(text, n, &start, &end));
      g_free(atk_text_get_selection(text, n, &start, &end));
      atk_text_remove_selection(text, n);
      atk_text_set_caret_offset(text, n);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    atk_attribute_set_free(atk_text_get_default_attributes(text));
    atk_text_get_n_selections(text);
    atk_text_get_caret_offset(text);
    atk_text_get_character_count(text);
  }
}

// The objects under `object`, each with a reference of the caller's.
void collect(AtkObject* object, std::vector<AtkObject*>& into) {
  // A parent goes in before its children. An object that is already in the list is added again
  // with another reference, so every entry is released once, duplicates included.
  into.push_back(static_cast<AtkObject*>(g_object_ref(object)));
  for (AtkObject* each : children(object)) collect(each, into);
}

// The table on every object ever seen, held on to as a client holds them while screens change.
TEST_F(BridgeTest, HostileCallsOnEveryObjectWhileScreensChange) {
  startBridge();
  openSurvey();
  std::vector<AtkObject*> seen;
  // Adds the present tree to everything collected earlier and then calls on all of it. Objects of
  // screens that have gone are therefore called again in each later round.
  const auto hammer = [&] {
    collect(application, seen);
    for (AtkObject* object : seen) callEverything(object);
    RunLoop::main().runOneTurn();
  };
  hammer();
  // The entries before this index are the first screen's, with the application and the frame among
  // them. They are the ones looked at again once the survey has closed.
  const std::size_t home = seen.size();
  click(named(dialogOf(frame), "No"));
  hammer();
  click(named(dialogOf(frame), "Something else"));
  hammer();
  ASSERT_TRUE(named(dialogOf(frame), "Submit"));
  click(named(dialogOf(frame), "Submit"));
  hammer();
  RunLoop::main().advance(2.5);
  hammer();
  EXPECT_EQ(callbacks, 1) << "the survey ended once, as the walk's clicks took it";
  EXPECT_EQ(dialogOf(frame), nullptr);
  // Gone but for the dialog and the focus it held when it closed: they linger, out of the tree, until
  // focus moves again, as a toolkit's hidden widgets do.
  std::size_t lingering = 0;
  for (std::size_t i = 0; i < home; ++i) {
    const bool stays = seen[i] == application || seen[i] == frame;
    // The application and the frame live as long as the bridge, and defunct objects are what is
    // expected of the rest. What remains is counted and must not be listed below the frame.
    if (stays || has(seen[i], ATK_STATE_DEFUNCT)) continue;
    ++lingering;
    const auto listed = children(frame);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), seen[i]), listed.end())
        << name(seen[i]) << " is still listed";
  }
  EXPECT_LE(lingering, 2u);
  // One release for each entry, matching the reference that collecting took.
  for (AtkObject* object : seen) g_object_unref(object);
}

// Both ways of starting are refused while a bridge lives, and the public one also says why. Ending
// the first makes room again; the last bridge is a temporary that ends with its own statement.
TEST_F(BridgeTest, OneBridgeAtATime) {
  startBridge();
  EXPECT_FALSE(atspi::BridgeTesting::startDetached(window, *reader, {}));
  std::string error;
  EXPECT_FALSE(atspi::Bridge::start(window, *reader, {}, error));
  EXPECT_FALSE(error.empty());
  bridge.reset();
  EXPECT_TRUE(atspi::BridgeTesting::startDetached(window, *reader, {}));
}

// A list too long for the screen makes its rows as they come into sight; the rows not made yet are
// still radio buttons of the one group, and a click on one brings it in and chooses it.
TEST_F(BridgeTest, RowsNotMadeYetAreRadioButtonsAClickChooses) {
  useScreen(320, 568);
  // Made again after the screen changed, so that it reads the fixture's present window, and before
  // the bridge starts, because the bridge is given this reader.
  reader = std::make_unique<ScreenReader>(window);
  startBridge();
  openSurvey(withOptions(30));
  click(named(dialogOf(frame), "No"));
  AtkObject* dialog = dialogOf(frame);
  ASSERT_TRUE(dialog);
  std::vector<AtkObject*> radios;
  for (AtkObject* object : children(dialog))
    if (atk_object_get_role(object) == ATK_ROLE_RADIO_BUTTON) radios.push_back(object);
  ASSERT_EQ(radios.size(), 30u);
  AtkRelationSet* relations = atk_object_ref_relation_set(radios.back());
  AtkRelation* group = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_MEMBER_OF);
  ASSERT_TRUE(group);
  // The group counts all 30 options, so a client can say a row's place in the full list and not
  // just among the rows that are made.
  EXPECT_EQ(atk_relation_get_target(group)->len, 30u);
  g_object_unref(relations);

  // Kept as text: after the click the row is looked up afresh by its name instead of through the
  // earlier pointer.
  const std::string last = name(radios.back());
  click(radios.back());
  AtkObject* chosen = named(dialogOf(frame), last);
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(has(chosen, ATK_STATE_CHECKED));
  EXPECT_TRUE(has(named(dialogOf(frame), "Submit"), ATK_STATE_SENSITIVE));
  click(named(dialogOf(frame), "Submit"));
  const auto lines = trackingLines();
  ASSERT_GE(lines.size(), 2u);
  // The second tracking line carries the text of the chosen option in "string2", which shows that
  // the click reached that row and no other.
  EXPECT_NE(lines[1].find("\"string2\":\"" + last + "\""), std::string::npos) << lines[1];
}

// What the bridge sends and makes, counted as a client would see it: objects made, children-changed
// and state-change signals (the bus carries one message for each).
class BusCounts {
 public:
  BusCounts() {
    for (const char* type : {"DzAtspiObject", "DzAtspiElement", "DzAtspiLabel", "DzAtspiFrame"}) {
      // GLib finds a type by name only once it is registered, so the bridge is started before the
      // counts are made. The class reference keeps the class, and the changed pointers in it, in
      // place until the destructor.
      auto* klass = G_OBJECT_CLASS(g_type_class_ref(g_type_from_name(type)));
      saved_.push_back({klass, klass->constructed, klass->finalize});
      klass->constructed = +[](GObject* object) {
        ++current->objects;
        // The instance's own class picks which saved function to run, so that the real work of
        // construction is still done after counting.
        for (const auto& [saved, constructed, finalize] : current->saved_)
          if (G_OBJECT_GET_CLASS(object) == saved && constructed) constructed(object);
      };
      klass->finalize = +[](GObject* object) {
        ++current->finalized;
        for (const auto& [saved, constructed, finalize] : current->saved_)
          if (G_OBJECT_GET_CLASS(object) == saved) finalize(object);
      };
    }
    current = this;
    hooks_.push_back({g_signal_lookup("children-changed", ATK_TYPE_OBJECT),
                      g_signal_add_emission_hook(
                          g_signal_lookup("children-changed", ATK_TYPE_OBJECT), 0,
                          +[](GSignalInvocationHint*, guint, const GValue*, gpointer) -> gboolean {
                            ++current->childrenChanged;
                            // TRUE keeps the hook in place; with FALSE, GLib would remove it after
                            // the first signal.
                            return TRUE;
                          },
                          nullptr, nullptr)});
    hooks_.push_back({g_signal_lookup("state-change", ATK_TYPE_OBJECT),
                      g_signal_add_emission_hook(
                          g_signal_lookup("state-change", ATK_TYPE_OBJECT), 0,
                          +[](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
                            ++current->stateChanges;
                            // The values are the signal's arguments, led by the object that sent
                            // it: object, state name, new value. The object is kept as a bare
                            // pointer without a reference, so counting does not keep objects alive
                            // and distort the finalized count.
                            current->states.push_back(
                                {static_cast<AtkObject*>(g_value_get_object(&values[0])),
                                 g_value_get_string(&values[1]), g_value_get_boolean(&values[2]) != FALSE});
                            return TRUE;
                          },
                          nullptr, nullptr)});
  }
  ~BusCounts() {
    // The hooks go first and the class functions are restored next. The static pointer is cleared
    // last, since the callbacks read it for as long as they are installed.
    for (const auto& [signal, hook] : hooks_) g_signal_remove_emission_hook(signal, hook);
    for (const auto& [klass, constructed, finalize] : saved_) {
      klass->constructed = constructed;
      klass->finalize = finalize;
      g_type_class_unref(klass);
    }
    current = nullptr;
  }
  // Matches the object by address, not by name, so it shows that this very object was reported and
  // not another one for the same row.
  bool sent(AtkObject* object, const std::string& state, bool value) const {
    return std::any_of(states.begin(), states.end(), [&](const auto& s) {
      return s.object == object && s.state == state && s.value == value;
    });
  }

  struct State {
    AtkObject* object;
    std::string state;
    bool value;
  };
  int objects = 0, finalized = 0, childrenChanged = 0, stateChanges = 0;
  std::vector<State> states;

 private:
  static inline BusCounts* current = nullptr;
  std::vector<std::tuple<GObjectClass*, void (*)(GObject*), void (*)(GObject*)>> saved_;
  std::vector<std::pair<guint, gulong>> hooks_;
};

// A list of many options costs what shows: its rows not made have objects only once a client asks,
// and no signals of their own; choosing any row, made or not, tells the object found at its place,
// and the object a client clicked answers as the chosen option, not as defunct.
TEST_F(BridgeTest, ALongListCostsWhatShowsAndEveryRowKeepsItsObject) {
  constexpr int kOptions = 20000;
  startBridge();
  openSurvey(withOptions(kOptions));
  // Made after the survey has opened, so the objects and signals of the first card are left out of
  // the limits below.
  BusCounts counts;
  click(named(dialogOf(frame), "No"));
  AtkObject* dialog = dialogOf(frame);
  ASSERT_TRUE(dialog);
  // The question, every option, submit and close.
  ASSERT_EQ(atk_object_get_n_accessible_children(dialog), kOptions + 3);
  EXPECT_TRUE(has(dialog, ATK_STATE_MANAGES_DESCENDANTS));
  // The dialog reports 20,003 children at this point, so the limit holds only if rows out of sight
  // have no objects yet.
  EXPECT_LT(counts.objects, 50) << "objects for what shows";
  EXPECT_LT(counts.childrenChanged, 10);
  EXPECT_LT(counts.stateChanges, 200);

  // A row far down, asked for: made then, and no signal for it.
  const int far = kOptions / 2;
  const int made = counts.objects, changed = counts.childrenChanged;
  AtkObject* asked = child(dialog, far);
  ASSERT_TRUE(asked);
  EXPECT_EQ(counts.objects, made + 1);
  EXPECT_EQ(counts.childrenChanged, changed);
  EXPECT_EQ(child(dialog, far), asked) << "the same object when asked again";
  EXPECT_EQ(atk_object_get_role(asked), ATK_ROLE_RADIO_BUTTON);
  EXPECT_EQ(atk_object_get_index_in_parent(asked), far);
  // The card shows its answers in a random order, so the test cannot know which option is here. It
  // checks the start of the name and remembers the rest.
  const std::string farName = name(asked);
  EXPECT_EQ(farName.rfind("Option ", 0), 0u) << farName;
  g_object_ref(asked);  // as a client holds it

  // Clicked: its row is made and chosen, and the object the client holds is that option, checked.
  click(asked);
  EXPECT_FALSE(has(asked, ATK_STATE_DEFUNCT));
  EXPECT_TRUE(has(asked, ATK_STATE_CHECKED));
  EXPECT_EQ(name(asked), farName);
  EXPECT_TRUE(counts.sent(asked, "checked", true));
  EXPECT_EQ(child(dialog, far), asked);
  // The question is at 0 and the options at 1 to 20,000, which puts submit at 20,001 and close at
  // 20,002.
  AtkObject* submit = child(dialog, kOptions + 1);
  EXPECT_EQ(name(submit), "Submit");
  EXPECT_TRUE(has(submit, ATK_STATE_SENSITIVE));

  // Another row no client asked for, chosen by the reader far from the list's place: the object a
  // client then finds there was told it is checked; the first is told it no longer is.
  const auto elements = reader->elements();
  // Any row from 101 to 199 that is still a placeholder will do. The list is now around row 9,999,
  // far from these.
  const auto other = std::find_if(elements.begin(), elements.end(), [](const AccessibilityElement& e) {
    return e.isPlaceholder() && e.row && *e.row > 100 && *e.row < 200;
  });
  ASSERT_NE(other, elements.end());
  // The place in the reader's list is the child index in the dialog, which is how a client would
  // come to this row.
  const auto at = static_cast<int>(other - elements.begin());
  const std::string otherName = other->label.value_or("");
  ASSERT_TRUE(reader->focus(other->view, other->row));
  ASSERT_TRUE(reader->activate());
  // The reader was used directly and no turn was run, so the bridge has to be told to catch up.
  bridge->update();
  AtkObject* found = child(dialog, at);
  ASSERT_TRUE(found);
  EXPECT_EQ(name(found), otherName);
  EXPECT_TRUE(has(found, ATK_STATE_CHECKED));
  EXPECT_TRUE(counts.sent(found, "checked", true));
  EXPECT_FALSE(has(asked, ATK_STATE_CHECKED));
  EXPECT_FALSE(has(asked, ATK_STATE_DEFUNCT));
  EXPECT_TRUE(counts.sent(asked, "checked", false));
  // Still the total since the survey opened: two rows have been chosen far apart, and only the
  // rows around them have cost objects.
  EXPECT_LT(counts.objects, 100);

  // Moving through the list leaves no object behind for every row it passed.
  for (std::size_t row = 1000; row < 20000; row += 1000) {
    const auto rows = reader->elements();
    const auto placeholder = std::find_if(rows.begin(), rows.end(), [&](const AccessibilityElement& e) {
      return e.isPlaceholder() && e.row == row;
    });
    ASSERT_NE(placeholder, rows.end()) << row;
    ASSERT_TRUE(reader->focus(placeholder->view, placeholder->row));
    bridge->update();
  }
  // Made less finalized, so objects that were created and dropped on the way do not count, while
  // one kept for each row passed would.
  EXPECT_LT(counts.objects - counts.finalized, 60) << "objects alive";
  EXPECT_FALSE(has(asked, ATK_STATE_DEFUNCT)) << "the row a client asked for keeps its object";
  g_object_unref(asked);
}

// An option taller than the list's visible part is chosen however it is activated: the tap lands on the
// part of it that shows, never on what lies where its middle would be (the mask closes the survey).
TEST_F(BridgeTest, AnOptionTallerThanTheListIsChosenByEveryWayOfActivatingIt) {
  struct Case {
    const char* what;
    double textScale;
    std::string option;
  };
  // The phrase has 14 characters, so the loop stops after 72 rounds with 1,008 of them.
  std::string thousand;
  while (thousand.size() < 1000) thousand += "a long answer ";
  const Case cases[] = {
      {"60 characters at text size 3.2", 3.2, "An option that runs on and on for sixty characters in all ok"},
      {"1,000 characters at text size 1", 1.0, thousand},
  };
  for (const auto& c : cases) {
    for (const bool byClient : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (byClient ? ", the client's click" : ", the reader's activate"));
      TearDown();
      SetUp();
      // Set before the survey opens, so the card is laid out at this text size from the start.
      window->setUserSettings({.textScale = c.textScale});
      startBridge();
      Dictionary tall = content();
      tall["noPanelOption"] = Array{Dictionary{{"value", c.option}}, Dictionary{{"value", "Something else"}}};
      openSurvey(tall);
      click(named(dialogOf(frame), "No"));
      AtkObject* option = named(dialogOf(frame), c.option);
      ASSERT_TRUE(option);
      gint x, y, width, height;
      atk_component_get_extents(ATK_COMPONENT(option), &x, &y, &width, &height, ATK_XY_WINDOW);
      // The bound comes to 444 in whole numbers. The extents are scaled by 2, so the row must be
      // more than 222 points tall.
      ASSERT_GT(height, 2 * 667 / 3) << "the row is taller than the list shows";
      if (byClient) {
        click(option);
      } else {
        // The reader acts on whatever has its focus, so the option is focused first. The turn that
        // the click helper runs by itself has to be run by hand on this path.
        ASSERT_TRUE(atk_component_grab_focus(ATK_COMPONENT(option)));
        ASSERT_TRUE(reader->activate());
        RunLoop::main().runOneTurn();
      }
      // A tap that missed the row and hit the mask would have closed the survey and called the
      // host back.
      EXPECT_EQ(callbacks, 0) << "the survey is still open";
      AtkObject* chosen = named(dialogOf(frame), c.option);
      ASSERT_TRUE(chosen);
      EXPECT_TRUE(has(chosen, ATK_STATE_CHECKED));
      click(named(dialogOf(frame), "Submit"));
      const auto lines = trackingLines();
      ASSERT_GE(lines.size(), 2u);
      EXPECT_NE(lines[1].find("\"string2\":\"" + c.option + "\""), std::string::npos) << lines[1];
      EXPECT_EQ(lines[1].find("\"int2\":-1"), std::string::npos) << lines[1];
    }
  }
}

}  // namespace
}  // namespace DIZivadoVevadiro
