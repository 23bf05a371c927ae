/*
 * Runs the host program end to end with runHostWith and judges it by its exit status, its two
 * output streams and the files it leaves. Scripted surveys are compared with the expected text
 * beside each script; the walkthrough and the gallery write into a folder from outputFolder, and
 * their pictures and pages are read back from there. Two tests build a host::Session in the test
 * itself instead, to follow its reopening and the process-wide platform state it changes. The last
 * one compares dumps under different seeds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "HostRun.h"
#include "host/Parameters.h"
#include "host/Script.h"
#include "host/Session.h"
#include "platform/foundation/Random.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIApplication.h"

namespace {

std::string scriptPath(const std::string& name) {
  return std::string(DZ_TEST_SOURCE_DIR) + "/host/scripts/" + name;
}

}  // namespace

// One script per way through the survey; the expected output sits next to each.
class HostSurveyPath : public ::testing::TestWithParam<const char*> {};

// The output must match the .expected file to the last byte, so a tracking line added, dropped or
// moved fails here, and any word on standard error fails too, even when the status is 0.
TEST_P(HostSurveyPath, PrintsTheExpectedCalls) {
  const std::string name = GetParam();
  const auto run = runHostWith({"--script", scriptPath(name + ".txt")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, readFile(scriptPath(name + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostSurveyPath,
                         ::testing::Values("yes", "no-option-submit", "no-close", "end-close"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           // Test names in GoogleTest may not hold hyphens, so "no-option-submit"
                           // becomes "nooptionsubmit". Two scripts whose names differ in hyphens
                           // alone would collide.
                           std::erase(name, '-');
                           return name;
                         });

TEST(HostSurvey, AScriptOnStandardInputGivesTheSameOutputAsFromAFile) {
  const auto run = runHostWith({"--script", "-"}, readFile(scriptPath("no-option-submit.txt")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, readFile(scriptPath("no-option-submit.expected")));
}

TEST(HostSurvey, TheWalkthroughWritesOnePictureAScreen) {
  const auto dir = outputFolder("walkthrough");
  const auto run = runHostWith({"--headless", "--out", dir, "--scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* screen : {"1-home", "2-follow-up", "3-follow-up-chosen", "4-end"}) {
    const auto png = readFile(dir + "/" + screen + ".png");
    // Checked first and fatally, since substr(1, 3) throws on an empty string. A PNG opens with an
    // 8-byte signature whose bytes 1 to 3 spell the format's name.
    ASSERT_GT(png.size(), 8u) << screen;
    EXPECT_EQ(png.substr(1, 3), "PNG") << screen;
  }
  // The whole way: open, result, two tags, and the callback when the end panel times out.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5);
  EXPECT_NE(run.out.find("\"string1\":\"No\""), std::string::npos);
  EXPECT_TRUE(run.out.ends_with("{\"call\":\"host.callback\",\"argument\":null}\n"));
}

TEST(HostSurvey, TheWalkthroughSaysWhichTextItLacks) {
  const auto dir = outputFolder("walkthrough-lacking");
  // The content has a label for the No answer at home but none for the follow-up's options, so the
  // walkthrough must give up with status 2 and name the missing key.
  const auto content = writeFile(dir + "/content.json", R"({"homeTitle":"Right?","homeNoOption":"No"})");
  const auto run = runHostWith({"--headless", "--out", dir, "--scale", "1", "--content", content});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "survey-host: walkthrough: the content has no 'noPanelOption' text to tap\n");
}

TEST(HostSurvey, TheGalleryShowsEveryScreenInEveryConfiguration) {
  const auto dir = outputFolder("gallery");
  const auto run = runHostWith({"--gallery", dir, "--scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto index = readFile(dir + "/index.html");
  // The expected total, worked out: 13 runs of four screens and one scrolled picture make 53;
  // seven more runs give 28 and the opening frame 1; the last seven give 28; the two focus runs
  // add 20 focus pictures each. That is 53 + 28 + 1 + 28 + 40 = 150, so a new configuration or a
  // new focusable element changes the sum.
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    ++pictures;
    EXPECT_NE(index.find("src=\"" + entry.path().filename().string() + "\""), std::string::npos)
        << entry.path().filename();
  }
  // Light and dark at three widths and on a tablet, right to left in light and dark, long texts, many
  // options, emoji, larger text four ways, increased contrast twice and reduce motion: four screens
  // each, the many options scrolled too, and reduce motion's opening frame. Then larger text four ways
  // more, right to left at 200 % and the two focus runs, four screens each; the focus runs also show
  // each screen with the focus on each of its elements (3 at home, 7 on the follow-up before and after
  // choosing, 3 at the end).
  EXPECT_EQ(pictures, 53 + 7 * 4 + 1 + 7 * 4 + 2 * (3 + 7 + 7 + 3));
  EXPECT_TRUE(std::filesystem::exists(dir + "/reduce-motion-0-opening.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/focus-2-follow-up-focus-7.png"));
  // The count alone would miss a renamed run, so a sample of the runs is looked up by name through
  // the last screen.
  for (const char* run_name :
       {"light-320", "dark-414", "tablet-dark", "rtl-arabic", "rtl-arabic-dark", "long-texts", "many-options",
        "emoji", "text-320-320", "text-200-tablet", "contrast-dark", "reduce-motion", "text-135-320",
        "text-135-375", "text-200-375", "text-320-375", "rtl-arabic-200", "focus", "focus-contrast-dark"}) {
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + run_name + "-4-end.png")) << run_name;
  }
}

TEST(HostSurvey, TheGalleryPageLinksEachPictureAndEscapesItsTexts) {
  // The folder's name holds the five characters HTML treats specially, and the page shows that
  // name, so it exercises the escaping: < must come out as &lt; and & as &amp;, with no raw "<&"
  // left anywhere.
  const auto dir = outputFolder("gallery <&\"'>");
  const auto run = runHostWith({"--gallery", dir, "--scale", "1", "--seed", "7"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The tracking lines go beside the pictures, not to standard output.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(readFile(dir + "/events.jsonl").find("\"call\":\"SurveyTracking.open\""), std::string::npos);
  const auto index = readFile(dir + "/index.html");
  EXPECT_EQ(index.find("<&"), std::string::npos);
  EXPECT_NE(index.find("gallery &lt;&amp;&quot;&#39;&gt;"), std::string::npos);
  EXPECT_NE(index.find("Seed 7"), std::string::npos);
  EXPECT_NE(index.find("Content: the built-in Arabic texts"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"tablet-dark-4-end.png\"><img src=\"tablet-dark-4-end.png\""),
            std::string::npos);
  EXPECT_NE(index.find("End · 375×667 · light · right to left"), std::string::npos);
  EXPECT_EQ(index.find("<table"), std::string::npos);
}

TEST(HostSurvey, OpeningAgainWhileTheSurveyIsShownDoesNotStackASecondPopup) {
  std::ostringstream out;
  const host::Options options;
  const auto built = host::buildParameters(options, out);
  host::Session session(options, built.parameters, out, host::Session::Clock::Manual, /*resultScreen=*/true);
  host::ScriptRunner runner(session);
  // Counts the open events in the output so far. Each search resumes one character past the last
  // hit, or it would find the same one for ever.
  const auto opens = [&out] {
    const std::string text = out.str();
    int count = 0;
    for (auto at = text.find("SurveyTracking.open"); at != std::string::npos;
         at = text.find("SurveyTracking.open", at + 1)) {
      ++count;
    }
    return count;
  };

  EXPECT_TRUE(session.reopen());
  EXPECT_EQ(runner.run(host::Command::wait(0.5)), "");
  // With the survey still up, reopen() answers false and writes no second open event, so the count
  // stays at 1.
  EXPECT_FALSE(session.reopen());
  EXPECT_EQ(opens(), 1);
  // Answered, the end panel closes itself; then the survey opens again.
  EXPECT_EQ(runner.run(host::Command::make(host::Command::Kind::TapText, "Yes")), "");
  // Three seconds outlast the end panel's own timeout, so no tap on a close button is needed. The
  // survey must be gone before reopen() can succeed.
  EXPECT_EQ(runner.run(host::Command::wait(3)), "");
  EXPECT_FALSE(session.surveyShown());
  EXPECT_TRUE(session.reopen());
  EXPECT_EQ(opens(), 2);
}

