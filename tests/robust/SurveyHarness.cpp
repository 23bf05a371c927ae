/*
 * Plays a host and a user against the survey popup, and keeps a model beside it that predicts what
 * should happen. Session opens surveys through the router, taps points in a window and moves a
 * manual clock, while a tracking sink and the host callbacks append what really happened to the
 * Opening concerned. A tap is first carried out for real, then applied to the model in State::hit,
 * and settle() compares screen, calls and callback count. Waits and turns run the loop first, then
 * State::timers, then settle(). Mismatches gather as texts in violations instead of stopping the
 * run.
 */
#include "tests/robust/SurveyHarness.h"

#include <DIZivadoVevadiro/DIZivadoVevadiro.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "diagnose/ContentKeys.h"
#include "diagnose/ProcessState.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "model/SurveyItemGroup.h"
#include "panels/SurveyChoiceView.h"
#include "panels/SurveyHomeView.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Text.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "popup/SurveyEndView.h"
#include "popup/SurveyGroupView.h"

namespace dz_robust {

using namespace DIZivadoVevadiro::platform;
using DIZivadoVevadiro::ContentKey;
using DIZivadoVevadiro::SurveyChoiceView;
using DIZivadoVevadiro::SurveyDiagnoseData;
using DIZivadoVevadiro::SurveyEndView;
using DIZivadoVevadiro::SurveyGroupView;
using DIZivadoVevadiro::SurveyHomeView;
using DIZivadoVevadiro::SurveyItem;

namespace {

// A missing key gives null, while a key present with an empty value gives a pointer to that value.
// The pointer leads into the dictionary and lives no longer than it does.
const Value* member(const Dictionary& dictionary, std::string_view key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &found->second;
}

const Value* member(const Dictionary& content, DIZivadoVevadiro::ContentKey key) {
  return member(content, DIZivadoVevadiro::contentKeyName(key));
}

// One key that is not valid UTF-8 rejects the whole dictionary, not just its entry. Null passes
// through, so a lookup with member() can be handed in unchecked.
const Dictionary* textKeyed(const Value* value) {
  const Dictionary* dictionary = value ? value->dictionary() : nullptr;
  if (!dictionary) return nullptr;
  for (const auto& entry : *dictionary)
    if (!isValidUtf8(entry.first)) return nullptr;
  return dictionary;
}

// Absent and not a text both give nullopt, but an empty text stays an empty text; callers that
// treat empty as absent test for it themselves.
std::optional<std::string> textOf(const Value* value) {
  if (!value || !value->text()) return std::nullopt;
  return *value->text();
}

const char* screenName(Screen screen) {
  switch (screen) {
    case Screen::Home:
      return "home";
    case Screen::Choice:
      return "choice";
    case Screen::End:
      return "end";
    case Screen::Closed:
      return "closed";
  }
  return "?";
}

// Visible, on screen and reachable by touch, as hit testing sees it.
bool live(const UIView& popup) {
  // Looks at the popup alone, not at its ancestors. A popup that has stopped taking touches but
  // still has a superview is not live, and called() relies on that state to tell a closing popup
  // from a removed one.
  return popup.superview() && popup.isUserInteractionEnabled() && popup.alpha() > 0;
}

// Callback entries are markers put in by the harness, without arguments, so they print as the bare
// word among the JSON lines.
std::string describe(const TrackingCall& call) {
  return call.call == "callback" ? "callback" : toJsonLine(call);
}

std::string describe(const std::vector<TrackingCall>& calls) {
  std::string text = "[";
  for (const auto& call : calls) text += (text.size() > 1 ? ", " : "") + describe(call);
  return text + "]";
}

// compare() counts a missing argument as a mismatch, so an absent text has to be expected as an
// empty Value under its key rather than by leaving the key out.
Value optionalText(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value();
}

// Field by field like the context's own equality, but a NaN number equals itself: a host may send one.
bool sameNumber(const std::optional<Number>& a, const std::optional<Number>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b || (std::isnan(a->doubleValue()) && std::isnan(b->doubleValue()));
}

bool sameContext(const SurveyDiagnoseData& a, const SurveyDiagnoseData& b) {
  // Works on copies because the numbers are cleared below and the caller's contexts must stay as
  // they are.
  SurveyDiagnoseData x = a, y = b;
  if (!sameNumber(x.passiveDiagnose(), y.passiveDiagnose()) || !sameNumber(x.integer1(), y.integer1()) ||
      !sameNumber(x.integer2(), y.integer2()))
    return false;
  // The three numbers have been compared already. With them cleared on both sides a NaN can no
  // longer make the final equality false, and that equality still covers the remaining fields.
  for (auto* c : {&x, &y}) {
    c->setPassiveDiagnose(std::nullopt);
    c->setInteger1(std::nullopt);
    c->setInteger2(std::nullopt);
  }
  return x == y;
}

// What a control stands for in the survey. The role picks the model's transition in State::hit and
// the public name in roleName().
enum class Role { HomeAnswer, Row, Submit, GroupClose, EndClose };

}  // namespace

// Works out from the raw parameters alone what the survey should make of them, so the checks do
// not lean on the code under test. When the call should not open anything it returns early, with
// the remaining fields at their defaults.
HostContent HostContent::read(const Value& params) {
  HostContent host;
  const Dictionary* parameters = params.dictionary();
  if (!parameters) return host;
  const Dictionary* content = textKeyed(member(*parameters, "content"));
  const Value* callback = member(*parameters, "callback");
  // Three things are needed: a content dictionary with readable keys, a callback value, and a
  // function actually held in it. A callback value around an empty function does not open a
  // survey.
  host.opens = content && callback && callback->callback() && *callback->callback();
  if (!host.opens) return host;
  host.yes = textOf(member(*content, ContentKey::HomeYesOption));
  host.no = textOf(member(*content, ContentKey::HomeNoOption));
  host.from = textOf(member(*content, ContentKey::From));
  auto submit = textOf(member(*content, ContentKey::SubmitText));
  // An empty submit text counts like a missing one: no button is expected.
  host.submitButton = submit && !submit->empty();
  if (const Value* list = member(*content, ContentKey::NoPanelOption); list && list->array()) {
    std::vector<std::string> values;
    // The option list is taken whole or not at all. With a first record of texts and a second that
    // holds a number, the loop stops at the second and host.options is left untouched, so the
    // first option is not expected either.
    bool wellTyped = true;
    for (const auto& element : *list->array()) {
      const Dictionary* record = textKeyed(&element);
      wellTyped =
          record && std::all_of(record->begin(), record->end(), [](auto& e) { return e.second.text(); });
      if (!wellTyped) break;
      // A record without the value key still takes its place as an empty text. Dropping it would
      // shift later positions, and those positions are what int2 reports.
      values.push_back(textOf(member(*record, DIZivadoVevadiro::kOptionValueKey)).value_or(""));
    }
    if (wellTyped) host.options = std::move(values);
  }
  // Ids follow two rules: one element that is not a text discards the list, while empty texts are
  // skipped singly. So "a", "", "b" gives two ids, and "a", 3 gives none.
  if (const Value* ids = member(*content, ContentKey::ItemIds); ids && ids->array()) {
    const Array& list = *ids->array();
    if (std::all_of(list.begin(), list.end(), [](const Value& v) { return v.text(); }))
      for (const auto& id : list)
        if (!id.text()->empty()) host.tagIds.push_back(*id.text());
  }
  if (const Value* passive = member(*content, ContentKey::PassiveDiagnose); passive && passive->number())
    host.passive = passive->number()->integerValue() == 1;
  return host;
}

// One popup as seen from both sides: events holds what was reported, expected what the model
// predicts, and compare() empties both. Popup and views are held weakly, since a strong pointer
// here would keep them alive and spoil the release check.
struct Opening {
  std::size_t index = 0;
  HostContent host;
  // Serves as an identity only: called() compares this address to find the opening, and the
  // harness does not call through it.
  const HostCallback* callback = nullptr;
  std::weak_ptr<UIView> popup;
  std::map<const UIView*, std::weak_ptr<UIView>> views;
  Screen screen = Screen::Home;       // as the oracle expects it
  RunLoop::Ticks endShownAt = 0;      // the clock's own ticks, so the model sums time as the loop does
  std::optional<std::size_t> chosen;  // host position of the selected row
  int callbacks = 0;
  int results = 0;
  // Stays -1 until settle() first finds the model closed; the release check waits for a later step
  // than this one.
  long closedAtStep = -1;
  bool released = false;
  bool checkedChoice = false;
  std::vector<TrackingCall> events;    // what happened since the last check; callbacks as "callback"
  std::vector<TrackingCall> expected;  // what the oracle expects of it
};

// Session owns this through a shared pointer, while the sink and the host callbacks hold it
// weakly, so a call that arrives after the session has gone is dropped instead of touching freed
// memory.
struct Session::State {
  std::vector<std::string> violations;
  std::vector<std::string> trace;
  std::map<std::string, long> coverage;
  // Held by pointer so that an Opening keeps its address when the vector grows. A callback may
  // open another survey in the middle of a tap, while the Control entries of that tap still point
  // at earlier openings.
  std::vector<std::unique_ptr<Opening>> openings;
  std::vector<Value> callbacks;  // keeps the callbacks handed out, so their addresses stay theirs
  std::weak_ptr<UIWindow> window;
  // Above zero while open() is inside the router, which is the only time an open event is
  // accepted. It is a depth and not a flag because a host callback may open a survey from within
  // another call.
  int performDepth = 0;
  int openEvents = 0;
  long step = 0;
  bool strict = true;  // false once two popups were open at once: they share one context
  bool finished = false;

