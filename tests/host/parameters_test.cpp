/*
 * Checks how program options and JSON content become the parameters the survey opens with. The
 * options choose the content (the built-in example, a file or none) and the callback's shape, and
 * buildParameters puts both into one dictionary. Content from a file meets two stages with
 * messages of their own: parsing, which fails with a position or notes repeated keys, and
 * contentWarnings, which looks at the parsed value for keys and types the survey does not use.
 * Some tests also run the whole program, to see that warnings land on standard error and that a
 * survey can still be answered.
 */
#include "host/Parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "HostRun.h"

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;
using DIZivadoVevadiro::platform::Value;

namespace {

// Returns a pointer to the entry itself, valid only while that dictionary lives unchanged. Null
// stands both for a value that is not a dictionary and for a key that is not there, so a caller
// that dereferences the result at once relies on the key being present.
const Value* find(const Value& dictionary, std::string_view key) {
  const auto* entries = dictionary.dictionary();
  if (!entries) return nullptr;
  const auto found = entries->find(key);
  return found == entries->end() ? nullptr : &found->second;
}

// Puts a program name in front, as a real argv has one, and keeps just the parsed options. The
// pointers in argv refer to the caller's strings, which outlive the call to parseOptions.
host::Options optionsFor(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"survey-host"};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  return host::parseOptions(static_cast<int>(argv.size()), argv.data()).options;
}

}  // namespace

TEST(HostParameters, TheExampleFillsAllFifteenKeysWithTheirTypes) {
  const Value content = host::exampleContent();
  ASSERT_TRUE(content.dictionary());
  // The checks below account for each of the 15 keys: eleven texts, passiveDiagnose, itemIds and
  // two option lists. With the size fixed, a key under any other name would fail the test.
  EXPECT_EQ(content.dictionary()->size(), 15u);
  for (const char* key :
       {"diseaseId", "from", "submitText", "endTitle", "endDesc", "homeTitle", "homeYesOption",
        "homeNoOption", "homeNotsureOption", "noPanelDesc", "notsurePanelDesc"}) {
    const auto value = find(content, key);
    // The order in the condition matters: value is tested before it is followed, and the ASSERT
    // ends the test before the next line reads through a null text.
    ASSERT_TRUE(value && value->text()) << key;
    EXPECT_FALSE(value->text()->empty()) << key;
  }
  ASSERT_TRUE(find(content, "passiveDiagnose") && find(content, "passiveDiagnose")->number());
  const auto itemIds = find(content, "itemIds");
  ASSERT_TRUE(itemIds && itemIds->array());
  EXPECT_EQ(*itemIds->array(), (Array{"I-1", "I-2"}));

  for (const char* key : {"noPanelOption", "notsurePanelOption"}) {
    const auto options = find(content, key);
    ASSERT_TRUE(options && options->array()) << key;
    for (const auto& record : *options->array()) {
      const auto value = find(record, "value");
      const auto bold = find(record, "bold");
      ASSERT_TRUE(value && value->text() && bold && bold->text()) << key;
      // Both keys were found above, so a size of 2 means that a record holds value and bold and
      // nothing else.
      EXPECT_EQ(record.dictionary()->size(), 2u);
      // bold has to occur word for word in the option's own text; a paraphrase or a different case
      // would not be found.
      EXPECT_NE(value->text()->find(*bold->text()), std::string::npos) << *value->text();
    }
  }
  // The same four options appear as the four rows that the option test in output_test.cpp counts,
  // since a run without a content option uses this example.
  EXPECT_EQ(find(content, "noPanelOption")->array()->size(), 4u);
}