TEST(HostSurvey, TheGalleryOutlinesEveryScreensElementsInReadingOrder) {
  const auto dir = outputFolder("gallery-accessibility");
  const auto run = runHostWith({"--gallery", dir, "--scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(readFile(dir + "/index.html").find("href=\"accessibility.html\""), std::string::npos);
  const auto page = readFile(dir + "/accessibility.html");
  // Every picture has its section, in light and dark, left to right and right to left; the pictures
  // of one screen with the focus moved along it share that screen's.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    // The leading hyphen matters: "focus-2-follow-up-focus-7.png" is skipped, while
    // "focus-4-end.png", an ordinary screen of the focus run, still needs its section.
    if (entry.path().filename().string().find("-focus-") != std::string::npos) continue;
    EXPECT_NE(page.find("<img src=\"" + entry.path().filename().string() + "\""), std::string::npos)
        << entry.path().filename();
  }
  // The home screen at 375 points: the question, then the two answers, each outlined and listed.
  const auto start = page.find("<h3>Light, 375 points: Home</h3>");
  ASSERT_NE(start, std::string::npos);
  // Cut at the section's end, or the outlines of the screens after it would be counted too.
  const auto section = page.substr(start, page.find("</section>", start) - start);
  // The question is centred: 74 + 227 / 2 = 187.5, half of the 375-point width.
  EXPECT_NE(section.find("left:74px;top:267px;width:227px;height:24px"), std::string::npos) << section;
  EXPECT_NE(section.find("<b dir=\"auto\">Was this diagnosis right?</b> <small>header</small>"),
            std::string::npos);
  std::size_t outlines = 0;
  for (auto at = section.find("class=\"outline\""); at != std::string::npos;
       at = section.find("class=\"outline\"", at + 1))
    ++outlines;
  EXPECT_EQ(outlines, 3u);
  EXPECT_NE(page.find("<h3>Right to left, Arabic, dark: End (read right to left)</h3>"), std::string::npos);
  EXPECT_NE(page.find("<b dir=\"auto\">إغلاق</b> <small>button</small>"), std::string::npos);
}

