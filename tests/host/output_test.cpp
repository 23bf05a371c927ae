/*
 * Checks what the survey host writes when it runs short command scripts: JSON lines on standard
 * output and PNG snapshots. Two tests build a small view tree by hand and call the dump and the
 * text search directly; the others go through runHostWith, which takes program arguments and a
 * script and gives back status, out and err. The helpers form a chain: trees keeps the root of
 * each host.tree line, collect gathers the nodes of one class below a root, and firstText reads
 * the text a node shows. Roots are indexed by the position of their dump command, so the order of
 * commands in a script matters.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "HostRun.h"
#include "host/TreeDump.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIWindow.h"

using namespace DIZivadoVevadiro::platform;

namespace {

// The label comes back without a parent, so the caller decides where it sits in the tree and what
// its frame is relative to.
std::shared_ptr<UILabel> label(const char* text, CGRect frame) {
  auto view = UILabel::create();
  view->setText(text);
  view->setFrame(frame);
  return view;
}

// The host.tree lines of a run's output.
std::vector<nlohmann::ordered_json> trees(const std::string& out) {
  std::vector<nlohmann::ordered_json> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // parse throws on a line that is not JSON, so stray plain text on standard output fails the
    // test that calls this.
    auto json = nlohmann::ordered_json::parse(line);
    // An object without a call key is skipped, because operator[] on a non-const object adds a
    // null for a missing key rather than failing. Roots keep the order of the dumps.
    if (json["call"] == "host.tree") found.push_back(json["root"]);
  }
  return found;
}

// Walks depth first and appends a copy of each matching node, a parent before its children. It
// goes on below a match, so nested nodes of the same class are found too. found is not cleared
// first: entries already in it stay in front.
void collect(const nlohmann::ordered_json& node, const std::string& className,
             std::vector<nlohmann::ordered_json>& found) {
  // node is const, and operator[] on a const JSON object needs the key to exist. The dump writes
  // class and subviews for leaf nodes as well, with an empty list for subviews.
  if (node["class"] == className) found.push_back(node);
  for (const auto& subview : node["subviews"]) collect(subview, className, found);
}

// A node's own text wins over the texts below it, even when it is empty. Among subviews an empty
// result counts as nothing found and the search moves on to the next one. An empty string comes
// back when no text turns up.
std::string firstText(const nlohmann::ordered_json& node) {
  if (node.contains("text")) return node["text"];
  for (const auto& subview : node["subviews"]) {
    if (auto text = firstText(subview); !text.empty()) return text;
  }
  return {};
}

}  // namespace

TEST(HostOutput, TheTreeDumpGivesEachNodeInWindowPoints) {
  auto window = UIWindow::create(CGRectMake(0, 0, 100, 200));
  auto box = UIView::create();
  box->setFrame(CGRectMake(5, 6, 50, 60));
  box->setAlpha(0.5);
  box->setUserInteractionEnabled(false);
  // The frame is relative to box while the dump gives window points: x becomes 5 + 1.25 = 6.25 and
  // y becomes 6 + 2 = 8. The height of 1/3 shows that numbers are cut to three decimals, 0.333,
  // and the quotes show that text is escaped.
  box->addSubview(label("Hi \"there\"", CGRectMake(1.25, 2, 30, 1.0 / 3)));
  window->addSubview(box);
  auto button = UIButton::buttonWithType();
  button->setFrame(CGRectMake(0, 100, 40, 10));
  button->setImage(std::make_shared<UIImage>("icon_guanbi", ResourceData{}, CGSize{2, 2}));
  // Disabled and hidden are separate from interaction: the expected line has enabled false and
  // hidden true but interaction still true, and a hidden view is dumped like the others. The
  // button also brings an image view of its own, which appears as its subview with the same image
  // name.
  button->setEnabled(false);
  button->setHidden(true);
  window->addSubview(button);
  auto image = UIImageView::create(std::make_shared<UIImage>("checkbox_full", ResourceData{}, CGSize{1, 1}));
  image->setFrame(CGRectMake(0, 0, 1, 1));
  window->addSubview(image);

  // The line is compared as text, so key order and number format count too. Keys that belong to
  // one class, such as text, image, enabled, stand between interaction and subviews.
  EXPECT_EQ(
      host::treeJsonLine(*window),
      "{\"call\":\"host.tree\",\"root\":"
      "{\"class\":\"UIWindow\",\"frame\":[0,0,100,200],\"alpha\":1,\"hidden\":false,\"interaction\":true,"
      "\"subviews\":["
      "{\"class\":\"UIView\",\"frame\":[5,6,50,60],\"alpha\":0.5,\"hidden\":false,\"interaction\":false,"
      "\"subviews\":["
      "{\"class\":\"UILabel\",\"frame\":[6.25,8,30,0.333],\"alpha\":1,\"hidden\":false,\"interaction\":false,"
      "\"text\":\"Hi \\\"there\\\"\",\"subviews\":[]}]},"
      "{\"class\":\"UIButton\",\"frame\":[0,100,40,10],\"alpha\":1,\"hidden\":true,\"interaction\":true,"
      "\"image\":\"icon_guanbi\",\"enabled\":false,\"subviews\":["
      "{\"class\":\"UIImageView\",\"frame\":[0,100,0,0],\"alpha\":1,\"hidden\":false,\"interaction\":false,"
      "\"image\":\"icon_guanbi\",\"subviews\":[]}]},"
      "{\"class\":\"UIImageView\",\"frame\":[0,0,1,1],\"alpha\":1,\"hidden\":false,\"interaction\":false,"
      "\"image\":\"checkbox_full\",\"subviews\":[]}]}}");
}

// Four labels share one text, and the search has to pick the visible one nearest the front. Later
// siblings lie over earlier ones, so above wins over below although it sits one level deeper,
// inside holder. The hidden label and the one in faded come later still and would win by order
// alone.
TEST(HostOutput, TapTextFindsTheTopMostVisibleView) {
  auto window = UIWindow::create(CGRectMake(0, 0, 100, 200));
  auto below = label("Same", CGRectMake(0, 0, 10, 10));
  // The labels lie at y 0, 50, 90 and 120 and are 10 high, so none covers another: the answer
  // rests on tree order and visibility, not on overlap.
  auto above = label("Same", CGRectMake(0, 50, 10, 10));
  auto hidden = label("Same", CGRectMake(0, 90, 10, 10));
  hidden->setHidden(true);
  auto faded = UIView::create();
  faded->setAlpha(0);
  faded->addSubview(label("Same", CGRectMake(0, 120, 10, 10)));
  auto holder = UIView::create();
  holder->addSubview(above);
  window->addSubview(below);
  window->addSubview(holder);
  window->addSubview(hidden);
  window->addSubview(faded);
  EXPECT_EQ(host::findViewWithText(window, "Same"), above);
  EXPECT_EQ(host::findViewWithText(window, "Sam"), nullptr) << "the whole text must match";
  EXPECT_TRUE(host::isVisible(*above));
  // This label has its default alpha and is not hidden itself. Its parent's alpha of 0 makes it
  // invisible, so isVisible has to take the ancestors into account.
  EXPECT_FALSE(host::isVisible(*faded->subviews().front()));
}

TEST(HostOutput, OptionRowsCarryTheirSelectionInTheDump) {
  const auto run = runHostWith({"--script", "-", "--seed", "4"},
                               "open\ntap-text No\nwait 0.3\ndump\ntap-text Something else\ndump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto roots = trees(run.out);
  // Asserted rather than expected, because the lines below index roots; an ASSERT ends the test
  // here when a dump is absent.
  ASSERT_EQ(roots.size(), 2u);

  std::vector<nlohmann::ordered_json> before, after;
  collect(roots[0], "SurveyAnswerOptionView", before);
  collect(roots[1], "SurveyAnswerOptionView", after);
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u);
  // ordered_json keeps keys in the order they were read, so this checks the order in which the
  // dump wrote them. Plain nlohmann::json would sort them and hide a change.
  std::vector<std::string> keys;
  for (const auto& [key, value] : before[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"class", "frame", "alpha", "hidden", "interaction", "selected",
                                            "subviews"}));
  for (const auto& row : before) EXPECT_EQ(row["selected"], false);
  // The chosen row is found by its selected flag and then checked by text, so the test does not
  // depend on where the option stands in the list.
  int selected = 0;
  for (const auto& row : after) {
    if (row["selected"] == true) {
      ++selected;
      EXPECT_EQ(firstText(row), "Something else");
    }
  }
  EXPECT_EQ(selected, 1);

  std::vector<nlohmann::ordered_json> submit;
  collect(roots[1], "SurveyGradientButton", submit);
  ASSERT_EQ(submit.size(), 1u);
  EXPECT_EQ(submit[0]["text"], "Submit");
  EXPECT_EQ(submit[0]["enabled"], true);
  // collect appends, so the button from the second dump stays at index 0 and the one from the
  // first dump, taken before a choice was made, lands at index 1.
  collect(roots[0], "SurveyGradientButton", submit);
  EXPECT_EQ(submit[1]["enabled"], false) << "nothing chosen yet";
}

TEST(HostOutput, TrackingCallsAreWrittenOneJsonObjectALine) {
  const auto dir = outputFolder("tracking");
  // Each id is meant to be traced through the output: D-7 becomes diagnose_uid and I-3 becomes
  // item_id inside the content string, and I-3 is also the id of addWithTag. That content is JSON
  // held in a JSON text, hence the doubled escapes below.
  const auto content = writeFile(
      dir + "/passive.json", R"({"diseaseId":"D-7","itemIds":["I-3"],"from":"push","homeYesOption":"Yes",)"
                             R"("passiveDiagnose":1})");
  const auto run = runHostWith({"--script", "-", "--content", content}, "open\ntap-text Yes\nwait 2\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Comparing the whole output pins the order of the calls as well as their fields: open, result,
  // addWithTag, and the host's callback last. An extra line would fail it too.
  EXPECT_EQ(run.out,
            "{\"call\":\"SurveyTracking.open\",\"open\":\"PassiveDiagnose\",\"group\":null,\"from\":\"push\","
            "\"id\":null}\n"
            "{\"call\":\"SurveyTracking.result\",\"result\":\"PassiveDiagnose\",\"group\":null,\"int1\":1,"
            "\"string1\":\"Yes\",\"int2\":-1,\"string2\":null,\"from\":\"push\",\"message\":null,"
            "\"content\":\"{\\\"diagnose_uid\\\":\\\"D-7\\\",\\\"item_id\\\":\\\"I-3\\\"}\",\"id\":null}\n"
            "{\"call\":\"SurveyTracking.addWithTag\",\"addWithTag\":false,\"id\":\"I-3\"}\n"
            "{\"call\":\"host.callback\",\"argument\":null}\n");
}

// Without usable content or callback, open has to add no view and write no tracking line, yet the
// run still ends with status 0. The wait of 3 s is longer than the end panel's 2 s, so a late
// callback would show up in the output as well.
TEST(HostOutput, IllFormedParametersOpenNothing) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--no-content"}, {"--callback", "none"}, {"--callback", "no-argument"}}) {
    auto withScript = arguments;
    withScript.insert(withScript.end(), {"--script", "-"});
    const auto run = runHostWith(withScript, "open\nwait 3\ndump\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"call\":\"host.tree\",\"root\":{\"class\":\"UIWindow\",\"frame\":[0,0,375,667],\"alpha\":1,"
              "\"hidden\":false,\"interaction\":true,\"subviews\":[]}}\n")
        << ::testing::PrintToString(arguments);
  }
}

namespace {

// Twenty options of three lines each: on a 320 x 568 screen the follow-up card is capped and scrolls.
std::string manyOptionsContent() {
  nlohmann::json options = nlohmann::json::array();
  for (int i = 0; i < 20; ++i) {
    // The doubled braces give an object with one key: nlohmann::json turns a list of pairs that
    // start with a string into an object. The number in front makes each text different, so
    // tap-text can name a single option.
    options.push_back({{"value", "Option " + std::to_string(i) +
                                     ": the leaves turned yellow at the edges and then brown, first the "
                                     "oldest ones near the soil"}});
  }
  return nlohmann::json{{"homeTitle", "Right?"},
                        {"homeNoOption", "No"},
                        {"homeYesOption", "Yes"},
                        {"submitText", "Submit"},
                        {"noPanelDesc", "What was wrong?"},
                        {"noPanelOption", options}}
      .dump();
}

std::vector<nlohmann::ordered_json> scrollViews(const nlohmann::ordered_json& root) {
  std::vector<nlohmann::ordered_json> found;
  collect(root, "UIScrollView", found);
  return found;
}

}  // namespace

TEST(HostOutput, DragScrollsTheCappedOptionsAndTheDumpShowsOffsetAndSize) {
  const auto dir = outputFolder("drag");
  const auto content = writeFile(dir + "/content.json", manyOptionsContent());
  // The option list of the capped card spans about y = 160 to 413 on this screen.
  const auto run = runHostWith({"--script", "-", "--screen", "320x568", "--content", content, "--seed", "1"},
                               "open\ntap-text No\nwait 0.3\ndump\ndrag 160 400 160 200\ndump\n"
                               "drag 160 200 160 201\ndrag 160 400 162 395\ndump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto roots = trees(run.out);
  ASSERT_EQ(roots.size(), 3u);
  const auto before = scrollViews(roots[0]), after = scrollViews(roots[1]), taps = scrollViews(roots[2]);
  ASSERT_EQ(before.size(), 1u) << "the options' scroll view";
  ASSERT_EQ(after.size(), 1u);
  const auto& frame = before[0]["frame"];
  // A frame is x, y, width, height. The two bounds put both ends of the drag, y 400 and y 200,
  // inside the scroll view.
  EXPECT_LE(frame[1].get<double>(), 200);
  EXPECT_GE(frame[1].get<double>() + frame[3].get<double>(), 400);
  EXPECT_EQ(before[0]["contentOffset"], nlohmann::ordered_json::parse("[0,0]"));
  // The content has to be taller than the frame, or there would be nothing to scroll. Equal widths
  // mean it has no room to move sideways.
  EXPECT_GT(before[0]["contentSize"][1].get<double>(), frame[3].get<double>());
  EXPECT_EQ(before[0]["contentSize"][0], frame[2]);
  // The finger moves up from 400 to 200, so the offset grows by the full 200: the slop that tells
  // a tap from a drag is not taken off the distance.
  EXPECT_EQ(after[0]["contentOffset"], nlohmann::ordered_json::parse("[0,200]"))
      << "the content followed the finger";
  EXPECT_EQ(after[0]["contentSize"], before[0]["contentSize"]);
  EXPECT_EQ(taps[0]["contentOffset"], after[0]["contentOffset"]) << "movements within the slop are taps";
}

TEST(HostOutput, TapTextBringsAnOptionScrolledOutOfSightIntoViewFirst) {
  const auto dir = outputFolder("tap-text-scrolls");
  const auto content = writeFile(dir + "/content.json", manyOptionsContent());
  // tap-text matches whole texts, so this must stay equal, letter for letter, to what
  // manyOptionsContent builds for i = 19.
  const std::string option =
      "Option 19: the leaves turned yellow at the edges and then brown, first the oldest ones near the soil";
  const auto run = runHostWith({"--script", "-", "--screen", "320x568", "--content", content, "--seed", "1"},
                               "open\ntap-text No\nwait 0.3\ntap-text " + option + "\ndump\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto roots = trees(run.out);
  ASSERT_EQ(roots.size(), 1u);
  std::vector<nlohmann::ordered_json> rows;
  collect(roots[0], "SurveyAnswerOptionView", rows);
  int selected = 0;
  for (const auto& row : rows) {
    if (row["selected"] == false) continue;
    ++selected;
    EXPECT_EQ(firstText(row), option);
  }
  // Zero would mean that the tap reached no option, for instance because the row was still out of
  // sight; more than one would mean that a tap selects several rows.
  EXPECT_EQ(selected, 1);
}

TEST(HostOutput, ScriptSnapshotsDrawTheStandInHostScreenBehind) {
  const auto dir = outputFolder("backdrop");
  const auto run =
      runHostWith({"--script", "-", "--scale", "1"},
                  "snapshot " + dir + "/before.png\nopen\nwait 0.3\nsnapshot " + dir + "/open.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Snapshots go to files and add no host.tree line. Other lines, such as the tracking of open,
  // are allowed here.
  EXPECT_EQ(trees(run.out).size(), 0u);
  for (const char* name : {"before.png", "open.png"}) {
    SCOPED_TRACE(name);
    cairo_surface_t* image = cairo_image_surface_create_from_png((dir + "/" + name).c_str());
    // Cairo returns a surface in an error state rather than null when the file cannot be read, so
    // the status has to be checked before the pixels are used.
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    // Cairo asks for a flush before its pixel memory is read directly.
    cairo_surface_flush(image);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    // Cairo gives the stride in bytes, and a row may be padded beyond its width. Divided by the 4
    // bytes of a pixel it becomes a step in 32-bit words, as the index below needs. In cairo's
    // ARGB32 format alpha is the top byte of such a word, hence the shift by 24.
    const int stride = cairo_image_surface_get_stride(image) / 4;
    // Opaque everywhere: the host screen below, the mask and the card above it.
    for (int y = 0; y < cairo_image_surface_get_height(image); y += 37)
      for (int x = 0; x < cairo_image_surface_get_width(image); x += 29)
        ASSERT_EQ(pixels[y * stride + x] >> 24, 0xFFu) << x << "," << y;
    cairo_surface_destroy(image);
  }
}