// The conversion passes no judgement: null stays a value instead of being dropped, nesting is
// kept, and a list at the top level is converted as a list. Whether the survey can use the result
// is for contentWarnings to say.
TEST(HostParameters, JsonBecomesTheHostValueAsItStands) {
  const auto json = nlohmann::json::parse(
      R"({"t":"é","i":-3,"u":18446744073709551615,"f":1.5,"b":true,"n":null,"a":[1,"x",{"k":[]}]})");
  // The entry u is 2^64 - 1, too large for a signed 64-bit integer, so it is expected as a double,
  // where it rounds to 2^64. The small i stays the plain -3.
  const Value expected = Dictionary{
      {"t", "é"},
      {"i", -3},
      {"u", 18446744073709551615.0},
      {"f", 1.5},
      {"b", true},
      {"n", nullptr},
      {"a", Array{1, "x", Dictionary{{"k", Array{}}}}},
  };
  EXPECT_EQ(host::valueFromJson(json), expected);
  EXPECT_EQ(host::valueFromJson(nlohmann::json::parse("[\"not\",\"a\",\"dictionary\"]")),
            (Array{"not", "a", "dictionary"}));
}

TEST(HostParameters, ContentAndCallbackFollowTheOptions) {
  const auto dir = outputFolder("parameters");
  const auto file = writeFile(dir + "/content.json", R"({"homeTitle": 7, "itemIds": ["I-9"]})");
  // The three builds share this stream, which is where the callback writes when it is called. It
  // must still be empty at the end, which shows that no build called it.
  std::ostringstream out;

  auto built = host::buildParameters(optionsFor({}), out);
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(*find(built.parameters, "content"), host::exampleContent());
  ASSERT_TRUE(find(built.parameters, "callback"));
  EXPECT_TRUE(find(built.parameters, "callback")->callback());

  built = host::buildParameters(optionsFor({"--content", file, "--callback", "no-argument"}), out);
  ASSERT_TRUE(built.ok());
  // homeTitle arrives as the number 7 although the survey wants a text: building hands the content
  // on as it was read and drops nothing.
  EXPECT_EQ(*find(built.parameters, "content"), (Dictionary{{"homeTitle", 7}, {"itemIds", Array{"I-9"}}}));
  EXPECT_TRUE(find(built.parameters, "callback")->isObject()) << "another shape, which no type check accepts";

  built = host::buildParameters(optionsFor({"--no-content", "--callback", "none"}), out);
  ASSERT_TRUE(built.ok());
  // Left out means absent: the dictionary is empty, not one that holds null under content and
  // callback.
  EXPECT_EQ(built.parameters, Value(Dictionary{}));
  EXPECT_EQ(out.str(), "") << "building calls nothing";
}

TEST(HostParameters, TheCallbackWritesOneLinePerCall) {
  std::ostringstream out;
  // The callback keeps writing to out after makeCallback has returned, so the stream must outlive
  // it.
  const Value callback = host::makeCallback(host::CallbackShape::OneArgument, out);
  ASSERT_TRUE(callback.callback());
  (*callback.callback())(std::nullopt);
  (*callback.callback())(Dictionary{{"a", 1}, {"b", "x\"y"}});
  // An empty optional is written as null and a dictionary as a JSON object with its quotes
  // escaped. Each call ends its own line, so a reader can split the output at line breaks.
  EXPECT_EQ(out.str(),
            "{\"call\":\"host.callback\",\"argument\":null}\n"
            "{\"call\":\"host.callback\",\"argument\":{\"a\":1,\"b\":\"x\\\"y\"}}\n");
}

