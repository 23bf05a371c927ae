// The desktop's own settings reaching the window: how they combine with the host's, and GSettings
// changes followed while the window is shown (on GLib's memory backend, so nothing real changes).

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "backends/sdl/DesktopSettings.h"
#include "backends/sdl/WindowHost.h"
#include "platform/ui/UIApplication.h"

#ifdef DZ_HAVE_GIO
#include <gio/gio.h>
#endif

namespace {

using namespace DIZivadoVevadiro::platform;
using DIZivadoVevadiro::sdl::combine;
using DIZivadoVevadiro::sdl::DesktopSettings;
using DIZivadoVevadiro::sdl::DesktopValues;

TEST(DesktopSettings, TheHostsOwnChoicesWinAndTheDesktopFillsInTheDefaults) {
  struct Case {
    const char* what;
    UserSettings chosen;
    DesktopValues desktop;
    UserSettings expected;
  };
  // A text scale the host changed wins (2 over 1.5), while an untouched one takes the desktop's,
  // up to a limit, so 5 becomes 3.2. A switch ends up on when either side turns it on, so a false
  // from the desktop cannot turn the host's off.
  const Case cases[] = {
      {"nothing from the desktop", {}, {}, {}},
      {"the desktop's text size", {}, {.textScale = 1.5}, {.textScale = 1.5}},
      {"a text size of the host's own", {.textScale = 2}, {.textScale = 1.5}, {.textScale = 2}},
      {"the desktop's text size clamped", {}, {.textScale = 5}, {.textScale = 3.2}},
      {"switches the desktop turns on",
       {},
       {.increasedContrast = true, .reduceMotion = true, .screenReaderRunning = true},
       {.increasedContrast = true, .reduceMotion = true, .screenReaderRunning = true}},
      {"switches the host turned on stay on",
       {.increasedContrast = true, .screenReaderRunning = true},
       {.increasedContrast = false, .reduceMotion = false, .screenReaderRunning = false},
       {.increasedContrast = true, .screenReaderRunning = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(combine(c.chosen, c.desktop), c.expected);
  }
}

#ifdef DZ_HAVE_GIO

// g_settings_new ends the process when a schema is missing, so SetUp asks here first. TRUE
// searches the parent sources too, and the source itself is null where no schemas are installed.
bool haveSchema(const char* schema) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* found = source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
  if (found) g_settings_schema_unref(found);
  return found != nullptr;
}

class DesktopGSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings live in memory for this process only.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    if (!haveSchema("org.gnome.desktop.interface") || !haveSchema("org.gnome.desktop.a11y.interface"))
      GTEST_SKIP() << "the desktop's schemas are not installed";
    // GLib picks its default backend at first use, so the variable above is set before any
    // GSettings object exists.
    interface = g_settings_new("org.gnome.desktop.interface");
    a11y = g_settings_new("org.gnome.desktop.a11y.interface");
  }
  void TearDown() override {
    for (GSettings* settings : {interface, a11y}) {
      // TearDown runs after a skipped SetUp too, when both pointers are still null.
      if (!settings) continue;
      GSettingsSchema* schema = nullptr;
      g_object_get(settings, "settings-schema", &schema, nullptr);
      gchar** keys = g_settings_schema_list_keys(schema);
      // The memory backend keeps its values for the whole process, so without this one test's
      // settings would reach the next.
      for (gchar** key = keys; *key; ++key) g_settings_reset(settings, *key);
      g_strfreev(keys);
      g_settings_schema_unref(schema);
      g_object_unref(settings);
    }
    resetProcessState();
  }

  GSettings* interface = nullptr;
  GSettings* a11y = nullptr;
};

TEST_F(DesktopGSettings, ReadsTheDesktopsValuesAndFollowsTheirChanges) {
  std::vector<DesktopValues> heard;
  auto desktop = DesktopSettings::start([&](const DesktopValues& values) { heard.push_back(values); });
  ASSERT_TRUE(desktop->following());
  EXPECT_EQ(desktop->values().textScale, 1);
  EXPECT_EQ(desktop->values().reduceMotion, false);
  EXPECT_EQ(desktop->values().increasedContrast, false);
  // Drops anything heard at the start, so that what follows comes from the changes alone.
  heard.clear();

  g_settings_set_double(interface, "text-scaling-factor", 2.0);
  // Animations off is reported as reduceMotion true, the opposite sense of the key.
  g_settings_set_boolean(interface, "enable-animations", FALSE);
  g_settings_set_boolean(a11y, "high-contrast", TRUE);
  desktop->poll();
  // Asserted, since back() needs an element; only the last one is checked, so the three changes
  // may arrive together or one by one.
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().textScale, 2.0);
  EXPECT_EQ(heard.back().reduceMotion, true);
  EXPECT_EQ(heard.back().increasedContrast, true);

  // Back as they were: heard once more, and the same again is not heard.
  g_settings_reset(interface, "text-scaling-factor");
  desktop->poll();
  EXPECT_EQ(heard.back().textScale, 1);
  const auto count = heard.size();
  // An explicit 1.0 equals the default just restored, so the values are the same and poll() has
  // nothing to pass on.
  g_settings_set_double(interface, "text-scaling-factor", 1.0);
  desktop->poll();
  EXPECT_EQ(heard.size(), count);
}

// SDL's offscreen driver stands in for a display, as in the window host's tests.
TEST_F(DesktopGSettings, TheWindowTakesTheDesktopsSettingsWhileItIsShown) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
  // Set before the window opens, so it has to be read at opening and cannot come from a change
  // signal.
  g_settings_set_boolean(a11y, "high-contrast", TRUE);
  auto window = makeKeyWindow();
  std::string error;
  auto host = DIZivadoVevadiro::sdl::WindowHost::open(window, {}, error);
  if (!host) GTEST_SKIP() << "no SDL window: " << error;
  EXPECT_TRUE(window->userSettings().increasedContrast) << "read at opening";
  EXPECT_EQ(window->userSettings().textScale, 1);

  g_settings_set_double(interface, "text-scaling-factor", 1.25);
  host->frame();
  EXPECT_EQ(window->userSettings().textScale, 1.25) << "followed while shown";
  // The host goes while the settings it follows and the window are still alive, ahead of
  // TearDown's resets.
  host.reset();
}

#endif

}  // namespace
