// The focus ring in headless snapshots: drawn where the screen reader's focus is, in the element's own
// shape, and nowhere before a script moves the focus.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "HostRun.h"
#include "platform/render/FocusRing.h"

namespace {

using DIZivadoVevadiro::platform::kFocusRing;
using DIZivadoVevadiro::platform::kFocusRingIncreasedContrast;

struct Picture {
  cairo_surface_t* surface = nullptr;
  explicit Picture(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
  }
};

std::uint32_t rgb(const DIZivadoVevadiro::platform::FocusRingTone& tone) {
  return (std::uint32_t{tone.red} << 16) | (std::uint32_t{tone.green} << 8) | tone.blue;
}

// The frame of element `index` in an a11y line, in points.
bool frameOf(const std::string& a11y, int index, double (&frame)[4]) {
  static const std::regex kFrame(R"re("frame":\[([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+)\])re");
  auto it = std::sregex_iterator(a11y.begin(), a11y.end(), kFrame);
  for (int i = 0; i < index && it != std::sregex_iterator(); ++i) ++it;
  if (it == std::sregex_iterator()) return false;
  for (int k = 0; k < 4; ++k) frame[k] = std::stod((*it)[k + 1].str());
  return true;
}

TEST(HostFocusSnapshot, TheRingSurroundsTheFocusedPillFollowingItsRoundedEnds) {
  for (const bool contrast : {false, true}) {
    SCOPED_TRACE(contrast ? "increased contrast" : "standard");
    const std::string dir = outputFolder(contrast ? "focus-ring-contrast" : "focus-ring");
    std::vector<std::string> arguments{"--script", "-", "--seed", "1"};
    if (contrast) arguments.push_back("--high-contrast");
    const auto run =
        runHostWith(arguments, "open\nwait 1\nsnapshot " + dir + "/before.png\nfocus-next\na11y\nsnapshot " +
                                   dir + "/after.png\n");
    ASSERT_EQ(run.status, 0) << run.err;
    double frame[4];
    ASSERT_TRUE(frameOf(run.out, 1, frame)) << run.out;
    ASSERT_NE(run.out.find("\"focus\":1"), std::string::npos) << "the first answer has the focus";
    const Picture before(dir + "/before.png"), after(dir + "/after.png");
    ASSERT_TRUE(before.ok() && after.ok());
    const auto& tones = contrast ? kFocusRingIncreasedContrast : kFocusRing;
    const int left = static_cast<int>(frame[0] * 2), top = static_cast<int>(frame[1] * 2);
    const int right = static_cast<int>((frame[0] + frame[2]) * 2), middleX = (left + right) / 2;
    const int middleY = static_cast<int>((frame[1] + frame[3] / 2) * 2);
    // Along the straight top edge and at the rounded ends: the inner tone next to the pill, the outer
    // tone outside it.
    EXPECT_EQ(after.at(middleX, top - 1), rgb(tones[1]));
    EXPECT_EQ(after.at(middleX, top - tones[1].width - 1), rgb(tones[0]));
    EXPECT_EQ(after.at(left - 1, middleY), rgb(tones[1]));
    EXPECT_EQ(after.at(right, middleY), rgb(tones[1]));
    // The corner of the pill's box is not on the ring: it follows the round end instead.
    EXPECT_EQ(after.at(left - 2, top - 2), before.at(left - 2, top - 2));
    // Far from the element nothing changed.
    EXPECT_EQ(after.at(10, 10), before.at(10, 10));
    EXPECT_EQ(after.at(middleX, top + 200), before.at(middleX, top + 200));
  }
}

// Without a move of the focus a snapshot shows no ring, as a person without a screen reader sees it.
TEST(HostFocusSnapshot, NoRingUntilTheScriptMovesTheFocus) {
  const std::string dir = outputFolder("focus-ring-none");
  const auto run =
      runHostWith({"--script", "-", "--seed", "1"},
                  "open\nwait 1\nsnapshot " + dir + "/a.png\nwait 1\nsnapshot " + dir + "/b.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir + "/a.png"), readFile(dir + "/b.png"));
  const auto moved = runHostWith({"--script", "-", "--seed", "1"},
                                 "open\nwait 1\nfocus-next\nfocus-previous\nsnapshot " + dir + "/c.png\n");
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_NE(readFile(dir + "/a.png"), readFile(dir + "/c.png")) << "the ring around the question";
}

}  // namespace
