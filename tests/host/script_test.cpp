/*
 * Checks the host's script language at two levels. parseCommand turns one line into a command,
 * into nothing, or into an error text. runScript reads lines and runs their commands on a Session
 * until the input ends, returning 0, or until a line fails, returning 2 with that line's number on
 * the error stream. The HostScriptRun fixture starts each run with a new session on a manual
 * clock, so long waits take no real time, while its output streams carry over between the runs of
 * a test.
 */
#include "host/Script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "HostRun.h"
#include "host/Parameters.h"

using host::Command;
using Kind = host::Command::Kind;

// A line to skip gives neither a command nor an error, which sets it apart from a rejected line,
// where the error is filled in.
TEST(HostScript, ParsesEachCommandAndSkipsBlankAndCommentLines) {
  struct Case {
    std::string line;
    std::optional<Command> command;
  };
  // Blanks around a command and its numbers do not count, but tap-text drops just the one
  // separator after its name and keeps the rest: with two blanks after it, the text starts with a
  // blank. A # begins a comment only as the first character that is not blank. A carriage return
  // at the end is dropped, so scripts with Windows line ends work.
  const Case cases[] = {
      {"", std::nullopt},
      {"   \t", std::nullopt},
      {"# open", std::nullopt},
      {"   # indented comment", std::nullopt},
      {"#", std::nullopt},
      {"open", Command::make(Kind::Open)},
      {"  open  ", Command::make(Kind::Open)},
      {"open\r", Command::make(Kind::Open)},
      {"dump", Command::make(Kind::Dump)},
      {"tap 10 20", Command::tap(10, 20)},
      {"tap\t187.5   -0.25 ", Command::tap(187.5, -0.25)},
      {"drag 10 400 10.5 120", Command::drag({10, 400}, {10.5, 120})},
      {"wait 2", Command::wait(2)},
      {"wait 0.001", Command::wait(0.001)},
      {"wait 0", Command::wait(0)},
      {"tap-text Not sure", Command::make(Kind::TapText, "Not sure")},
      {"tap-text  two  spaces inside ", Command::make(Kind::TapText, " two  spaces inside ")},
      {"tap-text # not a comment", Command::make(Kind::TapText, "# not a comment")},
      {"tap-text Yes\r", Command::make(Kind::TapText, "Yes")},
      {"snapshot out/a b.png", Command::make(Kind::Snapshot, "out/a b.png")},
      {"a11y", Command::make(Kind::A11y)},
      {"focus-next", Command::make(Kind::FocusNext)},
      {" focus-previous ", Command::make(Kind::FocusPrevious)},
      {"activate\r", Command::make(Kind::Activate)},
      {"announcements", Command::make(Kind::Announcements)},
      {"escape", Command::make(Kind::Escape)},
  };
  for (const auto& c : cases) {
    const auto parsed = host::parseCommand(c.line);
    EXPECT_EQ(parsed.error, "") << "'" << c.line << "'";
    EXPECT_EQ(parsed.command, c.command) << "'" << c.line << "'";
  }
}

TEST(HostScript, RejectsLinesItCannotRun) {
  struct Case {
    std::string line;
    std::string error;
  };
  // Names are matched with their case, so Open is unknown. A number has to fill its whole word and
  // be finite, which rules out 1s, nan and inf. A negative wait is refused, whereas tap takes
  // negative coordinates.
  const Case cases[] = {
      {"opne", "unknown command 'opne'"},
      {"Open", "unknown command 'Open'"},
      {"drag 1 2 3", "drag needs four numbers: drag X1 Y1 X2 Y2"},
      {"drag 1 2 3 4 5", "drag needs four numbers: drag X1 Y1 X2 Y2"},
      {"drag 1 2 x 4", "drag needs four numbers: drag X1 Y1 X2 Y2"},
      {"tap-text", "tap-text needs a text"},
      {"tap-text   ", "tap-text needs a text"},
      {"snapshot", "snapshot needs a file name"},
      {"open now", "open takes no arguments"},
      {"dump all", "dump takes no arguments"},
      {"a11y 1", "a11y takes no arguments"},
      {"focus-next 2", "focus-next takes no arguments"},
      {"focus-previous x", "focus-previous takes no arguments"},
      {"activate now", "activate takes no arguments"},
      {"announcements all", "announcements takes no arguments"},
      {"escape now", "escape takes no arguments"},
      {"focus_next", "unknown command 'focus_next'"},
      {"tap 10", "tap needs two numbers: tap X Y"},
      {"tap 10 20 30", "tap needs two numbers: tap X Y"},
      {"tap ten 20", "tap needs two numbers: tap X Y"},
      {"tap 10 nan", "tap needs two numbers: tap X Y"},
      {"wait", "wait needs seconds >= 0: wait S"},
      {"wait -1", "wait needs seconds >= 0: wait S"},
      {"wait 1s", "wait needs seconds >= 0: wait S"},
      {"wait inf", "wait needs seconds >= 0: wait S"},
  };
  for (const auto& c : cases) {
    const auto parsed = host::parseCommand(c.line);
    EXPECT_FALSE(parsed.command) << c.line;
    EXPECT_EQ(parsed.error, c.error) << c.line;
  }
}

// Runs scripts in process with default options, hence with the example content. Views and clock
// start afresh on each run, but out_ and err_ keep growing, so a test that runs more than once has
// to empty them itself between checks.
class HostScriptRun : public ::testing::Test {
 protected:
  int run(const std::string& script) {
    host::Session session(options_, host::buildParameters(options_, out_).parameters, out_,
                          host::Session::Clock::Manual);
    std::istringstream in(script);
    return host::runScript(session, in, err_);
  }