  void fail(std::string text) {
    // Keeps the first 20 texts and drops later ones, so one early fault cannot flood the list.
    if (violations.size() < 20) violations.push_back("step " + std::to_string(step) + ": " + std::move(text));
  }

  // The result is in order of opening, so back() is the survey opened last.
  std::vector<Opening*> liveOpenings() {
    std::vector<Opening*> found;
    for (auto& opening : openings)
      if (auto popup = opening->popup.lock(); popup && live(*popup)) found.push_back(opening.get());
    return found;
  }

  // An open event arrives before open() has made its Opening record, so it is only counted here
  // and judged there. Other calls carry no hint of their survey and go to the newest live one.
  void record(const TrackingCall& call) {
    if (call.call == "SurveyTracking.open") {
      if (performDepth == 0) fail("an open event outside an opening");
      ++openEvents;
      return;
    }
    auto open = liveOpenings();
    if (open.empty()) return fail("a tracking call with no popup open: " + describe(call));
    // With two popups live the attribution is a guess, so compare() stops judging calls for the
    // rest of the session. Screens, callback counts and releases are still checked.
    if (open.size() > 1) strict = false;
    if (call.call == "SurveyTracking.result" && ++open.back()->results > 1)
      fail("a second result event for one opening");
    open.back()->events.push_back(call);
  }

