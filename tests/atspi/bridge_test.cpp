// The AT-SPI bridge's objects read in-process through ATK, as the bus would read them: no bus needed.

#include <DIZivadoVevadiro/atspi.h>
#include <atk/atk.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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

AtkObject* child(AtkObject* parent, int index) {
  AtkObject* found = atk_object_ref_accessible_child(parent, index);
  // The parent keeps its children; the test does not need a reference of its own.
  if (found) g_object_unref(found);
  return found;
}

std::vector<AtkObject*> children(AtkObject* parent) {
  std::vector<AtkObject*> list;
  for (int i = 0; i < atk_object_get_n_accessible_children(parent); ++i) list.push_back(child(parent, i));
  return list;
}

bool has(AtkObject* object, AtkStateType state) {
  AtkStateSet* set = atk_object_ref_state_set(object);
  const bool found = atk_state_set_contains_state(set, state);
  g_object_unref(set);
  return found;
}

std::string name(AtkObject* object) {
  const char* text = atk_object_get_name(object);
  return text ? text : "";
}

struct RoleAndName {
  AtkRole role;
  std::string name;
  bool operator==(const RoleAndName&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RoleAndName& item) {
  return out << atk_role_get_name(item.role) << " \"" << item.name << '"';
}

std::vector<RoleAndName> rolesAndNames(AtkObject* parent) {
  std::vector<RoleAndName> list;
  for (AtkObject* object : children(parent)) list.push_back({atk_object_get_role(object), name(object)});
  return list;
}

AtkObject* named(AtkObject* parent, const std::string& wanted) {
  for (AtkObject* object : children(parent))
    if (name(object) == wanted) return object;
  return nullptr;
}

AtkObject* dialogOf(AtkObject* frame) {
  for (AtkObject* object : children(frame))
    if (atk_object_get_role(object) == ATK_ROLE_DIALOG) return object;
  return nullptr;
}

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
  void watch(AtkObject* object) {
    g_signal_connect(object, "state-change",
                     G_CALLBACK(+[](AtkObject* source, const char* state, gboolean value, gpointer log) {
                       static_cast<StateLog*>(log)->lines.push_back(name(source) + ": " + state + "=" +
                                                                    (value ? "1" : "0"));
                     }),
                     this);
  }
  bool saw(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> lines;
};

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

class BridgeTest : public test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    reader = std::make_unique<ScreenReader>(window);
    callbacks = 0;
  }
  void TearDown() override {
    bridge.reset();
    reader.reset();
    PopupTest::TearDown();
  }

  void startBridge() {
    atspi::BridgeOptions options;
    options.applicationName = "test-host";
    options.windowTitle = "Test window";
    options.placement = [] { return atspi::WindowPlacement{100, 50, 2}; };
    bridge = atspi::BridgeTesting::startDetached(window, *reader, options);
    ASSERT_TRUE(bridge);
    application = static_cast<AtkObject*>(atspi::BridgeTesting::applicationAccessible(*bridge));
    frame = child(application, 0);
  }

  void openSurvey() {
    const HostCallback callback = [this](const std::optional<Dictionary>&) { ++callbacks; };
    Router::shared().perform("DIZivadoVevadiro.Target_Survey",
                             "Action_Show:", Dictionary{{"content", content()}, {"callback", callback}});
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
  EXPECT_EQ(dialogOf(frame), nullptr);

  openSurvey();
  AtkObject* dialog = dialogOf(frame);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(atk_object_get_parent(dialog), frame);
  EXPECT_TRUE(has(dialog, ATK_STATE_MODAL));
  EXPECT_TRUE(has(dialog, ATK_STATE_ACTIVE));
  EXPECT_EQ(name(dialog), "Right?");
  EXPECT_EQ(rolesAndNames(dialog),
            (std::vector<RoleAndName>{
                {ATK_ROLE_HEADING, "Right?"}, {ATK_ROLE_PUSH_BUTTON, "Yes"}, {ATK_ROLE_PUSH_BUTTON, "No"}}));
  // The same order and frames as the headless reader's.
  const auto elements = reader->elements();
  const auto objects = children(dialog);
  ASSERT_EQ(objects.size(), elements.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(name(objects[i]));
    EXPECT_EQ(atk_object_get_index_in_parent(objects[i]), static_cast<int>(i));
    EXPECT_EQ(atk_object_get_parent(objects[i]), dialog);
    const CGRect f = elements[i].frame;
    gint x, y, w, h;
    atk_component_get_extents(ATK_COMPONENT(objects[i]), &x, &y, &w, &h, ATK_XY_SCREEN);
    EXPECT_EQ(x, std::lround(f.minX() * 2 + 100));
    EXPECT_EQ(y, std::lround(f.minY() * 2 + 50));
    EXPECT_EQ(w, std::lround(f.width() * 2));
    EXPECT_EQ(h, std::lround(f.height() * 2));
    atk_component_get_extents(ATK_COMPONENT(objects[i]), &x, &y, &w, &h, ATK_XY_WINDOW);
    EXPECT_EQ(x, std::lround(f.minX() * 2));
    EXPECT_EQ(y, std::lround(f.minY() * 2));
    EXPECT_TRUE(has(objects[i], ATK_STATE_ENABLED));
    EXPECT_TRUE(has(objects[i], ATK_STATE_SHOWING));
  }
  // Focus is the reader's: the question, first.
  EXPECT_TRUE(has(objects[0], ATK_STATE_FOCUSED));
  EXPECT_FALSE(has(objects[1], ATK_STATE_FOCUSED));
  ASSERT_TRUE(ATK_IS_TEXT(objects[0]));
  gchar* text = atk_text_get_text(ATK_TEXT(objects[0]), 0, -1);
  EXPECT_STREQ(text, "Right?");
  g_free(text);
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(objects[0])), 6);
  EXPECT_FALSE(ATK_IS_TEXT(objects[1]));
}

