// Inputs of a size or shape no real host sends: the program answers each with one clear error line
// and status 2, or runs them, but never crashes, hangs or reads without end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "HostRun.h"
#include "host/Parameters.h"
#include "platform/foundation/Json.h"

namespace {

// `depth` arrays (or objects under "a") around 1.
std::string nestedJson(std::size_t depth, bool objects) {
  std::string json;
  json.reserve(depth * 6 + 1);
  for (std::size_t i = 0; i < depth; ++i) json += objects ? "{\"a\":" : "[";
  json += '1';
  json.append(depth, objects ? '}' : ']');
  return json;
}

// Levels of single-element arrays or single-entry dictionaries, walked without recursion.
std::size_t depthOf(const DIZivadoVevadiro::platform::Value& value) {
  std::size_t depth = 0;
  for (const DIZivadoVevadiro::platform::Value* level = &value;; ++depth) {
    if (const auto array = level->array(); array && array->size() == 1) {
      level = &array->front();
    } else if (const auto dictionary = level->dictionary(); dictionary && dictionary->size() == 1) {
      level = &dictionary->begin()->second;
    } else {
      return depth;
    }
  }
}

}  // namespace

TEST(HostBoundedInput, ContentNestedAMillionDeepIsReadWithoutRecursion) {
  const auto dir = outputFolder("bounded");
  constexpr std::size_t kDepth = 1'000'000;
  std::string error;
  const auto arrays = host::readJsonFile(writeFile(dir + "/arrays.json", nestedJson(kDepth, false)), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(depthOf(arrays), kDepth);

  // The whole program: the survey opens with the deep value beside the example's texts, and closes.
  const auto objects = writeFile(dir + "/objects.json",
                                 "{\"extra\":" + nestedJson(kDepth - 1, true) + "," +
                                     DIZivadoVevadiro::platform::toJson(host::exampleContent()).substr(1));
  const auto run = runHostWith({"--content", objects, "--script", "-"}, "open\ntap-text Yes\nwait 3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("host.callback"), std::string::npos);

  // One level more is refused while parsing.
  const auto deeper = writeFile(dir + "/deeper.json", nestedJson(kDepth + 1, false));
  EXPECT_EQ(runHostWith({"--content", deeper, "--script", "-"}, "open\n").err,
            "survey-host: --content: '" + deeper + "' nests deeper than 1000000 levels\n");
}

TEST(HostBoundedInput, OversizedContentIsRefusedWithoutReadingItWhole) {
  const auto dir = outputFolder("bounded");
  const auto large = dir + "/large.json";
  { std::ofstream(large).put('['); }
  std::filesystem::resize_file(large, (std::size_t{64} << 20) + 1);  // sparse: 64 MiB and one byte
  for (const auto& path : {large, std::string("/dev/zero")}) {
    const auto run = runHostWith({"--content", path, "--script", "-"}, "open\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "survey-host: --content: '" + path + "' is larger than 64 MiB\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(HostBoundedInput, ScriptLinesOverOneMebibyteAreRefused) {
  const std::string longLine(std::size_t{1} << 20, 'x');
  std::string zeros;
  for (int i = 0; i < 80; ++i) zeros += "\\x00";
  struct Case {
    std::vector<std::string> arguments;
    std::string input, err;
  };
  const Case cases[] = {
      {{"--script", "-"},
       "open\n" + longLine + "x\n",
       "survey-host: line 2: longer than 1 MiB: '..." + std::string(80, 'x') + "'\n"},
      {{"--script", "/dev/zero"}, "", "survey-host: line 1: longer than 1 MiB: '..." + zeros + "'\n"},
  };
  for (const auto& c : cases) {
    const auto run = runHostWith(c.arguments, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
  // A line of exactly 1 MiB is still read; this one is a comment.
  std::string comment = longLine;
  comment.front() = '#';
  const auto run = runHostWith({"--script", "-"}, comment + "\nopen\n");
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 200);
}

TEST(HostBoundedInput, ScriptTextIsQuotedToEightyCharactersAndTheUsersNamesWhole) {
  // Characters, not bytes: a cut never splits a character, and keeps the end.
  const std::string arabic = "\xd8\xae";
  std::string word;
  for (int i = 0; i < 5000; ++i) word += arabic;
  std::string last80;
  for (int i = 0; i < 80; ++i) last80 += arabic;
  const std::string end = "\xd8\xa8";  // a different last letter, which the cut keeps
  const std::string longPath = "/nonexistent/" + std::string(300, 'p') +
                               " with space/\xc3\x9c"
                               "n\xc3\xaf"
                               "code.json";
  struct Case {
    std::vector<std::string> arguments;
    std::string input, err;
  };
  const Case cases[] = {
      {{"--script", "-"},
       word + end + "\n",
       "survey-host: line 1: unknown command '..." + last80.substr(2) + end + "'\n"},
      {{"--script", "-"},
       "open\ntap-text " + word + "\n",
       "survey-host: line 2: no visible view shows the text '..." + last80 + "'\n"},
      // What the user typed is theirs: shown whole.
      {{"--scale", word}, "", "survey-host: --scale: expected 1, 2 or 3, not '" + word + "'\n"},
      {{"--content", longPath}, "", "survey-host: --content: cannot read '" + longPath + "'\n"},
      {{"--script", longPath}, "", "survey-host: --script: cannot read '" + longPath + "'\n"},
      {{"--script", "-"},
       std::string(80, 'y') + "\n",
       "survey-host: line 1: unknown command '" + std::string(80, 'y') + "'\n"},
      // Control characters and broken UTF-8 reach the terminal as escapes.
      {{"--script", "-"},
       "open\ntap-text \x1b]0;title\a\x1b[2J\xc3\n",
       "survey-host: line 2: no visible view shows the text '\\x1B]0;title\\x07\\x1B[2J\\xC3'\n"},
  };
  for (const auto& c : cases) {
    const auto run = runHostWith(c.arguments, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(HostBoundedInput, ScreensLargerThan4096PointsASideAreRefused) {
  for (const std::string screen : {"4097x667", "375x4097", "1e9x1e9"}) {
    const auto run = runHostWith({"--screen", screen, "--script", "-"}, "open\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "survey-host: --screen: expected at most 4096 points a side, not '" + screen + "'\n");
  }
  const auto run = runHostWith({"--screen", "4096x4096", "--scale", "1", "--script", "-"}, "open\ndump\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(HostBoundedInput, ALinesLengthIsCountedWithoutItsLineBreakOrByteOrderMark) {
  std::string comment(std::size_t{1} << 20, 'x');
  comment.front() = '#';
  struct Case {
    std::string name, input;
    int status;
  };
  const Case cases[] = {
      {"LF", comment + "\nopen\n", 0},
      {"CRLF", comment + "\r\nopen\r\n", 0},
      {"CR at the end", comment + "\r", 0},
      {"one byte more with CRLF", comment + "x\r\nopen\r\n", 2},
      {"a CR that ends nothing", comment + "\rx\n", 2},
      {"a byte order mark", "\xEF\xBB\xBF" + comment + "\r\nopen\n", 0},
  };
  for (const auto& c : cases) {
    const auto run = runHostWith({"--script", "-"}, c.input);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err.substr(0, 120);
  }
}

TEST(HostBoundedInput, AScriptMayStartWithAByteOrderMark) {
  // Seeded: the home answers come in a random order.
  const auto plain = runHostWith({"--seed", "1", "--script", "-"}, "open\r\ndump\r\n");
  const auto marked = runHostWith({"--seed", "1", "--script", "-"}, "\xEF\xBB\xBFopen\r\ndump\r\n");
  EXPECT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(marked.err, "");
  EXPECT_EQ(marked.out, plain.out);
  // Only at the very start: anywhere else it is part of a command.
  const auto later = runHostWith({"--script", "-"},
                                 "open\n\xEF\xBB\xBF"
                                 "dump\n");
  EXPECT_EQ(later.status, 2);
  EXPECT_EQ(later.err,
            "survey-host: line 2: unknown command '\xEF\xBB\xBF"
            "dump'\n");
}