  // Takes the first opening with this callback address that has not been called back yet, so one
  // callback value can serve several openings in turn. A second call for a single opening finds
  // nobody waiting and is reported.
  void called(const HostCallback* id, const std::optional<Dictionary>& argument) {
    if (argument) fail("the host callback got an argument");
    Opening* target = nullptr;
    for (auto& opening : openings)
      if (opening->callback == id && opening->callbacks == 0) {
        target = opening.get();
        break;
      }
    if (!target) return fail("a host callback with no opening waiting for it");
    ++target->callbacks;
    target->events.push_back({"callback", {}});
    // The callback has a narrow window: the popup must already refuse touches but still sit under
    // its superview. Both edges are checked here, because by the next settle() the popup may have
    // gone.
    auto popup = target->popup.lock();
    if (!popup) return fail("the callback ran after the popup was gone");
    if (live(*popup)) fail("the callback ran while the popup still took touches");
    if (!popup->superview()) fail("the callback ran after the popup left the window");
  }

  // Walks the tree breadth first, with the vector serving as a queue that grows while it is read.
  // Views noted on earlier calls stay in the map after they leave the tree, so replaced panels are
  // covered by the release check too.
  void collect(Opening& opening) {
    auto popup = opening.popup.lock();
    if (!popup) return;
    std::vector<std::shared_ptr<UIView>> views{popup};
    for (std::size_t i = 0; i < views.size(); ++i) {
      auto& slot = opening.views[views[i].get()];
      // An address may be used again by a new view once the old one is freed. An expired entry is
      // therefore overwritten, or the new view would go unwatched.
      if (slot.expired()) slot = views[i];
      for (const auto& child : views[i]->subviews()) views.push_back(child);
    }
  }

  // The panel the popup shows, as the user sees it.
  static Screen observed(const std::shared_ptr<UIView>& popup) {
    if (!popup || !live(*popup)) return Screen::Closed;
    const auto& children = popup->subviews();
    // Goes from the last subview back, since later subviews lie on top: an end panel added over a
    // card that is still present wins. A card whose panel is neither question is passed over, and
    // finding nothing counts as closed.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (std::dynamic_pointer_cast<SurveyEndView>(*it)) return Screen::End;
      if (auto card = std::dynamic_pointer_cast<SurveyGroupView>(*it)) {
        auto panel = card->contentView();
        if (std::dynamic_pointer_cast<SurveyHomeView>(panel)) return Screen::Home;
        if (std::dynamic_pointer_cast<SurveyChoiceView>(panel)) return Screen::Choice;
      }
    }
    return Screen::Closed;
  }

