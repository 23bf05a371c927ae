/*
 * Checks what each static tracking call hands to the installed sink, and how those calls look as
 * JSON lines. The sink is global state: the fixture installs a recorder before each test and
 * removes it afterwards, and tests swap it when they need another. A recorded call is a name with
 * an ordered list of named arguments.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/tracking/SurveyTracking.h"

using DIZivadoVevadiro::platform::SurveyTracking;
using DIZivadoVevadiro::platform::TrackingCall;
using DIZivadoVevadiro::platform::Value;

namespace {

class TrackingTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the recorder starts empty every time.
  void SetUp() override { SurveyTracking::setSink(recorder); }
  void TearDown() override { SurveyTracking::setSink(nullptr); }

  std::shared_ptr<DIZivadoVevadiro::platform::RecordingTrackingSink> recorder =
      std::make_shared<DIZivadoVevadiro::platform::RecordingTrackingSink>();
};

}  // namespace

TEST_F(TrackingTest, EachCallKeepsItsArgumentsInSelectorOrder) {
  SurveyTracking::open("Diagnose", Value(), "result_page", Value());
  SurveyTracking::result("PassiveDiagnose", Value(), 0, "No", 2, std::nullopt, std::nullopt, Value(),
                         R"({"diagnose_uid":"D-1"})", Value());
  SurveyTracking::addTagByItemType("diagnosis", true, "I-1");
  SurveyTracking::addWithTag(false, std::nullopt);

  // The first argument is named after the method itself. Null values and absent optionals are both
  // recorded as null entries rather than dropped, so the argument list has the same shape in every
  // call. Vector equality also checks the order of calls and arguments.
  const std::vector<TrackingCall> expected = {
      {"SurveyTracking.open", {{"open", "Diagnose"}, {"group", {}}, {"from", "result_page"}, {"id", {}}}},
      {"SurveyTracking.result",
       {{"result", "PassiveDiagnose"},
        {"group", {}},
        {"int1", 0},
        {"string1", "No"},
        {"int2", 2},
        {"string2", {}},
        {"from", {}},
        {"message", {}},
        {"content", R"({"diagnose_uid":"D-1"})"},
        {"id", {}}}},
      {"SurveyTracking.addTagByItemType",
       {{"addTagByItemType", "diagnosis"}, {"tag", true}, {"itemId", "I-1"}}},
      {"SurveyTracking.addWithTag", {{"addWithTag", false}, {"id", {}}}},
  };
  EXPECT_EQ(recorder->calls, expected);
  recorder->clear();
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(TrackingTest, ObjectArgumentsArePassedOnAsGiven) {
  SurveyTracking::open("Diagnose", Value(DIZivadoVevadiro::platform::Dictionary{{"g", 1}}), std::nullopt,
                       Value("id"));
  // Stops the test if nothing was recorded, because the lines below index the first call.
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(*recorder->calls[0].argument("group"), Value(DIZivadoVevadiro::platform::Dictionary{{"g", 1}}));
  EXPECT_EQ(*recorder->calls[0].argument("id"), Value("id"));
  // A null argument is found and holds null, while a name the call does not have gives a null
  // pointer.
  EXPECT_TRUE(recorder->calls[0].argument("from")->isNull());
  EXPECT_EQ(recorder->calls[0].argument("missing"), nullptr);
}

TEST_F(TrackingTest, WithoutASinkCallsGoNowhere) {
  SurveyTracking::setSink(nullptr);
  SurveyTracking::addWithTag(true, "I-1");
  // Putting the recorder back before checking shows that the earlier call was dropped, not kept
  // for the next sink.
  SurveyTracking::setSink(recorder);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(TrackingTest, JsonLinesHaveTheFixedFormat) {
  std::ostringstream out;
  // Takes the recorder's place for this test, so the calls below are written to the stream
  // instead.
  SurveyTracking::setSink(std::make_shared<DIZivadoVevadiro::platform::JsonLinesTrackingSink>(out));
  SurveyTracking::open("Diagnose", Value(), "result_page", Value());
  SurveyTracking::result("Diagnose", Value(), 0, "No", 2, "Pain \"sharp\"", "result_page", Value(),
                         R"({"diagnose_uid":"D-1"})", Value());
  SurveyTracking::addTagByItemType("diagnosis", true, "I-1");
  SurveyTracking::addWithTag(false, "I-2");
  // Each call is one object ending in a newline, with "call" first and the arguments in their
  // given order, not sorted as dictionary keys are. The content argument is already JSON text and
  // is written as a string, so its quotes are escaped.
  EXPECT_EQ(
      out.str(),
      R"({"call":"SurveyTracking.open","open":"Diagnose","group":null,"from":"result_page","id":null})"
      "\n"
      R"({"call":"SurveyTracking.result","result":"Diagnose","group":null,"int1":0,"string1":"No",)"
      R"("int2":2,"string2":"Pain \"sharp\"","from":"result_page","message":null,)"
      R"("content":"{\"diagnose_uid\":\"D-1\"}","id":null})"
      "\n"
      R"({"call":"SurveyTracking.addTagByItemType","addTagByItemType":"diagnosis","tag":true,"itemId":"I-1"})"
      "\n"
      R"({"call":"SurveyTracking.addWithTag","addWithTag":false,"id":"I-2"})"
      "\n");
}

// Needs no sink, so it stays outside the fixture. toJsonLine returns the object without the
// newline seen in the sink's output.
TEST(TrackingJson, AbsentTextsAreNull) {
  const TrackingCall call{"SurveyTracking.addWithTag", {{"addWithTag", true}, {"id", Value()}}};
  EXPECT_EQ(DIZivadoVevadiro::platform::toJsonLine(call),
            R"({"call":"SurveyTracking.addWithTag","addWithTag":true,"id":null})");
}
