/*
 * Checks the host's command line at two levels. The first tests hand argument lists straight to
 * the parser and look at the options or the error text it returns. The later ones run the whole
 * program and compare its exit status, standard output and standard error, which also covers
 * failures that show only when a named file or folder is used. The tests share no state and can
 * run in any order; the one that needs files makes its own folder.
 */
#include "host/Options.h"

#include <gtest/gtest.h>

#include <functional>

#include "HostRun.h"
#include "host/Parameters.h"

using host::CallbackShape;
using host::Mode;
using host::Options;

namespace {

// Puts a program name in front, as a real argv has, so an empty list still gives an argc of 1. The
// pointers refer to the caller's strings, which outlive the call.
host::OptionsResult parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"survey-host"};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  return host::parseOptions(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

// Content file, languages and seed are optionals, and empty means the option was not given. That
// keeps a missing seed distinct from a seed of 0. The flags joined with || must all be off for
// their check to pass.
TEST(HostOptions, DefaultsAreAPhoneWindowWithTheExampleAndARightCallback) {
  const auto result = parse({});
  ASSERT_TRUE(result.ok()) << result.error;
  const Options& options = result.options;
  EXPECT_EQ(options.mode, Mode::Window);
  EXPECT_FALSE(options.contentFile);
  EXPECT_FALSE(options.noContent);
  EXPECT_EQ(options.callback, CallbackShape::OneArgument);
  EXPECT_EQ(options.width, 375);
  EXPECT_EQ(options.height, 667);
  EXPECT_EQ(options.scale, 2);
  EXPECT_FALSE(options.tablet || options.dark || options.rtl);
  EXPECT_FALSE(options.languages);
  EXPECT_FALSE(options.seed);
  EXPECT_EQ(options.outDir, "survey-frames");
  EXPECT_EQ(options.textScale, 1);
  EXPECT_FALSE(options.highContrast || options.reduceMotion || options.screenReader);
}

// Each row is a command line and a condition on the options it must produce. Values may follow as
// the next argument or after an equals sign.
TEST(HostOptions, AcceptsEveryOptionInBothSpellings) {
  struct Case {
    std::vector<std::string> arguments;
    std::function<bool(const Options&)> holds;
  };
  // Several rows sit on a limit that must still be accepted: text scales 0.8 and 3.2, a time to
  // read of 0, a 1x1 screen, and the seed 18446744073709551615, the largest 64-bit unsigned value.
  // Help wins over an earlier --dark or --version.
  const Case cases[] = {
      {{"--content", "c.json"}, [](auto& o) { return o.contentFile == "c.json"; }},
      {{"--content=c.json"}, [](auto& o) { return o.contentFile == "c.json"; }},
      {{"--no-content"}, [](auto& o) { return o.noContent; }},
      {{"--callback", "no-argument"}, [](auto& o) { return o.callback == CallbackShape::NoArgument; }},
      {{"--callback=none"}, [](auto& o) { return o.callback == CallbackShape::None; }},
      {{"--callback", "one-argument"}, [](auto& o) { return o.callback == CallbackShape::OneArgument; }},
      {{"--screen", "320x568"}, [](auto& o) { return o.width == 320 && o.height == 568; }},
      {{"--screen=414.5x896"}, [](auto& o) { return o.width == 414.5 && o.height == 896; }},
      {{"--scale", "3"}, [](auto& o) { return o.scale == 3; }},
      {{"--scale=1"}, [](auto& o) { return o.scale == 1; }},
      {{"--tablet", "--dark", "--rtl"}, [](auto& o) { return o.tablet && o.dark && o.rtl; }},
      {{"--text-scale", "3.2"}, [](auto& o) { return o.textScale == 3.2; }},
      {{"--text-scale=0.8"}, [](auto& o) { return o.textScale == 0.8; }},
      {{}, [](auto& o) { return o.timeToRead == 0; }},
      {{"--time-to-read", "7.5"}, [](auto& o) { return o.timeToRead == 7.5; }},
      {{"--time-to-read=0"}, [](auto& o) { return o.timeToRead == 0; }},
      {{"--high-contrast", "--reduce-motion", "--screen-reader"},
       [](auto& o) { return o.highContrast && o.reduceMotion && o.screenReader; }},
      {{"--languages", "ar-SA,en-US"},
       [](auto& o) {
         // A braced list cannot stand to the right of ==, so the vector type is spelled out. An
         // unset optional compares unequal, so this also proves that the option was stored.
         return o.languages == std::vector<std::string>{"ar-SA", "en-US"};
       }},
      {{"--seed", "18446744073709551615"}, [](auto& o) { return o.seed == UINT64_MAX; }},
      {{"--script", "-"}, [](auto& o) { return o.mode == Mode::Script && o.script == "-"; }},
      {{"--headless"}, [](auto& o) { return o.mode == Mode::Walkthrough && o.outDir == "survey-frames"; }},
      {{"--headless", "--out", "frames"},
       [](auto& o) { return o.mode == Mode::Walkthrough && o.outDir == "frames"; }},
      {{"--gallery", "g"}, [](auto& o) { return o.mode == Mode::Gallery && o.galleryDir == "g"; }},
      {{"--dark", "--help"}, [](auto& o) { return o.mode == Mode::Help; }},
      {{"--version"}, [](auto& o) { return o.mode == Mode::Version; }},
      {{"--version", "--help"}, [](auto& o) { return o.mode == Mode::Help; }},
      {{"--screen", "1x1"}, [](auto& o) { return o.width == 1 && o.height == 1; }},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    // An assertion rather than an expectation: after a refused command line the options mean
    // nothing, so the test stops here and shows the parser's error.
    ASSERT_TRUE(result.ok()) << shown << ": " << result.error;
    EXPECT_TRUE(c.holds(result.options)) << shown;
  }
}

// The whole error text is compared, so changing a message in the parser means changing it here.
// Every expected text is non-empty, so a command line accepted without an error fails too.
TEST(HostOptions, ABadOptionGivesAnErrorThatNamesIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Many rows lie just past a limit: 601 seconds, or a seed of 18446744073709551616, one more than
  // 64 bits hold. A nan needs its own rows because it compares false with every bound. Scale 2.0
  // is refused although it equals 2, and an empty --languages= is a bad value, not a missing one.
  // When two options conflict, the error names the later one, hence the pairs in both orders.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"screen"}, "unknown option 'screen'"},
      {{"--screen"}, "--screen: missing value"},
      {{"--screen", "375"}, "--screen: expected WxH in points, such as 375x667, not '375'"},
      {{"--screen", "0x667"}, "--screen: expected WxH in points, such as 375x667, not '0x667'"},
      {{"--screen", "375x-1"}, "--screen: expected WxH in points, such as 375x667, not '375x-1'"},
      {{"--screen", "375x667x2"}, "--screen: expected WxH in points, such as 375x667, not '375x667x2'"},
      {{"--scale", "4"}, "--scale: expected 1, 2 or 3, not '4'"},
      {{"--scale", "2.0"}, "--scale: expected 1, 2 or 3, not '2.0'"},
      {{"--callback", "two-arguments"},
       "--callback: expected one-argument, no-argument or none, not 'two-arguments'"},
      {{"--seed", "-1"}, "--seed: expected an unsigned integer, not '-1'"},
      {{"--seed", "18446744073709551616"},
       "--seed: expected an unsigned integer, not '18446744073709551616'"},
      {{"--languages", "ar-SA,,en"},
       "--languages: expected a comma-separated list such as ar-SA,en-US, not 'ar-SA,,en'"},
      {{"--languages="}, "--languages: expected a comma-separated list such as ar-SA,en-US, not ''"},
      {{"--tablet=yes"}, "--tablet: takes no value"},
      {{"--text-scale", "4"}, "--text-scale: expected a text size factor from 0.8 to 3.2, not '4'"},
      {{"--text-scale", "0.5"}, "--text-scale: expected a text size factor from 0.8 to 3.2, not '0.5'"},
      {{"--text-scale=nan"}, "--text-scale: expected a text size factor from 0.8 to 3.2, not 'nan'"},
      {{"--text-scale", "2x"}, "--text-scale: expected a text size factor from 0.8 to 3.2, not '2x'"},
      {{"--screen-reader=1"}, "--screen-reader: takes no value"},
      {{"--time-to-read", "-1"}, "--time-to-read: expected seconds from 0 to 600, not '-1'"},
      {{"--time-to-read", "601"}, "--time-to-read: expected seconds from 0 to 600, not '601'"},
      {{"--time-to-read=inf"}, "--time-to-read: expected seconds from 0 to 600, not 'inf'"},
      {{"--time-to-read"}, "--time-to-read: missing value"},
      {{"--content", "c.json", "--no-content"}, "--no-content: cannot be combined with --content"},
      {{"--no-content", "--content", "c.json"}, "--content: cannot be combined with --no-content"},
      {{"--script", "s.txt", "--gallery", "g"}, "--gallery: cannot be combined with --script"},
      {{"--gallery", "g", "--script", "s.txt"}, "--script: cannot be combined with --gallery"},
      {{"--dark", "--out"}, "--out: missing value"},
      // Too small to hold one pixel: refused as 0x0 is, not opened as a window of nothing.
      {{"--screen", "1e-310x1e-310"},
       "--screen: expected WxH in points, such as 375x667, not '1e-310x1e-310'"},
      {{"--screen", "0.5x667"}, "--screen: expected WxH in points, such as 375x667, not '0.5x667'"},
      {{"--screen", "nanxnan"}, "--screen: expected WxH in points, such as 375x667, not 'nanxnan'"},
      // Modes that contradict each other, in either order.
      {{"--headless", "--script", "s.txt"}, "--script: cannot be combined with --headless"},
      {{"--script", "s.txt", "--headless"}, "--headless: cannot be combined with --script"},
      {{"--headless", "--gallery", "g"}, "--gallery: cannot be combined with --headless"},
      {{"--gallery", "g", "--headless"}, "--headless: cannot be combined with --gallery"},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.arguments);
    EXPECT_EQ(result.error, c.error) << ::testing::PrintToString(c.arguments);
  }
}