  // Runs once per opening, at the first tap after which the follow-up question is there, so later
  // taps do not pay again for walking a long list.
  void checkChoice(Opening& opening, SurveyChoiceView& panel, SurveyGroupView& card) {
    if (opening.checkedChoice) return;
    opening.checkedChoice = true;
    // A long list makes its rows as they come into sight; it stands for every option all the same.
    const auto& list = panel.optionList();
    std::vector<std::shared_ptr<DIZivadoVevadiro::SurveyAnswerOptionView>> made;
    if (list) {
      for (std::size_t i = 0; i < list->endMade(); ++i) made.push_back(panel.optionViewIfMade(i));
    }
    const auto& rows = list ? made : panel.optionViews();
    // For a list that makes rows on demand the number of made rows says nothing about
    // completeness, so the count comes from the list itself. Unmade rows are null in the vector
    // and skipped below.
    const std::size_t count = list ? list->rowCount() : rows.size();
    if (count != opening.host.options.size())
      fail("the follow-up question shows " + std::to_string(count) + " options of " +
           std::to_string(opening.host.options.size()));
    if (bool(panel.submitButton()) != opening.host.submitButton)
      fail("the submit button does not follow the submit text");
    if (!card.closeButton()) fail("the follow-up card has no close button");
    const auto& items = panel.randomItems();
    for (std::size_t i = 0; i < rows.size() && i < items.size(); ++i) {
      if (!rows[i]) continue;
      auto label = rows[i]->contentLabel();
      const auto& all = *panel.data()->items();
      // Rows are shown in the order of randomItems, while the host's texts are in authoring order,
      // so the item's place in items() links the two. With options A, B, C shown as C, A, B, row 0
      // is found at position 2 and must show "C".
      auto position = std::size_t(std::find(all.begin(), all.end(), items[i]) - all.begin());
      if (position < opening.host.options.size() && label->displayedText() != opening.host.options[position])
        fail("an option row does not show its option's text");
    }
  }

  void compare(Opening& opening) {
    // Both lists are emptied before the strict test, so calls from this step cannot leak into the
    // comparison of the next one even when this one is skipped.
    auto events = std::exchange(opening.events, {});
    auto expected = std::exchange(opening.expected, {});
    if (!strict) return;
    bool same = events.size() == expected.size();
    for (std::size_t i = 0; same && i < events.size(); ++i) {
      same = events[i].call == expected[i].call;
      // Only expected arguments are looked up, so an extra argument in the real call is not a
      // mismatch. Order does matter, as calls are paired by index.
      for (const auto& [key, value] : expected[i].arguments) {
        const Value* actual = events[i].argument(key);
        if (!actual) {
          same = false;
        } else if (value.number() && actual->number()) {
          // Numbers are compared by integer value, so the same count stored in different number
          // types still matches.
          same = same && value.number()->integerValue() == actual->number()->integerValue();
        } else {
          same = same && *actual == value;
        }
      }
    }
    if (!same)
      fail("opening " + std::to_string(opening.index) + " reported " + describe(events) + ", expected " +
           describe(expected));
  }

  // After every step: the oracle's screen is the one shown, the calls are the expected ones, and the
  // callback came exactly with the close.
  void settle(bool drained) {
    for (auto& slot : openings) {
      Opening& opening = *slot;
      auto popup = opening.popup.lock();
      Screen shown = observed(popup);
      if (shown != opening.screen)
        fail("opening " + std::to_string(opening.index) + " shows " + screenName(shown) + ", expected " +
             screenName(opening.screen));
      compare(opening);
      // The count must be exactly one from the close onwards and zero before it, so both an early
      // and a repeated callback show up here.
      if (opening.callbacks != (opening.screen == Screen::Closed ? 1 : 0))
        fail("opening " + std::to_string(opening.index) + " called back " +
             std::to_string(opening.callbacks) + " times, " + screenName(opening.screen));
      if (opening.screen == Screen::Closed && opening.closedAtStep < 0) opening.closedAtStep = step;
      if (shown != Screen::Closed) collect(opening);
      // Release is judged only after the loop has run, and at the earliest one step after the
      // close. A survey closed by the tap of step 7 is checked by the wait or turn of step 8,
      // which gives work queued by the close a chance to finish.
      if (drained && opening.closedAtStep >= 0 && opening.closedAtStep < step)
        checkReleased(opening, "closed");
    }
  }

  // The flag means that the check was made, not that it passed: it is set first, so a leak is
  // reported once, and only the first surviving view is named.
  void checkReleased(Opening& opening, const char* when) {
    if (opening.released) return;
    opening.released = true;
    for (const auto& [address, view] : opening.views)
      if (auto alive = view.lock()) {
        const UIView& leaked = *alive;
        fail(std::string("a ") + typeid(leaked).name() + " of opening " + std::to_string(opening.index) +
             " is still alive after the popup " + when);
        break;
      }
  }

