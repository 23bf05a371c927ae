/*
 * Checks the record behind the survey, which holds its texts and answers and makes tracking calls
 * from them. A fixture puts a blank record in the process-wide instance and a recorder in the
 * tracking sink, so a test fills data(), calls a reporting method and compares recorder->calls
 * with calls built by hand. trackingAction() gives one result event, then a tag for each usable
 * item id; the passive flag picks the type, the content and the kind of tag call. The test of
 * first use does without the fixture and races threads in a process of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "diagnose/SurveyDiagnoseData.h"
#include "platform/tracking/SurveyTracking.h"

using DIZivadoVevadiro::SurveyDiagnoseData;
using DIZivadoVevadiro::platform::Number;
using DIZivadoVevadiro::platform::TrackingCall;
using DIZivadoVevadiro::platform::Value;

namespace {

class SurveyDiagnoseDataTest : public testing::Test {
 protected:
  // Assigning a blank record resets the shared instance in place, so answers from an earlier test
  // cannot leak in.
  void SetUp() override {
    SurveyDiagnoseData::shared() = SurveyDiagnoseData();
    DIZivadoVevadiro::platform::SurveyTracking::setSink(recorder);
  }
  void TearDown() override {
    DIZivadoVevadiro::platform::SurveyTracking::setSink(nullptr);
    SurveyDiagnoseData::shared() = SurveyDiagnoseData();
  }

  static SurveyDiagnoseData& data() { return SurveyDiagnoseData::shared(); }

  // Sets all 19 fields, zeros included, since a present 0 is not an absent value. A field added to
  // the record belongs here too: left out, it would be absent on both sides of the ClearTracking
  // comparison, and clearing it by mistake would go unseen.
  static SurveyDiagnoseData everyFieldSet() {
    SurveyDiagnoseData full;
    // One list for every call: option lists are shared and compare by identity.
    static const SurveyDiagnoseData::OptionList options =
        std::make_shared<const std::vector<SurveyDiagnoseData::OptionRecord>>(
            std::vector<SurveyDiagnoseData::OptionRecord>{{{"value", "Cough"}, {"bold", "Cough"}}});
    full.setSubmitText("Submit");
    full.setEndTitle("Thanks");
    full.setEndDesc("Noted");
    full.setHomeTitle("Right?");
    full.setHomeYesOption("Yes");
    full.setHomeNoOption("No");
    full.setHomeNotsureOption("Not sure");
    full.setNoPanelDesc("Why?");
    full.setNoPanelOption(options);
    full.setNotsurePanelDesc("Why not sure?");
    full.setNotsurePanelOption(options);
    full.setDiseaseId("D-1");
    full.setItemIds({{"I-1", "I-2"}});
    full.setFrom("result_page");
    full.setPassiveDiagnose(Number::integer(0));
    full.setInteger1(Number::integer(0));
    full.setString1("No");
    full.setInteger2(Number::integer(1));
    full.setString2("Cough");
    return full;
  }

  // Builds the result event with its ten arguments; {} stands for null, so group, message and id
  // are expected as null. The from argument is fixed, so a record compared with this must have
  // been given "result_page".
  static TrackingCall resultCall(const std::string& type, int64_t int1, const std::string& string1,
                                 int64_t int2, const Value& string2, const std::string& content) {
    return {"SurveyTracking.result",
            {{"result", type},
             {"group", {}},
             {"int1", int1},
             {"string1", string1},
             {"int2", int2},
             {"string2", string2},
             {"from", "result_page"},
             {"message", {}},
             {"content", content},
             {"id", {}}}};
  }

  static TrackingCall tagCall(bool passive, bool tag, const std::string& id) {
    if (passive) return {"SurveyTracking.addWithTag", {{"addWithTag", tag}, {"id", id}}};
    return {"SurveyTracking.addTagByItemType",
            {{"addTagByItemType", "diagnosis"}, {"tag", tag}, {"itemId", id}}};
  }

  std::shared_ptr<DIZivadoVevadiro::platform::RecordingTrackingSink> recorder =
      std::make_shared<DIZivadoVevadiro::platform::RecordingTrackingSink>();
};

std::string contentOf(const TrackingCall& call) {
  return *call.argument("content")->text();
}

}  // namespace

// The first call makes the instance, so the race is run in a fresh process (the death test's
// "threadsafe" style runs this test alone in a new copy of the program), where no instance exists yet.
// Eight threads are held at a latch and call shared() at once; two addresses mean two instances.
TEST(SurveyDiagnoseDataFirstUse, SharedIsOneInstanceForEveryThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto race = [] {
    constexpr int threadCount = 8;
    std::vector<SurveyDiagnoseData*> seen(threadCount);
    // The count must equal the number of threads: with fewer arrivals the latch would not open and
    // the joins would hang.
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
      // i is copied, as the loop goes on changing it. The vector already has all its slots and
      // each thread writes its own, so no lock is needed.
      threads.emplace_back([&seen, &start, i] {
        start.arrive_and_wait();
        seen[i] = &SurveyDiagnoseData::shared();
      });
    }
    for (auto& thread : threads) thread.join();
    const bool one = std::all_of(seen.begin(), seen.end(), [&](auto* p) { return p == seen.front(); });
    // EXPECT_EXIT needs the child to exit by itself; status 0 says that the threads and this later
    // call all saw one address.
    std::exit(one && seen.front() == &SurveyDiagnoseData::shared() ? 0 : 1);
  };
  EXPECT_EXIT(race(), testing::ExitedWithCode(0), "");
}

TEST_F(SurveyDiagnoseDataTest, ANewRecordHasEveryFieldAbsent) {
  const SurveyDiagnoseData fresh;
  EXPECT_FALSE(fresh.submitText() || fresh.endTitle() || fresh.endDesc() || fresh.homeTitle() ||
               fresh.homeYesOption() || fresh.homeNoOption() || fresh.homeNotsureOption() ||
               fresh.noPanelDesc() || fresh.noPanelOption() || fresh.notsurePanelDesc() ||
               fresh.notsurePanelOption() || fresh.diseaseId() || fresh.itemIds() || fresh.from() ||
               fresh.passiveDiagnose() || fresh.integer1() || fresh.string1() || fresh.integer2() ||
               fresh.string2());
}

TEST_F(SurveyDiagnoseDataTest, ClearTrackingEmptiesOnlyTheAnswerSlots) {
  data() = everyFieldSet();
  data().clearTracking();
  auto expected = everyFieldSet();
  expected.setInteger1(std::nullopt);
  expected.setString1(std::nullopt);
  expected.setInteger2(std::nullopt);
  expected.setString2(std::nullopt);
  EXPECT_EQ(data(), expected);
  // Checked apart from the comparison, which would also pass if setting std::nullopt and clearing
  // both left the old value.
  EXPECT_FALSE(data().integer1() || data().string1() || data().integer2() || data().string2());
}

TEST_F(SurveyDiagnoseDataTest, SurveyTypeIsPassiveOnlyForIntegerValueOne) {
  // The flag is compared at full width: 2^32 + 1 has 1 in its low 32 bits, yet must not count as
  // passive. A true boolean and 1.0 do count, as their value is one.
  const struct {
    std::optional<Number> flag;
    std::string type;
  } cases[] = {
      {std::nullopt, "Diagnose"},
      {Number::integer(0), "Diagnose"},
      {Number::integer(1), "PassiveDiagnose"},
      {Number::integer(2), "Diagnose"},
      {Number::integer(-1), "Diagnose"},
      {Number::integer((int64_t{1} << 32) + 1), "Diagnose"},
      {Number::boolean(true), "PassiveDiagnose"},
      {Number::floating(1.0), "PassiveDiagnose"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag ? c.flag->doubleValue() : -99);
    data().setPassiveDiagnose(c.flag);
    EXPECT_EQ(data().surveyType(), c.type);
    EXPECT_EQ(data().isPassive(), c.type == "PassiveDiagnose");
  }
}

// Every way through the survey, in normal and in passive mode.
TEST_F(SurveyDiagnoseDataTest, ReportsEveryWayThroughTheSurvey) {
  // The last two columns are what must be reported. With no second answer int2 is -1, which keeps
  // closing without a choice apart from option 0; the tag is true in the three rows whose first
  // answer is 0.
  const struct {
    const char* way;
    int64_t integer1;
    std::string string1;
    std::optional<int64_t> integer2;
    std::optional<std::string> string2;
    int64_t int2;
    bool tag;
  } ways[] = {
      {"yes", 1, "Yes", std::nullopt, std::nullopt, -1, false},
      {"no, then option 2", 0, "No", 2, "Chest pain", 2, true},
      {"no, then option 0", 0, "No", 0, "Cough", 0, true},
      {"no, then close", 0, "No", std::nullopt, std::nullopt, -1, true},
  };
  for (const bool passive : {false, true}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.way) + (passive ? " (passive)" : " (normal)"));
      recorder->clear();
      data() = SurveyDiagnoseData();
      data().setDiseaseId("D-1");
      data().setItemIds({{"I-1", "I-2"}});
      data().setFrom("result_page");
      data().setPassiveDiagnose(Number::integer(passive ? 1 : 0));
      data().setInteger1(Number::integer(way.integer1));
      data().setString1(way.string1);
      // An absent second answer is simply not set, which relies on the blank record assigned at
      // the top of the loop.
      if (way.integer2) data().setInteger2(Number::integer(*way.integer2));
      data().setString2(way.string2);
      const auto before = data();

      data().trackingAction();

      const auto type = passive ? "PassiveDiagnose" : "Diagnose";
      const auto content =
          passive ? R"({"diagnose_uid":"D-1","item_id":"I-1"})" : R"({"diagnose_uid":"D-1"})";
      // The whole list is compared, so order and number count too: the result first, then one tag
      // per id in the order of the list.
      const std::vector<TrackingCall> expected = {
          resultCall(type, way.integer1, way.string1, way.int2, way.string2 ? Value(*way.string2) : Value(),
                     content),
          tagCall(passive, way.tag, "I-1"),
          tagCall(passive, way.tag, "I-2"),
      };
      EXPECT_EQ(recorder->calls, expected);
      EXPECT_EQ(data(), before);  // reporting changes nothing
    }
  }
}

// Leaves out one half of the home answer at a time; either gap must silence the result and the
// tags alike. The recorder is not cleared in between, so the one check at the end covers both
// tries.
TEST_F(SurveyDiagnoseDataTest, NothingIsReportedWithoutTheHomeAnswer) {
  data() = everyFieldSet();
  data().setString1(std::nullopt);
  data().trackingAction();
  data() = everyFieldSet();
  data().setInteger1(std::nullopt);
  data().trackingAction();
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(SurveyDiagnoseDataTest, AbsentAndEmptyItemIdsAreSkipped) {
  for (const bool passive : {false, true}) {
    SCOPED_TRACE(passive);
    recorder->clear();
    data() = everyFieldSet();
    data().setPassiveDiagnose(Number::integer(passive));
    // Two of the four ids are usable, so three calls are expected: the result, then I-1 and I-3 in
    // that order.
    data().setItemIds({{"I-1", "", std::nullopt, "I-3"}});
    data().trackingAction();
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[1], tagCall(passive, true, "I-1"));
    EXPECT_EQ(recorder->calls[2], tagCall(passive, true, "I-3"));

    for (const auto& ids : {SurveyDiagnoseData::ItemIds(), SurveyDiagnoseData::ItemIds(std::in_place)}) {
      recorder->clear();
      data().setItemIds(ids);
      data().trackingAction();
      ASSERT_EQ(recorder->calls.size(), 1u);  // the result event alone
      EXPECT_EQ(recorder->calls[0].call, "SurveyTracking.result");
    }
  }
}

// Calls the two tag methods directly, since trackingAction() reports nothing when integer1 is
// absent. Here an absent answer counts like 0, and the passive flag, which is not set, has no say
// in which form each method sends.
TEST_F(SurveyDiagnoseDataTest, TagValueIsTrueOnlyForTheNoAnswer) {
  const struct {
    std::optional<Number> integer1;
    bool tag;
  } cases[] = {
      {Number::integer(0), true},  {std::nullopt, true},           {Number::integer(1), false},
      {Number::integer(2), false}, {Number::boolean(false), true},
  };
  data().setItemIds({{"I-1"}});
  for (const auto& c : cases) {
    recorder->clear();
    data().setInteger1(c.integer1);
    data().addTags();
    data().addTagPassiveDiagnos();
    EXPECT_EQ(recorder->calls,
              (std::vector<TrackingCall>{tagCall(false, c.tag, "I-1"), tagCall(true, c.tag, "I-1")}));
  }
}

// Unlike the passive flag, answers are narrowed: of 2^32 + 1 the low 32 bits remain, giving 1, and
// 3.9 loses its fraction, giving 3.
TEST_F(SurveyDiagnoseDataTest, AnswersAreReadAs32BitIntegers) {
  data() = everyFieldSet();
  data().setInteger1(Number::integer((int64_t{1} << 32) + 1));
  data().setInteger2(Number::floating(3.9));
  data().trackingAction();
  ASSERT_FALSE(recorder->calls.empty());
  EXPECT_EQ(*recorder->calls[0].argument("int1"), Value(1));
  EXPECT_EQ(*recorder->calls[0].argument("int2"), Value(3));
}

TEST_F(SurveyDiagnoseDataTest, IdentifiersAreEscapedInTheContent) {
  // Pasted in unescaped, this id would end its own string and add an item_id key.
  const std::string forged = R"(D-1","item_id":"forged)";
  const std::string backslashes = R"(C:\path\"x)";
  data() = everyFieldSet();
  data().setDiseaseId(forged);
  data().setItemIds({{backslashes}});
  for (const bool passive : {false, true}) {
    SCOPED_TRACE(passive);
    recorder->clear();
    data().setPassiveDiagnose(Number::integer(passive));
    data().trackingAction();
    ASSERT_FALSE(recorder->calls.empty());
    const auto content = contentOf(recorder->calls[0]);
    const auto parsed = nlohmann::json::parse(content);
    // The number of keys shows that no part of an id became a key: diagnose_uid alone in normal
    // mode, item_id as the second in passive mode.
    ASSERT_EQ(parsed.size(), passive ? 2u : 1u) << content;
    EXPECT_EQ(parsed.at("diagnose_uid"), forged);
    if (passive) {
      EXPECT_EQ(parsed.at("item_id"), backslashes);
    }
  }
  // The last round left the record passive, so both ids appear. A quote is written as \" and a
  // backslash as \\.
  EXPECT_EQ(data().contentText(),
            R"({"diagnose_uid":"D-1\",\"item_id\":\"forged","item_id":"C:\\path\\\"x"})");
}

// item_id comes from the first entry of the list, whatever it is: with an absent first id and then
// I-2 it is null, not I-2, and an empty first id stays "". The tags differ here, as they skip such
// entries.
TEST_F(SurveyDiagnoseDataTest, AbsentIdentifiersAreWrittenAsNull) {
  const struct {
    bool passive;
    std::optional<std::string> diseaseId;
    SurveyDiagnoseData::ItemIds itemIds;
    std::string content;
  } cases[] = {
      {false, std::nullopt, {{"I-1"}}, R"({"diagnose_uid":null})"},
      {true, std::nullopt, {{"I-1"}}, R"({"diagnose_uid":null,"item_id":"I-1"})"},
      {true, "D-1", std::nullopt, R"({"diagnose_uid":"D-1","item_id":null})"},
      {true, "D-1", std::vector<std::optional<std::string>>{}, R"({"diagnose_uid":"D-1","item_id":null})"},
      {true, "D-1", {{std::nullopt, "I-2"}}, R"({"diagnose_uid":"D-1","item_id":null})"},
      {true, "D-1", {{"", "I-2"}}, R"({"diagnose_uid":"D-1","item_id":""})"},
      {false, "", {{"I-1"}}, R"({"diagnose_uid":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    recorder->clear();
    data() = everyFieldSet();
    data().setPassiveDiagnose(Number::integer(c.passive));
    data().setDiseaseId(c.diseaseId);
    data().setItemIds(c.itemIds);
    data().trackingAction();
    ASSERT_FALSE(recorder->calls.empty());
    EXPECT_EQ(contentOf(recorder->calls[0]), c.content);
    EXPECT_TRUE(nlohmann::json::accept(c.content));
  }
}
