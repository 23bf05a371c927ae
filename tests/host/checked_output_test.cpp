// Output that cannot be written is a failure the program reports, never a silent success; a gallery
// appears whole or not at all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <streambuf>
#include <string>
#include <vector>

#include "HostRun.h"
#include "host/App.h"

namespace {

// Takes `room` bytes, then refuses every write, as a full disk or a closed pipe does.
class RefusingBuffer : public std::streambuf {
 public:
  // The room is a total for the buffer's whole life, not a limit per write. No put area is ever
  // set, so the stream hands over its output through overflow or xsputn and nothing waits in
  // between.
  explicit RefusingBuffer(std::size_t room) : room_(room) {}
  std::string taken;

 protected:
  int_type overflow(int_type c) override {
    // An overflow call with eof carries no character, only a request to flush. Returning c here
    // would itself be eof and read as a failure, so not_eof turns it into a success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (taken.size() >= room_) return traits_type::eof();
    taken.push_back(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    // The subtraction cannot wrap, because neither writer lets the taken text grow past the room.
    // With room for 200 and 190 taken, a write of 25 keeps 10 and returns 10; the short count is
    // what makes the ostream set its bad bit.
    const auto fits = std::min<std::size_t>(static_cast<std::size_t>(count), room_ - taken.size());
    taken.append(text, fits);
    return static_cast<std::streamsize>(fits);
  }

 private:
  std::size_t room_;
};

// Runs the host inside the test process. The output goes to the caller's buffer, so the returned
// run carries only status and error text; what was written has to be read from the buffer itself.
HostRun runHostInto(std::streambuf& output, std::vector<std::string> arguments, const std::string& input) {
  arguments.insert(arguments.begin(), "survey-host");
  std::vector<const char*> argv;
  // These pointers refer to the strings in arguments, so that vector must not change after this
  // loop. The program name was inserted first for that reason.
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  std::istringstream in(input);
  std::ostream out(&output);
  std::ostringstream err;
  HostRun run;
  run.status = host::runHost(static_cast<int>(argv.size()), argv.data(), in, out, err);
  run.err = err.str();
  return run;
}

const std::string kAnswer = "open\nwait 0.5\ntap-text Yes\nwait 3\n";

#ifdef DZ_SURVEY_HOST
// The status is an exit code when exited is true and a signal number when it is false. The
// defaults, false and -1, remain when the process could not be started or waited for.
struct ProcessRun {
  bool exited = false;
  int status = -1;
  std::string err;
};

// survey-host itself, its standard output a pipe nobody reads any more, its input `script`'s file.
ProcessRun runWithClosedOutput(const std::vector<std::string>& arguments, const std::string& script) {
  std::array<int, 2> out{}, err{};
  if (pipe(out.data()) != 0 || pipe(err.data()) != 0) return {};
  // Closed before the spawn so that the child does not inherit it. If any process still held this
  // end, the child's writes would land in the pipe and succeed.
  close(out[0]);
  std::vector<std::string> words{DZ_SURVEY_HOST};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The argument array points into words, which must stay unchanged until the spawn. The null
  // after the last word is how posix_spawn finds the end.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  // The child needs only the writing end of its error pipe, so it drops the copy of the reading
  // end it inherits.
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Both writing ends must be closed here before the read loop. While this process held one of the
  // error pipe, read would never report the end and the loop would hang.
  close(out[1]);
  close(err[1]);
  ProcessRun run;
  if (spawned == 0) {
    // Reading comes before waiting: a child that filled the pipe would block until someone read
    // it, while waitpid blocked until the child ended.
    std::array<char, 4096> chunk{};
    ssize_t n = 0;
    while ((n = read(err[0], chunk.data(), chunk.size())) > 0) run.err.append(chunk.data(), std::size_t(n));
    int status = 0;
    if (waitpid(child, &status, 0) == child) {
      run.exited = WIFEXITED(status);
      run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    }
  }
  close(err[0]);
  return run;
}
#endif

}  // namespace

#ifdef DZ_SURVEY_HOST
// A closed pipe is output that cannot be written like any other: reported, status 2, not a signal.
TEST(HostCheckedOutput, AClosedPipeFailsTheRunWithAMessage) {
  const auto script = writeFile(outputFolder("closed-pipe") + "/answer.txt", kAnswer);
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--version"}, "survey-host: cannot write to standard output\n"},
      {{"--script", "-"}, "survey-host: line 1: cannot write to standard output\n"},
  };
  for (const auto& c : cases) {
    const auto run = runWithClosedOutput(c.arguments, script);
    EXPECT_TRUE(run.exited) << c.arguments[0] << ": ended by signal " << run.status;
    EXPECT_EQ(run.status, 2) << c.arguments[0];
    EXPECT_EQ(run.err, c.err) << c.arguments[0];
  }
}
#endif