  // Builds the calls due when an answer is final: one result, then one tag call per id in host
  // order. After "no" with host position 2 of A, B, C chosen, the result has int1 0, int2 2 and
  // string2 "C"; with nothing chosen int2 is -1 and string2 is empty.
  std::vector<TrackingCall> report(const Opening& opening, int int1,
                                   const std::optional<std::string>& string1,
                                   std::optional<std::size_t> chosen) const {
    // Without a label for the given answer nothing is reported at all, the tags included.
    if (!string1) return {};
    const HostContent& host = opening.host;
    std::optional<std::string> string2;
    if (chosen && *chosen < host.options.size()) string2 = host.options[*chosen];
    std::vector<TrackingCall> calls{{"SurveyTracking.result",
                                     {{"result", host.passive ? "PassiveDiagnose" : "Diagnose"},
                                      {"group", Value()},
                                      {"int1", int1},
                                      {"string1", *string1},
                                      {"int2", chosen ? int64_t(*chosen) : int64_t{-1}},
                                      {"string2", optionalText(string2)},
                                      {"from", optionalText(host.from)},
                                      {"message", Value()},
                                      {"id", Value()}}}};
    // The tag is true for the "no" answer, where int1 is 0, and false for "yes".
    const bool tag = int1 == 0;
    for (const auto& id : host.tagIds) {
      if (host.passive) {
        calls.push_back({"SurveyTracking.addWithTag", {{"addWithTag", tag}, {"id", id}}});
      } else {
        calls.push_back({"SurveyTracking.addTagByItemType",
                         {{"addTagByItemType", "diagnosis"}, {"tag", tag}, {"itemId", id}}});
      }
    }
    return calls;
  }

  // Moves the model on as the tapped control should move the survey. The real tap has already run
  // by now, so its calls wait in events, and the expected list set here is compared in the
  // settle() that follows.
  void hit(Opening& opening, Role role, const std::shared_ptr<SurveyItem>& item, std::size_t position) {
    auto& host = opening.host;
    const auto now = RunLoop::main().nowTicks();
    switch (role) {
      case Role::HomeAnswer: {
        const auto& name = item->eventName();
        if (name == "1") {
          if (item->title() != host.yes) fail("the yes answer does not carry the host's yes label");
          opening.screen = Screen::End;
          opening.endShownAt = now;
          opening.expected = report(opening, 1, host.yes, std::nullopt);
          ++coverage["yes"];
          ++coverage["end"];
        } else if (name == "0") {
          if (item->title() != host.no) fail("the no answer does not carry the host's no label");
          // Answering "no" expects no calls yet: the report is due only when the follow-up
          // question is submitted or closed.
          opening.screen = Screen::Choice;
          ++coverage["no"];
          ++coverage["choice"];
        } else {
          fail("a home answer named \"" + name.value_or("(absent)") + "\"");
        }
        return;
      }
      case Role::Row:
        // The model remembers the selection by host position, so a second tap that gets through to
        // the same row is caught here.
        if (opening.chosen == position) fail("a selected row took a tap");
        if (position < host.options.size() && item->desc() != host.options[position])
          fail("an option item does not carry its option's text");
        opening.chosen = position;
        ++coverage["row"];
        return;
      case Role::Submit:
        if (!opening.chosen) return fail("submit ran with nothing chosen");
        opening.screen = Screen::End;
        opening.endShownAt = now;
        opening.expected = report(opening, 0, host.no, opening.chosen);
        ++coverage["submit"];
        ++coverage["end"];
        return;
      case Role::GroupClose:
        opening.screen = Screen::Closed;
        // Closing the card gives up the selection. Even with row 2 chosen before, the report
        // expected has int2 -1 and no string2, and the callback must come after it.
        opening.expected = report(opening, 0, host.no, std::nullopt);
        opening.expected.push_back({"callback", {}});
        ++coverage["close:choice"];
        return;
      case Role::EndClose:
        opening.screen = Screen::Closed;
        // The report was already due when the end panel appeared, so closing the panel adds only
        // the callback.
        opening.expected = {{"callback", {}}};
        ++coverage["close:end"];
        return;
    }
  }

  // Closes in the model the end panels whose time is up, where reaching the deadline exactly
  // counts as up. It has to run after the loop has moved and before settle(), or the model would
  // still expect an end panel the popup has taken away.
  void timers() {
    const auto now = RunLoop::main().nowTicks();
    const auto interval = RunLoop::ticks(SurveyEndView::kDisappearInterval);
    for (auto& opening : openings)
      if (opening->screen == Screen::End && now >= RunLoop::later(opening->endShownAt, interval)) {
        opening->screen = Screen::Closed;
        opening->expected.push_back({"callback", {}});
        ++coverage["timeout"];
      }
  }
};

namespace {

// Hands tracking calls to the session's state. The sink is registered process-wide and may outlive
// the session, in which case the lock fails and the call is ignored.
class CheckingSink : public TrackingSink {
 public:
  explicit CheckingSink(std::weak_ptr<Session::State> state) : state_(std::move(state)) {}
  void record(const TrackingCall& call) override {
    if (auto state = state_.lock()) state->record(call);
  }