// Here the parser's message gains the program name in front and a newline behind, and the exit
// status is 2. Apart from the bad scale, the rows are well-formed command lines that fail only
// once the file or folder is opened.
TEST(HostOptions, TheProgramExitsWithStatusTwoAndOneLineNamingTheOption) {
  const auto dir = outputFolder("options");
  // Cut off after 14 characters, so the JSON error is placed at column 15.
  const auto broken = writeFile(dir + "/broken.json", "{\"homeTitle\": ");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // A folder given where a file is expected must fail like a missing file, for the script and for
  // the content. The gallery row asks for a folder beneath broken.json, which cannot be made
  // because its parent is a regular file.
  const Case cases[] = {
      {{"--scale", "5", "--script", "-"}, "survey-host: --scale: expected 1, 2 or 3, not '5'\n"},
      {{"--content", dir + "/missing.json", "--script", "-"},
       "survey-host: --content: cannot read '" + dir + "/missing.json'\n"},
      {{"--content", broken, "--script", "-"},
       "survey-host: --content: '" + broken +
           "' is not valid JSON at line 1, column 15: the text ends before the JSON value does\n"},
      {{"--script", dir + "/missing.txt"}, "survey-host: --script: cannot read '" + dir + "/missing.txt'\n"},
      {{"--script", dir}, "survey-host: --script: cannot read '" + dir + "'\n"},
      {{"--content", dir, "--script", "-"}, "survey-host: --content: cannot read '" + dir + "'\n"},
      {{"--gallery", broken + "/inside"}, "survey-host: --gallery: cannot create '" + broken + "/inside'\n"},
  };
  for (const auto& c : cases) {
    // The input holds a valid open command, so if the script started despite the error, its output
    // would break the check that standard output is empty.
    const auto run = runHostWith(c.arguments, "open\n");
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << "nothing may run after a bad option";
  }
}

// The output must equal the usage text exactly, and the loop then looks for single entries in it.
// The spaces around escape make the search match the command in its indented list rather than the
// word inside a sentence.
TEST(HostOptions, HelpGoesToStandardOutput) {
  const auto run = runHostWith({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, host::usage());
  for (const char* listed : {"--text-scale F", "--high-contrast", "--reduce-motion", "--screen-reader",
                             "  escape ", "Esc is the escape gesture", "q quits"})
    EXPECT_NE(run.out.find(listed), std::string::npos) << listed;
  EXPECT_EQ(run.err, "");
}

// The version is not fixed to a number here, only required to contain a dot, so a new release
// needs no change to this test.
TEST(HostOptions, VersionGoesToStandardOutputAndHelpNamesIt) {
  const auto run = runHostWith({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("survey-host ") + host::version() + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::string_view(host::version()).find('.') != std::string_view::npos) << host::version();
  // The newline and two spaces in front make sure that --version starts a line of its own in the
  // usage text, not just that it is mentioned somewhere.
  EXPECT_NE(std::string(host::usage()).find("\n  --version "), std::string::npos);
}