// Every way through by click answers with the tracking calls the same way by taps makes.
TEST_F(BridgeTest, ClickingThroughTracksAsTapsDo) {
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
    for (const bool clicks : {false, true}) {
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
          const auto point =
              reader->elements()[static_cast<std::size_t>(atk_object_get_index_in_parent(target))]
                  .view->accessibilityActivationPoint();
          window->sendTap(point);
          RunLoop::main().runOneTurn();
        }
      }
      RunLoop::main().advance(2.5);
      EXPECT_EQ(callbacks, 1);
      (clicks ? byClicks : byTaps) = trackingLines();
    }
    EXPECT_FALSE(byTaps.empty());
    EXPECT_EQ(byClicks, byTaps);
  }
}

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
  AtkObject* submit = named(dialog, "Submit");
  ASSERT_TRUE(submit);
  EXPECT_EQ(atk_object_get_role(submit), ATK_ROLE_PUSH_BUTTON);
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
    GPtrArray* members = atk_relation_get_target(group);
    ASSERT_EQ(members->len, 2u);
    for (AtkObject* other : radios)
      EXPECT_TRUE(std::find(members->pdata, members->pdata + members->len, other) !=
                  members->pdata + members->len);
    g_object_unref(relations);
    log.watch(radio);
  }
  log.watch(submit);
  EXPECT_EQ(atk_object_get_role(objects[4]), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(name(objects[4]), "Close");

  click(radios[1]);
  EXPECT_TRUE(has(radios[1], ATK_STATE_CHECKED));
  EXPECT_FALSE(has(radios[0], ATK_STATE_CHECKED));
  EXPECT_TRUE(has(submit, ATK_STATE_SENSITIVE));
  EXPECT_TRUE(log.saw(name(radios[1]) + ": checked=1")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.saw("Submit: sensitive=1")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.saw(name(radios[1]) + ": focused=1")) << "the click focused it";

  // The other option taken instead: the first is unchecked, and clients hear it.
  click(radios[0]);
  EXPECT_TRUE(has(radios[0], ATK_STATE_CHECKED));
  EXPECT_FALSE(has(radios[1], ATK_STATE_CHECKED));
  EXPECT_TRUE(log.saw(name(radios[1]) + ": checked=0"));
}

TEST_F(BridgeTest, TheEndIsAnnouncedAndTheDialogLeavesWhenTheSurveyCloses) {
  startBridge();
  openSurvey();
  AtkObject* home = dialogOf(frame);
  ASSERT_TRUE(home);
  g_object_ref(home);  // as a client holds it
  std::vector<std::string> added;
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
  EXPECT_TRUE(has(home, ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_object_get_n_accessible_children(home), 0);
  g_object_unref(home);
}

TEST_F(BridgeTest, RolesAndStatesFollowTraits) {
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
  EXPECT_EQ(atk_text_get_character_count(text), 12);
  EXPECT_EQ(atk_text_get_character_at_offset(text, 1), gunichar{0xFC});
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
  struct Heard {
    gint type;
    guint state, keyval;
    std::string text;
    guint16 keycode;
    guint32 time;
    bool operator==(const Heard&) const = default;
  };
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
  EXPECT_FALSE(bridge->key(key));
  second.consume = true;
  key.pressed = false;
  EXPECT_TRUE(bridge->key(key));
  const std::vector<Heard> both{{ATK_KEY_EVENT_PRESS, kDesktopShift, 0xFF8D, "KP_Enter", 104, 77},
                                {ATK_KEY_EVENT_RELEASE, kDesktopShift, 0xFF8D, "KP_Enter", 104, 77}};
  EXPECT_EQ(first.heard, both) << "every listener hears the key, consumed or not";
  EXPECT_EQ(second.heard, both);

  atk_remove_key_event_listener(secondId);
  EXPECT_FALSE(bridge->key(key)) << "a removed listener consumes nothing";
  EXPECT_EQ(second.heard.size(), 2u);
  EXPECT_EQ(first.heard.size(), 3u);
  atk_remove_key_event_listener(firstId);
}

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
  reader = std::make_unique<ScreenReader>(window);
  startBridge();
  Array options;
  for (int i = 0; i < 30; ++i) options.push_back(Dictionary{{"value", "Option " + std::to_string(i)}});
  Dictionary longer = content();
  longer["noPanelOption"] = std::move(options);
  const HostCallback callback = [this](const std::optional<Dictionary>&) { ++callbacks; };
  Router::shared().perform("DIZivadoVevadiro.Target_Survey",
                           "Action_Show:", Dictionary{{"content", longer}, {"callback", callback}});
  RunLoop::main().runOneTurn();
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
  EXPECT_EQ(atk_relation_get_target(group)->len, 30u);
  g_object_unref(relations);

  const std::string last = name(radios.back());
  click(radios.back());
  AtkObject* chosen = named(dialogOf(frame), last);
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(has(chosen, ATK_STATE_CHECKED));
  EXPECT_TRUE(has(named(dialogOf(frame), "Submit"), ATK_STATE_SENSITIVE));
  click(named(dialogOf(frame), "Submit"));
  const auto lines = trackingLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[1].find("\"string2\":\"" + last + "\""), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace DIZivadoVevadiro