 private:
  std::weak_ptr<Session::State> state_;
};

// A tappable view with the meaning it had when collected. The view is held strongly, so it
// survives a tap that removes its panel. The item is set for home answers and rows only, and the
// position has a meaning for rows only.
struct Control {
  Opening* opening;
  std::shared_ptr<UIView> control;
  Role role;
  std::shared_ptr<SurveyItem> item;
  std::size_t position = 0;
};

// Takes a snapshot of what the popup offers right now. Buttons and items are paired by index up to
// the shorter list, and rows not made yet are left out because there is no view to tap.
std::vector<Control> controlsOf(Opening& opening) {
  std::vector<Control> controls;
  auto popup = opening.popup.lock();
  if (!popup || !live(*popup)) return controls;
  for (const auto& child : popup->subviews()) {
    if (auto end = std::dynamic_pointer_cast<SurveyEndView>(child)) {
      if (auto close = end->closeButton()) controls.push_back({&opening, close, Role::EndClose, nullptr});
    }
    auto card = std::dynamic_pointer_cast<SurveyGroupView>(child);
    if (!card) continue;
    auto panel = card->contentView();
    if (auto home = std::dynamic_pointer_cast<SurveyHomeView>(panel)) {
      const auto& buttons = home->optionalViews();
      const auto& items = home->randomItems();
      for (std::size_t i = 0; i < buttons.size() && i < items.size(); ++i)
        controls.push_back({&opening, buttons[i], Role::HomeAnswer, items[i]});
    } else if (auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(panel)) {
      const auto& list = choice->optionList();
      std::vector<std::shared_ptr<DIZivadoVevadiro::SurveyAnswerOptionView>> made;
      if (list) {
        for (std::size_t i = 0; i < list->endMade(); ++i) made.push_back(choice->optionViewIfMade(i));
      }
      const auto& rows = list ? made : choice->optionViews();
      const auto& items = choice->randomItems();
      // Each item's first place in the authoring order, found once: lists run to 100,000 options.
      const auto& all = *choice->data()->items();
      std::unordered_map<const SurveyItem*, std::size_t> positions;
      // try_emplace keeps the first index if an item occurs twice, which agrees with the std::find
      // in checkChoice().
      for (std::size_t i = 0; i < all.size(); ++i) positions.try_emplace(all[i].get(), i);
      for (std::size_t i = 0; i < rows.size() && i < items.size(); ++i) {
        if (!rows[i]) continue;
        const auto found = positions.find(items[i].get());
        // An item that is not in the authoring order gets the past-the-end position.
        const auto position = found == positions.end() ? all.size() : found->second;
        controls.push_back({&opening, rows[i]->button(), Role::Row, items[i], position});
      }
      if (auto submit = choice->submitButton()) controls.push_back({&opening, submit, Role::Submit, nullptr});
    }
    if (auto close = card->closeButton()) controls.push_back({&opening, close, Role::GroupClose, nullptr});
  }
  return controls;
}

// These names are what tapRole() matches, and hit() counts coverage under the same words. A home
// answer needs its item here, and a name other than "1" reads as "no".
std::string roleName(const Control& control) {
  switch (control.role) {
    case Role::HomeAnswer:
      return control.item->eventName() == "1" ? "yes" : "no";
    case Role::Row:
      return "row";
    case Role::Submit:
      return "submit";
    case Role::GroupClose:
      return "close:choice";
    case Role::EndClose:
      return "close:end";
  }
  return {};
}

// Stricter than live(): the ancestors count too, and the view must be in a window. Alpha is tested
// view by view and not multiplied, so 0.05 inside 0.05 still passes although the product is
// 0.0025.
bool shown(const UIView& view) {
  for (const UIView* v = &view; v; v = v->superview().get())
    if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return false;
  return view.window() != nullptr;
}

}  // namespace

// Sets up process-wide objects such as the clock, the random seed, the sink and the screen, so two
// sessions must not run side by side. The reset comes first, so that it cannot undo the settings
// that follow.
Session::Session(const Environment& environment) : state_(std::make_shared<State>()) {
  DIZivadoVevadiro::resetProcessState();
  RunLoop::main().useManualClock(0);
  Random::useSeed(environment.seed);
  SurveyTracking::setSink(std::make_shared<CheckingSink>(state_));
  UIScreen::mainScreen().setBounds(CGRectMake(0, 0, environment.width, environment.height));
  UIDevice::currentDevice().setUserInterfaceIdiom(environment.tablet ? UIUserInterfaceIdiom::Pad
                                                                     : UIUserInterfaceIdiom::Phone);
  if (!environment.languages.isNull())
    NSUserDefaults::standardUserDefaults().setObject(environment.languages, "AppleLanguages");
  window_ = UIWindow::create(CGRectMake(0, 0, environment.width, environment.height));
  window_->setUserInterfaceStyle(environment.dark ? UIUserInterfaceStyle::Dark : UIUserInterfaceStyle::Light);
  if (environment.rightToLeft) window_->setLayoutDirection(UIUserInterfaceLayoutDirection::RightToLeft);
  // Without a key window open() expects that no popup appears, even for a well-formed call.
  if (environment.keyWindow) UIApplication::sharedApplication().setKeyWindow(window_);
  state_->window = window_;
  state_->trace.push_back("screen " + std::to_string(environment.width) + "x" +
                          std::to_string(environment.height) + (environment.tablet ? " tablet" : "") +
                          (environment.dark ? " dark" : "") + (environment.rightToLeft ? " rtl" : "") +
                          (environment.keyWindow ? "" : " no-key-window") + " languages " +
                          toJson(environment.languages) + " seed " + std::to_string(environment.seed));
}