TEST(HostParameters, ContentTheSurveyCannotReadIsReportedOnStandardError) {
  struct Case {
    std::string json;
    std::vector<std::string> warnings;
  };
  // Lists are compared whole, so order counts. When an option list is left out, the line that says
  // so comes first and the reason, with its record, follows; records count from 1, so the bare "B"
  // after one good record is record 2. Within a record, a wrong type is named before an unknown
  // key. A missing bold is accepted, a null one is not. A key of 100 letters is cut to its last
  // 80, with three dots in front.
  const Case cases[] = {
      {R"({"homeTitle": "Right?", "itemIds": ["I-1"], "passiveDiagnose": 1})", {}},
      {R"({"endDesc": null})", {R"(content key "endDesc" is null; the survey leaves it out)"}},
      {R"({"homeTitel": "Right?"})", {R"(content key "homeTitel" is not one the survey reads)"}},
      {R"({"homeTitle": 7, "passiveDiagnose": "1"})",
       {R"(content key "homeTitle" should be a text; the survey leaves it out)",
        R"(content key "passiveDiagnose" should be a number; the survey leaves it out)"}},
      {R"({"itemIds": ["I-1", 2]})",
       {R"(content key "itemIds" should be a list of texts; the survey leaves it out)"}},
      {R"({"noPanelOption": [{"value": "A", "bold": 1}]})",
       {R"(content key "noPanelOption" should be a list of {"value": text, "bold": text} records; the survey leaves it out)",
        R"(content key "noPanelOption": record 1 has "bold" as something other than a text)"}},
      {R"(["not", "an", "object"])", {"the content is not a JSON object, so the survey does not open"}},
      // Inside the option records: a misspelt key is named once, with the first record that has it; a
      // record with a value that is not a text (null too) leaves the whole list out.
      {R"({"noPanelOption": [{"value": "A", "bolt": "A"}, {"value": "B", "bolt": "B", "Bold": "B"}]})",
       {R"(content key "noPanelOption": record 1 has the key "bolt", which the survey does not read)",
        R"(content key "noPanelOption": record 2 has the key "Bold", which the survey does not read)"}},
      {R"({"notsurePanelOption": [{"value": "A", "bold": "A"}, {"value": "B", "bold": null}]})",
       {R"(content key "notsurePanelOption" should be a list of {"value": text, "bold": text} records; the survey leaves it out)",
        R"(content key "notsurePanelOption": record 2 has "bold" as null)"}},
      {R"({"noPanelOption": [{"value": "A"}, "B"]})",
       {R"(content key "noPanelOption" should be a list of {"value": text, "bold": text} records; the survey leaves it out)",
        R"(content key "noPanelOption": record 2 is not a {"value": text, "bold": text} record)"}},
      {R"({"noPanelOption": [{"value": "A", "bolt": 1}]})",
       {R"(content key "noPanelOption" should be a list of {"value": text, "bold": text} records; the survey leaves it out)",
        R"(content key "noPanelOption": record 1 has "bolt" as something other than a text)",
        R"(content key "noPanelOption": record 1 has the key "bolt", which the survey does not read)"}},
      // Outside text is quoted as every message quotes it: escaped and cut.
      {"{\"\\u001b[2Jx\\r\": 1}", {R"(content key "\x1B[2Jx\x0D" is not one the survey reads)"}},
      {"{\"" + std::string(100, 'k') + "\": 1}",
       {"content key \"..." + std::string(80, 'k') + "\" is not one the survey reads"}},
  };
  const auto dir = outputFolder("content-warnings");
  for (const auto& c : cases) {
    std::string error;
    // The cases take turns in one file, which works because each is read back before the next is
    // written. They are well-formed JSON, so an error here would mean that reading failed, not
    // that the content is unfit.
    const auto content = host::readJsonFile(writeFile(dir + "/content.json", c.json), error);
    ASSERT_EQ(error, "") << c.json;
    EXPECT_EQ(host::contentWarnings(content), c.warnings) << c.json;
  }

  // The host program says so once, before the run; standard output is the run's alone.
  const auto file = writeFile(dir + "/typo.json", R"({"homeTitel": "Right?"})");
  const auto run = runHostWith({"--content", file, "--script", "-"}, "open\n");
  // A warning leaves the exit status at 0; the run goes ahead with what the survey can read.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "survey-host: warning: content key \"homeTitel\" is not one the survey reads\n");
  EXPECT_EQ(run.out.find("warning"), std::string::npos);
}

TEST(HostParameters, EverySampleContentFileLoadsAndCanBeAnswered) {
  // DZ_TEST_SOURCE_DIR has to be defined by the build as a string. The folder is listed at run
  // time, so a new .json file there is tested without a change here.
  const auto dir = std::filesystem::path(DZ_TEST_SOURCE_DIR) / ".." / "examples" / "content";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    std::string error;
    const auto content = host::readJsonFile(path, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(content.dictionary()->size(), 15u) << "every key, so each sample shows all of them";
    EXPECT_TRUE(host::contentWarnings(content).empty());
    // tap-text matches whole texts, so the answer comes from the file under test. It goes into a
    // script line and is later looked for in raw form in the JSON output, so a sample's
    // homeYesOption must hold neither a line break nor a quote.
    const std::string yes = *find(content, "homeYesOption")->text();
    const auto run =
        runHostWith({"--content", path, "--script", "-"}, "open\nwait 0.5\ntap-text " + yes + "\nwait 3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\"string1\":\"" + yes + "\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"call\":\"host.callback\""), std::string::npos) << run.out;
  }
  // Without a lower bound, an empty folder would pass, since the loop body would never run.
  EXPECT_GE(files, 4) << "English, Arabic, Chinese and very long texts";
}

