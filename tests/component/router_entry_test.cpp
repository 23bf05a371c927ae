/*
 * Drives the survey popup through the router the way a host would and checks what each opening
 * leaves behind. A content dictionary and a callback go in through show(); the effects are then
 * read from the shared SurveyDiagnoseData, the window's subviews, the tracking calls and the
 * recorded callback arguments. fullContent() is the input and fullContext() the matching expected
 * state, so the tests change one side and adjust the other to suit. The shared context outlives a
 * single opening, so tests that open repeatedly either reset it or rely on the next opening to
 * overwrite it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "diagnose/ResourceBundleClass.h"
#include "diagnose/SurveyDiagnoseData.h"
#include "diagnose/SurveyDiagnoseManager.h"
#include "diagnose/Target_Survey.h"
#include "platform/foundation/Bundle.h"
#include "platform/router/Router.h"
#include "popup/VIRodideView.h"

// Declared at global scope with C linkage, so the unqualified calls inside the namespace below
// resolve to this function and not to a member of the namespace.
extern "C" void DIZivadoVevadiro_registerModule();

namespace DIZivadoVevadiro {
namespace {

using namespace DIZivadoVevadiro::platform;

// Builds the list shape that the two option keys expect: the pair {"Fever", "Fev"} becomes the
// dictionary {value: Fever, bold: Fev}, and the order of the pairs is kept.
Array options(std::initializer_list<std::pair<const char*, const char*>> records) {
  Array list;
  for (const auto& [value, bold] : records) list.push_back(Dictionary{{"value", value}, {"bold", bold}});
  return list;
}

// Holds a well-typed value for each of the fifteen keys that the entry copies. It must stay in
// step with fullContext(): a value changed here and not there fails the tests that compare the
// two.
Dictionary fullContent() {
  return {
      {"diseaseId", "D-1"},
      {"itemIds", Array{"I-1", "I-2"}},
      {"from", "result_page"},
      {"submitText", "Submit"},
      {"endTitle", "Thank you"},
      {"endDesc", "Noted."},
      {"homeTitle", "Was the result right?"},
      {"homeYesOption", "Yes"},
      {"homeNoOption", "No"},
      {"homeNotsureOption", "Not sure"},
      {"noPanelDesc", "What was wrong?"},
      {"noPanelOption", options({{"Cough at night", "Cough"}, {"Fever", "Fev"}})},
      {"notsurePanelDesc", "Why not sure?"},
      {"notsurePanelOption", options({{"Rash", "Rash"}})},
      {"passiveDiagnose", Number::integer(0)},
  };
}

// The context a full opening leaves behind; option lists compared by content, as every opening makes new
// ones.
SurveyDiagnoseData fullContext() {
  // The four answer slots (integer1, string1, integer2, string2) are left unset, so comparing with
  // this value also demands that an opening has cleared them.
  SurveyDiagnoseData d;
  d.setDiseaseId("D-1");
  d.setItemIds({{"I-1", "I-2"}});
  d.setFrom("result_page");
  d.setSubmitText("Submit");
  d.setEndTitle("Thank you");
  d.setEndDesc("Noted.");
  d.setHomeTitle("Was the result right?");
  d.setHomeYesOption("Yes");
  d.setHomeNoOption("No");
  d.setHomeNotsureOption("Not sure");
  d.setNoPanelDesc("What was wrong?");
  d.setNoPanelOption(std::make_shared<const std::vector<SurveyDiagnoseData::OptionRecord>>(
      std::vector<SurveyDiagnoseData::OptionRecord>{{{"value", "Cough at night"}, {"bold", "Cough"}},
                                                    {{"value", "Fever"}, {"bold", "Fev"}}}));
  d.setNotsurePanelDesc("Why not sure?");
  d.setNotsurePanelOption(std::make_shared<const std::vector<SurveyDiagnoseData::OptionRecord>>(
      std::vector<SurveyDiagnoseData::OptionRecord>{{{"value", "Rash"}, {"bold", "Rash"}}}));
  d.setPassiveDiagnose(Number::integer(0));
  return d;
}

// Takes the actual context by value, because the option lists are replaced before comparing and
// the shared instance must not change under the test.
bool sameContext(SurveyDiagnoseData actual, const SurveyDiagnoseData& expected) {
  // Swaps in the expected list when both exist and hold equal records, so that the comparison
  // below sees the same list object on both sides. If one is null or the records differ, the
  // actual list stays and the comparison fails; two nulls stay null and match.
  auto adopt = [](const SurveyDiagnoseData::OptionList& mine, const SurveyDiagnoseData::OptionList& theirs) {
    return mine && theirs && *mine == *theirs ? theirs : mine;
  };
  actual.setNoPanelOption(adopt(actual.noPanelOption(), expected.noPanelOption()));
  actual.setNotsurePanelOption(adopt(actual.notsurePanelOption(), expected.notsurePanelOption()));
  return actual == expected;
}

// Adds the router call, the popup lookup and a recording callback to the shared popup fixture,
// which supplies the window and the tracking sink used here.
class RouterEntryTest : public test::PopupTest {
 protected:
  // The handler captures the fixture, so it must not be called after the test has ended. A call
  // without an argument still adds an entry, which keeps "called with nothing" apart from "not
  // called".
  HostCallback callback() {
    return [this](const std::optional<Dictionary>& argument) { callbackArguments.push_back(argument); };
  }

  // Passes on the router's result, so a test can tell an accepted call from a refused one.
  bool show(Value params) {
    return Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Show:", params);
  }

  void showContent(Dictionary content) {
    show(Dictionary{{"content", std::move(content)}, {"callback", callback()}});
  }

  // Looks only at the topmost subview, the last in the list. The result is null when the window is
  // empty or when that view is of another type.
  std::shared_ptr<VIRodideView> popup() const {
    return window->subviews().empty() ? nullptr
                                      : std::dynamic_pointer_cast<VIRodideView>(window->subviews().back());
  }

  // Closes the popup on screen from its first question, as the end panel's timer would.
  void closeShownPopup() {
    auto shown = popup();
    // A failed assertion here leaves only this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(shown);
    shown->close();
    // The callers check the callback and the window straight afterwards, so the run loop gets a
    // turn to finish what close() started.
    RunLoop::main().runOneTurn();
  }

  std::vector<std::optional<Dictionary>> callbackArguments;
};

TEST_F(RouterEntryTest, TargetIsRegisteredAndOnlyItsShowActionIsKnown) {
  EXPECT_TRUE(Router::shared().hasTarget("DIZivadoVevadiro.Target_Survey"));
  // The same parameters serve the refused calls and the accepted one below, so the refusals can
  // only come from the names: a wrong action, one letter too many in the target, and a target
  // without its module prefix.
  const Value params = Dictionary{{"content", fullContent()}, {"callback", callback()}};
  EXPECT_FALSE(Router::shared().perform("DIZivadoVevadiro.Target_Survey", "Action_Hide:", params));
  EXPECT_FALSE(Router::shared().perform("DIZivadoVevadiro.Target_Surveys", "Action_Show:", params));
  EXPECT_FALSE(Router::shared().perform("Target_Survey", "Action_Show:", params));
  EXPECT_TRUE(tracking->calls.empty());
  EXPECT_TRUE(window->subviews().empty());

  EXPECT_TRUE(show(params));
  EXPECT_TRUE(popup());
}

TEST_F(RouterEntryTest, RegistrationIsIdempotentAndCarriesTheResources) {
  const ResourceTable* table = Bundle::forClass(typeid(ResourceBundleClass));
  // The table is dereferenced in the loop below, so the test has to stop here when it is null.
  ASSERT_TRUE(table);
  for (const char* name : {"icon_emoji_yes_diagnose", "icon_emoji_no_diagnose", "icon_guanbi",
                           "checkbox_full", "checkbox_empty"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(table->contains(name));
    EXPECT_TRUE(UIImage::imageNamed(name, typeid(ResourceBundleClass)));
  }
  // The target and resources are already in place, so both calls are repeats. Comparing the
  // table's address afterwards shows that it was kept, not replaced by an equal one.
  DIZivadoVevadiro_registerModule();
  DIZivadoVevadiro_registerModule();
  EXPECT_EQ(Bundle::forClass(typeid(ResourceBundleClass)), table);
  EXPECT_TRUE(Router::shared().hasTarget("DIZivadoVevadiro.Target_Survey"));
  showContent(fullContent());
  EXPECT_EQ(window->subviews().size(), 1u) << "one target, one popup";
  EXPECT_EQ(tracking->calls.size(), 1u);
}

TEST_F(RouterEntryTest, MissingOrIllTypedContentOrCallbackChangesNothing) {
  // An object that does hold a callable, but one taking no parameter instead of the optional
  // dictionary of HostCallback. It shows that the type of the held object counts, not merely that
  // an object is there.
  const Value otherShape = Value::object(std::make_shared<std::function<void()>>([] {}));
  struct Case {
    const char* what;
    Value params;
  } cases[] = {
      {"parameters not a dictionary", Value("content")},
      {"no parameters", Value()},
      {"no content", Dictionary{{"callback", callback()}}},
      {"content is text", Dictionary{{"content", "{}"}, {"callback", callback()}}},
      {"content is a list", Dictionary{{"content", Array{fullContent()}}, {"callback", callback()}}},
      {"content key not text",
       Dictionary{{"content", Dictionary{{"from", "x"}, {"\xff\xfe", "y"}}}, {"callback", callback()}}},
      {"no callback", Dictionary{{"content", fullContent()}}},
      {"callback is text", Dictionary{{"content", fullContent()}, {"callback", "callback"}}},
      {"callback of another shape", Dictionary{{"content", fullContent()}, {"callback", otherShape}}},
      {"callback is a dictionary", Dictionary{{"content", fullContent()}, {"callback", Dictionary{}}}},
      {"callback is null", Dictionary{{"content", fullContent()}, {"callback", Value()}}},
  };
  // Differs from what an opening would leave in the origin and in all four answer slots. Copying
  // fullContent() would turn "earlier" into "result_page", and a mere clearing of the answers
  // would show too.
  SurveyDiagnoseData before = fullContext();
  before.setFrom("earlier");
  before.setInteger1(Number::integer(0));
  before.setString1("No");
  before.setInteger2(Number::integer(1));
  before.setString2("Fever");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same state, so a change made by one cannot hide in the next. The
    // copy shares its option lists with the original, which is why plain equality is enough here.
    SurveyDiagnoseData::shared() = before;
    show(c.params);
    // Lets time pass so that a popup, event or callback that was only delayed would also be
    // caught.
    RunLoop::main().advance(5);
    EXPECT_TRUE(SurveyDiagnoseData::shared() == before) << "context untouched, answer slots kept";
    EXPECT_TRUE(window->subviews().empty()) << "no popup";
    EXPECT_TRUE(tracking->calls.empty()) << "no open event";
    EXPECT_TRUE(callbackArguments.empty());
  }
}

TEST_F(RouterEntryTest, FifteenFieldsAreCopiedFromTheContentAndTheAnswersCleared) {
  // Fills all four answer slots first; without this the check that an opening clears them would
  // pass on slots that were empty anyway.
  SurveyDiagnoseData::shared().setInteger1(Number::integer(1));
  SurveyDiagnoseData::shared().setString1("Yes");
  SurveyDiagnoseData::shared().setInteger2(Number::integer(0));
  SurveyDiagnoseData::shared().setString2("Cough");
  Dictionary content = fullContent();
  content["notAKey"] = "ignored";
  showContent(content);
  EXPECT_TRUE(sameContext(SurveyDiagnoseData::shared(), fullContext()));
  EXPECT_FALSE(SurveyDiagnoseData::shared().integer1());
  EXPECT_FALSE(SurveyDiagnoseData::shared().string2());
  EXPECT_TRUE(popup());
}

TEST_F(RouterEntryTest, IllTypedContentValuesBecomeAbsentOneByOne) {
  using Clear = void (*)(SurveyDiagnoseData&);
  // Captureless lambdas convert to plain function pointers; these two are shared by the several
  // rows that spoil the same key.
  const Clear text[] = {
      [](SurveyDiagnoseData& d) { d.setDiseaseId(std::nullopt); },
      [](SurveyDiagnoseData& d) { d.setFrom(std::nullopt); },
  };
  // Each row replaces one key of the full content and names the setter that makes the expected
  // context match. A list is taken whole or not at all: itemIds of "I-1" and 2 becomes absent and
  // is not cut down to "I-1". Text with bytes that are not valid UTF-8, such as an overlong form
  // or an encoded surrogate, counts as ill-typed, also inside an option record.
  struct Case {
    const char* key;
    Value value;
    Clear clear;
  } cases[] = {
      {"diseaseId", 17, text[0]},
      {"diseaseId", "D-\xc3", text[0]},  // not valid UTF-8, so not text
      {"diseaseId", Array{"D-1"}, text[0]},
      {"itemIds", Array{"I-1", 2}, [](SurveyDiagnoseData& d) { d.setItemIds(std::nullopt); }},
      {"itemIds", "I-1", [](SurveyDiagnoseData& d) { d.setItemIds(std::nullopt); }},
      {"itemIds", Array{"I-1", Value()}, [](SurveyDiagnoseData& d) { d.setItemIds(std::nullopt); }},
      {"from", Number::integer(3), text[1]},
      {"from", Dictionary{}, text[1]},
      {"submitText", true, [](SurveyDiagnoseData& d) { d.setSubmitText(std::nullopt); }},
      {"endTitle", Value(), [](SurveyDiagnoseData& d) { d.setEndTitle(std::nullopt); }},
      {"endDesc", 2.5, [](SurveyDiagnoseData& d) { d.setEndDesc(std::nullopt); }},
      {"homeTitle", Array{}, [](SurveyDiagnoseData& d) { d.setHomeTitle(std::nullopt); }},
      {"homeYesOption", 1, [](SurveyDiagnoseData& d) { d.setHomeYesOption(std::nullopt); }},
      {"homeNoOption", 0, [](SurveyDiagnoseData& d) { d.setHomeNoOption(std::nullopt); }},
      {"homeNotsureOption", "\xff", [](SurveyDiagnoseData& d) { d.setHomeNotsureOption(std::nullopt); }},
      {"noPanelDesc", Array{"What?"}, [](SurveyDiagnoseData& d) { d.setNoPanelDesc(std::nullopt); }},
      {"noPanelOption", Array{Dictionary{{"value", "Cough"}, {"bold", 3}}},
       [](SurveyDiagnoseData& d) { d.setNoPanelOption(nullptr); }},
      {"noPanelOption", Array{Dictionary{{"value", "Cough"}}, "Fever"},
       [](SurveyDiagnoseData& d) { d.setNoPanelOption(nullptr); }},
      {"noPanelOption", Array{Dictionary{{"value", "Cough"}, {"\xc0\xaf", "x"}}},
       [](SurveyDiagnoseData& d) { d.setNoPanelOption(nullptr); }},
      {"noPanelOption", Dictionary{{"value", "Cough"}},
       [](SurveyDiagnoseData& d) { d.setNoPanelOption(nullptr); }},
      {"notsurePanelDesc", 5, [](SurveyDiagnoseData& d) { d.setNotsurePanelDesc(std::nullopt); }},
      {"notsurePanelOption", Array{Dictionary{{"value", "Rash\xed\xa0\x80"}}},
       [](SurveyDiagnoseData& d) { d.setNotsurePanelOption(nullptr); }},
      {"passiveDiagnose", "1", [](SurveyDiagnoseData& d) { d.setPassiveDiagnose(std::nullopt); }},
      {"passiveDiagnose", Array{1}, [](SurveyDiagnoseData& d) { d.setPassiveDiagnose(std::nullopt); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Dictionary content = fullContent();
    // Overwrites a key that is already present, so the other fourteen keep their good values and
    // any further difference points to a side effect.
    content[c.key] = c.value;
    showContent(content);
    SurveyDiagnoseData expected = fullContext();
    c.clear(expected);
    EXPECT_TRUE(sameContext(SurveyDiagnoseData::shared(), expected)) << "only this field is absent";
    EXPECT_TRUE(popup()) << "the survey still opens";
    // Empties the window before the next row; otherwise popup() could find this row's popup and
    // pass although the next one had not opened.
    closeShownPopup();
  }
}

TEST_F(RouterEntryTest, WellTypedEdgeValuesAreKept) {
  Dictionary content;
  content["itemIds"] = Array{};
  // One record without keys, as opposed to a list without records; the nested braces in the
  // comparison below likewise stand for a single empty record.
  content["noPanelOption"] = Array{Dictionary{}};
  content["passiveDiagnose"] = true;
  content["homeTitle"] = "";
  showContent(content);
  const auto& d = SurveyDiagnoseData::shared();
  ASSERT_TRUE(d.itemIds());
  EXPECT_TRUE(d.itemIds()->empty()) << "an empty list is a list of texts";
  ASSERT_TRUE(d.noPanelOption());
  EXPECT_EQ(*d.noPanelOption(), std::vector<SurveyDiagnoseData::OptionRecord>{{}});
  ASSERT_TRUE(d.passiveDiagnose());
  EXPECT_EQ(d.passiveDiagnose()->integerValue(), 1) << "booleans are numbers";
  EXPECT_EQ(d.homeTitle(), "") << "empty text is not absent text";
}

TEST_F(RouterEntryTest, SecondOpeningForgetsTheFirstsFields) {
  showContent(fullContent());
  closeShownPopup();
  // Every key is missing this time, so a field that survived from the full opening would break the
  // equality with a default-constructed context.
  showContent({});
  EXPECT_TRUE(SurveyDiagnoseData::shared() == SurveyDiagnoseData())
      << "all fifteen fields and the answers absent";
  ASSERT_TRUE(popup()) << "an empty content still opens the survey";
  // The last line belongs to the second opening; absent fields are reported as null rather than
  // left out.
  EXPECT_EQ(trackingLines().back(),
            R"({"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":null,"id":null})");
}

TEST_F(RouterEntryTest, EachCloseCallsTheHostCallbackWithoutArgument) {
  showContent(fullContent());
  EXPECT_TRUE(callbackArguments.empty());
  closeShownPopup();
  // The size is asserted before indexing. A second full round then shows that a later popup calls
  // back once as well, and that the first callback is not repeated.
  ASSERT_EQ(callbackArguments.size(), 1u);
  EXPECT_FALSE(callbackArguments[0].has_value());
  showContent(fullContent());
  closeShownPopup();
  ASSERT_EQ(callbackArguments.size(), 2u);
  EXPECT_FALSE(callbackArguments[1].has_value());
}

TEST_F(RouterEntryTest, WithoutKeyWindowNothingIsShownOrReportedAndNoCallbackComes) {
  // The fixture's window still exists and can be inspected, but the application no longer has a
  // key window to show a popup in.
  UIApplication::sharedApplication().setKeyWindow(nullptr);
  showContent(fullContent());
  EXPECT_TRUE(sameContext(SurveyDiagnoseData::shared(), fullContext()))
      << "the entry still fills the context";
  EXPECT_TRUE(window->subviews().empty());

  int dismissed = 0;
  // Repeats the check past the router, straight at the manager, with a handler of its own that
  // must stay uncalled even after the run loop has advanced.
  SurveyDiagnoseManager::showWithCallback([&dismissed] { ++dismissed; });
  RunLoop::main().advance(10);
  EXPECT_TRUE(tracking->calls.empty()) << "no open event without a popup that can be seen";
  EXPECT_EQ(dismissed, 0);
  EXPECT_TRUE(callbackArguments.empty());
}

TEST_F(RouterEntryTest, ShowWithCallbackInstallsTheDismissHandler) {
  // Captured by reference, which holds because the popup is closed before the test returns.
  int dismissed = 0;
  SurveyDiagnoseManager::showWithCallback([&dismissed] { ++dismissed; });
  auto shown = popup();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->dismissHandler());
  closeShownPopup();
  EXPECT_EQ(dismissed, 1);
  EXPECT_TRUE(window->subviews().empty());

  // A null handler is allowed: the popup opens as usual, and closing it removes it from the window
  // with nobody to notify.
  SurveyDiagnoseManager::showWithCallback(nullptr);
  ASSERT_TRUE(popup());
  closeShownPopup();
  EXPECT_TRUE(window->subviews().empty());
}

}  // namespace
}  // namespace DIZivadoVevadiro