Session::~Session() {
  finish();
  DIZivadoVevadiro::resetProcessState();
}

// Can be called again: later calls just return the list. Afterwards there is no window, so taps
// hit nothing and targets() is empty.
const std::vector<std::string>& Session::finish() {
  State& state = *state_;
  if (state.finished) return state.violations;
  state.finished = true;
  // The extra step makes an opening closed in the last step old enough for settle() to check its
  // release.
  ++state.step;
  state.trace.push_back("finish");

  RunLoop::main().runUntilIdle();
  state.settle(true);
  // What is still open goes with the window; the loop lets go of the end panel's timer.
  UIApplication::sharedApplication().setKeyWindow(nullptr);
  window_.reset();
  RunLoop::main().reset();
  // Openings checked earlier return at once, so this reaches the popups that were still open and
  // had to go with the window.
  for (auto& opening : state.openings) state.checkReleased(*opening, "and its window went");
  return state.violations;
}

Value Session::callback(std::function<void()> then) {
  // The callback must report its own address, which is known only once it sits in the Value. It
  // therefore captures this shared cell, and the cell is filled in below.
  auto id = std::make_shared<const HostCallback*>(nullptr);
  HostCallback callback = [state = std::weak_ptr<State>(state_), id,
                           then = std::move(then)](const std::optional<Dictionary>& argument) {
    auto locked = state.lock();
    if (!locked) return;
    // The call is recorded before the host's follow-up runs, so a survey opened by that follow-up
    // already finds this one called back.
    locked->called(*id, argument);
    if (then) then();
  };
  Value value(std::move(callback));
  *id = value.callback();
  state_->callbacks.push_back(value);
  return value;
}

// Performs the call and checks both outcomes: either exactly one popup and one open event, or no
// trace of the call. True means that a popup was opened and is now tracked, even if its context or
// first panel was reported as wrong.
bool Session::open(const Value& params, std::string_view target, std::string_view action) {
  State& state = *state_;
  ++state.step;
  HostContent host = HostContent::read(params);
  state.trace.push_back("open " + std::string(target) + " " + std::string(action) + " " + toJson(params));
  const bool routed = target == kTarget && action == kAction;
  const bool expectPopup =
      routed && host.opens && UIApplication::sharedApplication().keyWindow() == window_ && window_;

  std::vector<const UIView*> before;
  if (window_)
    for (const auto& child : window_->subviews()) before.push_back(child.get());
  const SurveyDiagnoseData context = SurveyDiagnoseData::shared();
  // Sets the count aside so that only this call's open events are seen, and puts it back
  // afterwards. If an outer call had counted 1, the inner one starts at 0, sees its own 1, and the
  // outer finds its 1 again.
  const int events = std::exchange(state.openEvents, 0);
  ++state.performDepth;
  const bool performed = Router::shared().perform(target, action, params);
  --state.performDepth;
  const int opened = std::exchange(state.openEvents, events);

  if (performed != routed) state.fail("the router answered wrongly");
  std::vector<std::shared_ptr<UIView>> added;
  if (window_)
    for (const auto& child : window_->subviews())
      if (std::find(before.begin(), before.end(), child.get()) == before.end()) added.push_back(child);

  if (!expectPopup) {
    if (!added.empty()) state.fail("a popup appeared for a call that should do nothing");
    if (opened != 0) state.fail("an open event for a call that should do nothing");
    // Skipped when the call was valid and only the key window was missing, so a context filled in
    // that case is not reported.
    if ((!host.opens || !routed) && !sameContext(SurveyDiagnoseData::shared(), context))
      state.fail("a call that does nothing changed the shared context");
    return false;
  }
  if (added.size() != 1 || opened != 1) {
    state.fail("an opening added " + std::to_string(added.size()) + " views and sent " +
               std::to_string(opened) + " open events");
    return false;
  }
  const auto& now = SurveyDiagnoseData::shared();
  if (now.integer1() || now.string1() || now.integer2() || now.string2())
    state.fail("the answers were not cleared");
  if (now.homeYesOption() != host.yes || now.homeNoOption() != host.no || now.from() != host.from ||
      now.isPassive() != host.passive)
    state.fail("the context does not hold the host's fields");

  auto opening = std::make_unique<Opening>();
  opening->index = state.openings.size();
  // The checks against host come before this move, which leaves it without usable contents.
  opening->host = std::move(host);
  // The lookup needs no test for a missing key, because host.opens is true only if the callback
  // was found.
  opening->callback = params.dictionary()->find("callback")->second.callback();
  opening->popup = added.front();
  state.coverage["home"]++;
  Opening& made = *opening;
  state.openings.push_back(std::move(opening));
  if (state.liveOpenings().size() > 1) state.strict = false;
  if (State::observed(added.front()) != Screen::Home)
    state.fail("a new popup does not show the home question");
  // open() does not go through settle(), so the first panel's views are noted here, before a tap
  // can replace them.
  state.collect(made);
  return true;
}