TEST(HostParameters, ContentErrorsSayWhereInTheFileAndWhatIsWrong) {
  struct Case {
    std::string json, problem;
  };
  const std::string longText(200, 'a');
  // Lines and columns count from 1 and mark where the parser stopped. The first text has 14
  // characters, so it ends at column 15. In the Arabic case the x is character 20 but byte 22. The
  // last case has 2 characters before 200 letters, so the end is at column 203. Texts with a NUL
  // byte are built with an explicit length, 8 + 1 + 8 = 17 for the first, because the constructor
  // from a plain literal would stop at the NUL.
  const Case cases[] = {
      {"{\"homeTitle\": ",
       "is not valid JSON at line 1, column 15: the text ends before the JSON value does"},
      {"{\n  \"homeTitle\": \"x\",\n  \"from\": tru\n}",
       "is not valid JSON at line 3, column 14: a word that is not a text, number, true, false or null"},
      // Columns count characters, not bytes.
      {"{\"homeTitle\": \"\xd8\xae\xd8\xae\" x}",
       "is not valid JSON at line 1, column 20: a word that is not a text, number, true, false or null"},
      {"{\"a\": 1}\n}", "has more after the JSON value at line 2, column 1"},
      {"{\"a\": 1} {\"b\": 2}", "has more after the JSON value at line 1, column 10"},
      // A NUL byte ends nothing: what follows it is not silently dropped.
      {std::string("{\"a\": 1}\0{\"b\": 2}", 17), "has a NUL byte after the JSON value at line 1, column 9"},
      {std::string("{\"a\": 1}\n\0", 10), "has a NUL byte after the JSON value at line 2, column 1"},
      {std::string("{\"a\": \"x\0y\"}", 12), "is not valid JSON at line 1, column 9: a NUL byte"},
      {"", "is not valid JSON at line 1, column 1: the text ends before the JSON value does"},
      {"[1e400]", "is not valid JSON at line 1, column 6: a number too large to hold: '1e400'"},
      {"{\"a\" 1}", "is not valid JSON at line 1, column 6: expected ':' after a key"},
      {"{\"a\": 1 \"b\": 2}", "is not valid JSON at line 1, column 11: expected ',' or '}'"},
      {"[1 2]", "is not valid JSON at line 1, column 4: expected ',' or ']'"},
      {"{1: 2}", "is not valid JSON at line 1, column 2: expected a key in double quotes"},
      {"{\"a\": }", "is not valid JSON at line 1, column 7: expected a value"},
      {"[-]", "is not valid JSON at line 1, column 3: a number without its digits: '-]'"},
      {"[\"\\q\"]", "is not valid JSON at line 1, column 4: an unknown escape after a backslash: '\"\\q'"},
      {"[\"a\tb\"]",
       "is not valid JSON at line 1, column 4: "
       "a control character inside a text (it must be written as an escape): '\"a<U+0009>'"},
      {"[\"\xc3(\"]",
       "is not valid JSON at line 1, column 4: a text with bytes that are not UTF-8: '\"\\xC3('"},
      // A text from the file is cut to its last 80 characters, which end where the parser stopped.
      {"[\"" + longText, "is not valid JSON at line 1, column 203: a text without its closing quote: '..." +
                             std::string(80, 'a') + "'"},
  };
  for (const auto& c : cases) {
    std::string problem;
    // Failure shows in two ways that must agree: the result is empty, and problem says what is
    // wrong. problem is declared inside the loop, so a message from an earlier case cannot pass
    // for this one.
    EXPECT_FALSE(host::parseContentJson(c.json, problem)) << c.json;
    EXPECT_EQ(problem, c.problem) << c.json;
  }
  // A byte order mark before the value is fine, as before.
  std::string problem;
  const auto marked = host::parseContentJson("\xEF\xBB\xBF{\"homeTitle\": \"x\"}", problem);
  ASSERT_TRUE(marked) << problem;
  EXPECT_EQ(*marked, Value(Dictionary{{"homeTitle", "x"}}));
}