TEST(HostSurvey, ASessionPutsTheGlobalsBack) {
  std::ostringstream out;
  // The settings checked below differ from what is expected afterwards (375 by 667, scale 2,
  // phone, light, no language list), so one that stayed behind would show.
  host::Options options;
  options.width = 320;
  options.height = 480;
  options.scale = 3;
  options.tablet = options.dark = true;
  options.languages = std::vector<std::string>{"ar-SA"};
  options.seed = 5;
  {
    // The inner block ends the session's life, and the old state has to be back by then. The
    // checks inside prove that there was something to undo.
    host::Session session(options, DIZivadoVevadiro::platform::Value(), out, host::Session::Clock::Manual);
    EXPECT_EQ(DIZivadoVevadiro::platform::UIApplication::sharedApplication().keyWindow(), session.window());
    EXPECT_EQ(session.window()->frame(), DIZivadoVevadiro::platform::CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(DIZivadoVevadiro::platform::UIScreen::mainScreen().bounds(),
              DIZivadoVevadiro::platform::CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(DIZivadoVevadiro::platform::UIDevice::currentDevice().userInterfaceIdiom(),
              DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Pad);
    EXPECT_EQ(DIZivadoVevadiro::platform::UITraitCollection::currentStyle(),
              DIZivadoVevadiro::platform::UIUserInterfaceStyle::Dark);
    EXPECT_EQ(
        DIZivadoVevadiro::platform::NSUserDefaults::standardUserDefaults().objectForKey("AppleLanguages"),
        DIZivadoVevadiro::platform::Value(DIZivadoVevadiro::platform::Array{"ar-SA"}));
    EXPECT_TRUE(DIZivadoVevadiro::platform::RunLoop::main().manualClock());
  }
  EXPECT_EQ(DIZivadoVevadiro::platform::UIApplication::sharedApplication().keyWindow(), nullptr);
  EXPECT_EQ(DIZivadoVevadiro::platform::UIScreen::mainScreen().bounds(),
            DIZivadoVevadiro::platform::CGRectMake(0, 0, 375, 667));
  EXPECT_EQ(DIZivadoVevadiro::platform::UIScreen::mainScreen().scale(), 2);
  EXPECT_EQ(DIZivadoVevadiro::platform::UIDevice::currentDevice().userInterfaceIdiom(),
            DIZivadoVevadiro::platform::UIUserInterfaceIdiom::Phone);
  EXPECT_EQ(DIZivadoVevadiro::platform::UITraitCollection::currentStyle(),
            DIZivadoVevadiro::platform::UIUserInterfaceStyle::Light);
  EXPECT_TRUE(DIZivadoVevadiro::platform::NSUserDefaults::standardUserDefaults()
                  .objectForKey("AppleLanguages")
                  .isNull());
  EXPECT_EQ(DIZivadoVevadiro::platform::SurveyTracking::sink(), nullptr);
  EXPECT_FALSE(DIZivadoVevadiro::platform::RunLoop::main().manualClock());
}

TEST(HostSurvey, TheSeedMakesTheOptionOrderRepeat) {
  // Taps No and then dumps, so the returned text carries the order in which the follow-up's
  // options were drawn. Each call is a separate run of the host.
  const auto order = [](const char* seed) {
    return runHostWith({"--script", "-", "--seed", seed}, "open\ntap-text No\nwait 0.3\ndump\n").out;
  };
  EXPECT_EQ(order("11"), order("11"));
  const auto first = order("1");
  bool differs = false;
  // The || stops the runs at the first seed that gives another order. If orders were drawn evenly,
  // all five would agree with the first about once in 24^5, or 8 million, tries; with fixed seeds
  // the outcome does not vary between runs.
  for (const char* seed : {"2", "3", "4", "5", "6"}) differs = differs || order(seed) != first;
  EXPECT_TRUE(differs) << "four options have 24 orders; six seeds should not all draw the same one";
}