  host::Options options_;
  std::ostringstream out_, err_;
};

TEST_F(HostScriptRun, ABadLineStopsTheRunWithItsLineNumber) {
  EXPECT_EQ(run("# a survey\n\nopen\nwiat 2\nopen\n"), 2);
  EXPECT_EQ(err_.str(), "survey-host: line 4: unknown command 'wiat'\n");
  // What came before the bad line ran; what came after did not.
  EXPECT_EQ(out_.str(),
            "{\"call\":\"SurveyTracking.open\",\"open\":\"Diagnose\",\"group\":null,"
            "\"from\":\"result_page\",\"id\":null}\n");
}

TEST_F(HostScriptRun, TapTextThatFindsNothingIsAnError) {
  // No wait stands between the two taps, so the home panel must stop being found at once, without
  // the clock moving on.
  EXPECT_EQ(run("open\ntap-text No\ntap-text No\n"), 2) << "the home panel has gone once No is tapped";
  EXPECT_EQ(err_.str(), "survey-host: line 3: no visible view shows the text 'No'\n");
}

TEST_F(HostScriptRun, AnUnwritableSnapshotIsAnError) {
  EXPECT_EQ(run("open\nsnapshot /nonexistent-folder/x.png\n"), 2);
  EXPECT_EQ(err_.str(), "survey-host: line 2: cannot write '/nonexistent-folder/x.png'\n");
}

TEST_F(HostScriptRun, AnEmptyScriptDoesNothing) {
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
}

// --time-to-read keeps the thank-you panel until the user's time has passed, and the host's callback
// comes then; a walkthrough waits for it too.
TEST(HostTimeToRead, TheThankYouPanelStaysForTheUsersTime) {
  const std::string callback = "\"call\":\"host.callback\"";
  const std::string answer = "open\ntap-text Yes\n";
  // 6.99 and 7 bracket the moment from both sides: the panel must neither close early nor add time
  // of its own after the 7 s. No wait comes before the tap, so the count starts with the clock at
  // 0.
  const auto early = runHostWith({"--script", "-", "--time-to-read", "7"}, answer + "wait 6.99\n");
  ASSERT_EQ(early.status, 0) << early.err;
  EXPECT_EQ(early.out.find(callback), std::string::npos) << early.out;
  const auto due = runHostWith({"--script", "-", "--time-to-read", "7"}, answer + "wait 7\n");
  ASSERT_EQ(due.status, 0) << due.err;
  EXPECT_NE(due.out.find(callback), std::string::npos) << due.out;
  // 9 s is well beyond the usual 2 s, so a walkthrough that waited a fixed time suited to the
  // usual panel would end without the callback line.
  const auto walkthrough =
      runHostWith({"--headless", "--time-to-read", "9", "--out", outputFolder("time-to-read")});
  ASSERT_EQ(walkthrough.status, 0) << walkthrough.err;
  EXPECT_NE(walkthrough.out.find(callback), std::string::npos) << walkthrough.out;
}

// The end panel's 2 s timer, reached by waits that add up to it, also centuries into the clock.
TEST_F(HostScriptRun, WaitsThatAddUpToTheEndPanelsTimerReachIt) {
  const std::string callback = "\"call\":\"host.callback\"";
  // 1.5 + 0.49 = 1.99 stays short of 2 s and another 0.01 reaches it. Near 9e9 neighbouring
  // doubles lie about 2 millionths of a second apart, so times added up as plain double seconds
  // could land just below the timer's end and miss it.
  for (const std::string before : {"", "wait 9e9\n"}) {
    const std::string start = before + "open\ntap-text Yes\nwait 1.5\nwait 0.49\n";
    ASSERT_EQ(run(start), 0) << err_.str();
    EXPECT_EQ(out_.str().find(callback), std::string::npos) << before << out_.str();
    out_.str("");
    ASSERT_EQ(run(start + "wait 0.01\n"), 0) << err_.str();
    EXPECT_NE(out_.str().find(callback), std::string::npos) << before << out_.str();
    // The second run left a callback line in out_, which would fail the check for its absence in
    // the next round.
    out_.str("");
  }
}

TEST_F(HostScriptRun, AWaitBeyondTheClocksEndIsAnError) {
  // The limit matches a signed 64-bit count of nanoseconds, about 9.22e9 s. A wait that does not
  // fit is refused as an error on its line instead of being shortened.
  EXPECT_EQ(run("open\nwait 1e16\n"), 2);
  EXPECT_EQ(err_.str(),
            "survey-host: line 2: wait: the clock holds at most 9223372036.854776 more seconds\n");
  err_.str("");
  EXPECT_EQ(run("wait 9e9\nwait 9e9\n"), 2);
  EXPECT_EQ(err_.str(),
            "survey-host: line 2: wait: the clock holds at most 223372036.85477582 more seconds\n");
  // What is left is said exactly, not rounded down to a whole second.
  err_.str("");
  // The whole seconds are used up and just a fraction is left, less than the 0.9 asked for.
  EXPECT_EQ(run("wait 9223372036\nwait 0.9\n"), 2);
  EXPECT_EQ(err_.str(), "survey-host: line 2: wait: the clock holds at most 0.854775806 more seconds\n");
}