TEST(HostParameters, AKeyGivenTwiceIsWarnedAboutAndTheLastOneCounts) {
  std::string problem;
  std::vector<std::string> warnings;
  const auto value = host::parseContentJson(
      R"({"homeTitle": "first", "noPanelOption": [{"value": "A", "value": "B"}], "homeTitle": "second"})",
      problem, &warnings);
  ASSERT_TRUE(value) << problem;
  EXPECT_EQ(*value,
            Value(Dictionary{{"homeTitle", "second"}, {"noPanelOption", Array{Dictionary{{"value", "B"}}}}}));
  // The messages follow the order in which the repeats are met: the second value inside the option
  // record comes before the second homeTitle. A top-level key is called a content key, while a
  // nested one gets the general wording.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                R"(key "value" is given more than once in one object; the last one counts)",
                R"(content key "homeTitle" is given more than once; the survey reads the last one)"}));

  // A flood of repeats gives a bounded number of lines.
  std::string repeated = "{";
  // The key k occurs 10,001 times, which makes 10,000 repeats. The limit counts repeats, not
  // different keys: 20 lines name k and one more says that there are others, 21 in all.
  for (int i = 0; i < 10000; ++i) repeated += "\"k\":1,";
  repeated += "\"k\":2}";
  // Emptied so that the count below covers this parse alone and not the two messages from the one
  // before.
  warnings.clear();
  ASSERT_TRUE(host::parseContentJson(repeated, problem, &warnings));
  EXPECT_EQ(warnings.size(), 21u);
  EXPECT_EQ(warnings.back(), "more keys are given more than once; only the first 20 are named");

  // The host program prints them before the run, with the other warnings.
  const auto dir = outputFolder("duplicate-keys");
  const auto file = writeFile(dir + "/content.json", R"({"homeTitle": "a", "homeTitle": "b", "bolt": 1})");
  // The script is empty, so the warnings do not depend on a command being run. Those about
  // repeated keys come from parsing and so stand before those about unknown keys.
  const auto run = runHostWith({"--content", file, "--script", "-"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.err,
      "survey-host: warning: content key \"homeTitle\" is given more than once; the survey reads the last "
      "one\n"
      "survey-host: warning: content key \"bolt\" is not one the survey reads\n");
}

TEST(HostParameters, ManyOptionRecordsAreReadInOnePass) {
  // Once quadratic in the number of records: this many took minutes under the sanitizers (bench/ has the
  // figures for 400,000).
  constexpr std::size_t kRecords = 40'000;
  std::string json = "{\"noPanelOption\":[";
  for (std::size_t i = 0; i < kRecords; ++i) {
    // The comma goes in front of each record but the first, because JSON allows none after the
    // last.
    if (i) json += ',';
    json += "{\"value\":\"Option " + std::to_string(i) + "\",\"bold\":\"Option\"}";
  }
  json += "]}";
  std::string problem;
  const auto value = host::parseContentJson(json, problem);
  ASSERT_TRUE(value) << problem;
  // list points into value, so value has to stay alive and unchanged for the rest of the test. No
  // time is measured here: a return to quadratic work would show as a very slow test, not as a
  // failed expectation.
  const auto list = find(*value, "noPanelOption");
  ASSERT_TRUE(list && list->array());
  ASSERT_EQ(list->array()->size(), kRecords);
  // Records count from 0, so the last of 40,000 is 39999: the end of the list was reached and kept
  // its place.
  EXPECT_EQ(*find(list->array()->back(), "value")->text(), "Option 39999");
  EXPECT_TRUE(host::contentWarnings(*value).empty());
}