// Taps the first target with this role, so "row" means the first reachable row. True says that a
// tap was sent to its centre, not that the control took it.
bool Session::tapRole(std::string_view role) {
  for (const auto& target : targets())
    if (target.role == role) {
      tap(target.centre);
      return true;
    }
  return false;
}

// Controls are collected before the tap, since the tap may replace the panel and leave no way to
// tell what was hit. A tap that hits nothing still runs settle(), which then expects that nothing
// changed.
std::shared_ptr<UIView> Session::tap(CGPoint point) {
  State& state = *state_;
  ++state.step;
  // Remembers the index rather than a reference, because lines added during the tap may move the
  // vector's contents.
  const std::size_t line = state.trace.size();
  state.trace.push_back("tap " + std::to_string(point.x) + " " + std::to_string(point.y));
  if (!window_) return nullptr;
  // The tap lays the window out first, which may make rows of a long list: they are there to find.
  window_->layoutIfNeeded();
  std::vector<Control> controls;
  for (auto* opening : state.liveOpenings()) {
    auto more = controlsOf(*opening);
    controls.insert(controls.end(), more.begin(), more.end());
  }
  auto hit = window_->sendTap(point);
  if (hit) {
    auto found =
        std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.control == hit; });
    if (found == controls.end()) {
      const UIView& view = *hit;
      state.fail(std::string("a tap reached a ") + typeid(view).name() + " of no open survey");
    } else {
      // A callback may have opened another survey meanwhile, with a line of its own.
      state.trace[line] += " -> " + roleName(*found) + " of opening " + std::to_string(found->opening->index);
      state.hit(*found->opening, found->role, found->item, found->position);
    }
  }
  // The panel that took the tap may be gone now; what it showed is checked before it goes.
  for (auto& slot : state.openings) {
    auto popup = slot->popup.lock();
    if (!popup || !live(*popup)) continue;
    for (const auto& child : popup->subviews())
      if (auto card = std::dynamic_pointer_cast<SurveyGroupView>(child))
        if (auto choice = std::dynamic_pointer_cast<SurveyChoiceView>(card->contentView()))
          state.checkChoice(*slot, *choice, *card);
  }
  controls.clear();
  // Release is not judged here: the returned pointer still holds the tapped view.
  state.settle(false);
  return hit;
}

// Lists the controls a user could tap now, with centres in window coordinates as tap() takes them.
// Layout runs first so that frames are current and rows due to be made exist.
std::vector<Target> Session::targets() {
  std::vector<Target> found;
  if (!window_) return found;
  window_->layoutIfNeeded();
  for (auto* opening : state_->liveOpenings())
    for (auto& control : controlsOf(*opening)) {
      if (!shown(*control.control)) continue;
      auto frame = control.control->convertRect(control.control->bounds(), nullptr);
      CGPoint centre{frame.midX(), frame.midY()};
      // A finger cannot reach what lies outside the window.
      if (!CGRectContainsPoint(window_->bounds(), centre)) continue;
      found.push_back({control.control, centre, roleName(control)});
    }
  return found;
}

// The loop runs before the model's timers, so both judge the end panel's deadline at the same
// clock reading.
void Session::wait(double seconds) {
  ++state_->step;
  state_->trace.push_back("wait " + std::to_string(seconds));
  RunLoop::main().advance(seconds);
  state_->timers();
  state_->settle(true);
}

void Session::turn() {
  ++state_->step;
  state_->trace.push_back("turn");
  RunLoop::main().runOneTurn();
  state_->timers();
  state_->settle(true);
}

// A popup that is closing but still in the window no longer counts as open.
bool Session::anyOpen() const {
  return !state_->liveOpenings().empty();
}

const std::vector<std::string>& Session::violations() const {
  return state_->violations;
}

const std::vector<std::string>& Session::trace() const {
  return state_->trace;
}

const std::map<std::string, long>& Session::coverage() const {
  return state_->coverage;
}

}  // namespace dz_robust