TEST(HostCheckedOutput, AnOutputThatRefusesWritesFailsTheRunAtTheLineThatWrote) {
  struct Case {
    std::size_t room;
    std::vector<std::string> arguments;
    std::string input, err;
  };
  const Case cases[] = {
      // Nothing fits: the first tracking line, written by "open", fails.
      {0, {"--script", "-"}, kAnswer, "survey-host: line 1: cannot write to standard output\n"},
      // The open fits; the answer's lines do not.
      {200, {"--script", "-"}, kAnswer, "survey-host: line 3: cannot write to standard output\n"},
      {0,
       {"--script", "-"},
       "open\n# the run ends here\n",
       "survey-host: line 1: cannot write to standard output\n"},
      {0, {"--script", "-"}, "dump\n", "survey-host: line 1: cannot write to standard output\n"},
      {0, {"--help"}, "", "survey-host: cannot write to standard output\n"},
      {0, {"--version"}, "", "survey-host: cannot write to standard output\n"},
  };
  for (const auto& c : cases) {
    RefusingBuffer output(c.room);
    const auto run = runHostInto(output, c.arguments, c.input);
    EXPECT_EQ(run.status, 2) << c.input;
    EXPECT_EQ(run.err, c.err) << c.input;
  }
  // With room for everything the same run succeeds.
  RefusingBuffer roomy(std::size_t{1} << 20);
  // The same script with 1 << 20, that is 1048576, bytes of room. Finding the callback line in the
  // buffer shows that the answer was really written, not merely that the status was 0.
  const auto run = runHostInto(roomy, {"--script", "-"}, kAnswer);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(roomy.taken.find("host.callback"), std::string::npos);
}

// On Linux /dev/full can be opened but fails each write as if the disk had no space left, so the
// error can only come from checking the write. Systems without the device skip the test.
TEST(HostCheckedOutput, ASnapshotOnAFullDiskIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const auto run = runHostWith({"--script", "-"}, "open\nsnapshot /dev/full\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "survey-host: line 2: cannot write '/dev/full'\n");
}

TEST(HostCheckedOutput, AGalleryThatFailsLeavesNothingBehind) {
  const auto root = outputFolder("gallery-staging");
  // The text stops after 14 characters, so the parser runs out at column 15, the position the
  // expected message names.
  const auto broken = writeFile(root + "/broken.json", "{\"homeTitle\": ");
  const auto noAnswer = writeFile(root + "/no-answer.json", R"({"homeTitle": "Right?"})");
  struct Case {
    std::string content, err;
  };
  const Case cases[] = {
      {broken, "survey-host: --content: '" + broken +
                   "' is not valid JSON at line 1, column 15: the text ends before the JSON value does\n"},
      // Refused half way, after the pictures of no screen but the first.
      {noAnswer, "survey-host: gallery light-320: the content has no 'homeNoOption' text to tap\n"},
  };
  for (const auto& c : cases) {
    // Both cases use the same path inside root, so a folder left by the first would also show up
    // in the second, and anything staged beside the gallery would raise the count above 2.
    const auto gallery = root + "/gallery";
    const auto run = runHostWith({"--gallery", gallery, "--scale", "1", "--content", c.content});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(gallery));
    // Only the two content files: no staging folder is left beside the gallery either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()),
              2);
  }
}

TEST(HostCheckedOutput, AGalleryIntoAnExistingFolderReplacesItsOwnFilesAndKeepsOthers) {
  const auto root = outputFolder("gallery-existing");
  const auto gallery = root + "/gallery";
  std::filesystem::create_directories(gallery);
  // One file the gallery does not write and one it does: the first must survive with its text, the
  // second must be overwritten.
  writeFile(gallery + "/notes.txt", "mine");
  writeFile(gallery + "/index.html", "an old page");
  const auto run = runHostWith({"--gallery", gallery, "--scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "survey-host: the gallery is in '" + gallery + "/index.html'\n");
  EXPECT_EQ(readFile(gallery + "/notes.txt"), "mine");
  EXPECT_NE(readFile(gallery + "/index.html"), "an old page");
  EXPECT_TRUE(std::filesystem::exists(gallery + "/light-320-1-home.png"));
  EXPECT_TRUE(std::filesystem::exists(gallery + "/events.jsonl"));
  // The iterator does not descend, so the single entry is the gallery folder itself, however many
  // pictures it holds.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()),
            1)
      << "the staging folder is gone";
  // The folder a gallery makes is as readable as any other.
  const auto perms = std::filesystem::status(gallery).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_all, std::filesystem::perms::none);
}
