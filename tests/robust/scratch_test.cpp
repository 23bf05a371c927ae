/*
 * Replays one opening with empty content and two taps, printing the window's views and what the
 * harness found to stderr; it makes no assertions of its own.
 */
#include <gtest/gtest.h>
#include "tests/robust/SurveyHarness.h"
#include "platform/ui/UIApplication.h"
#include "popup/VIRodideView.h"
using namespace platform;
TEST(Scratch, Repro) {
  dz_robust::Environment env; env.width=321; env.height=1366; env.dark=true; env.seed=7089627304058386441ull;
  dz_robust::Session s(env);
  Dictionary p{{"content", Dictionary{}}, {"callback", s.callback([&]{ auto w = s.window(); fprintf(stderr, "in cb: window subviews %zu\n", w->subviews().size()); })}};
  s.open(p);
  // Half of the 321 width is 160.5, so the tap is centred horizontally.
  s.tap({160.5, 671});
  auto popup = s.window()->subviews().back();
  fprintf(stderr, "popup %p super %p\n", (void*)popup.get(), (void*)popup->superview().get());
  s.tap({160.5, 749});
  for (auto& v : s.finish()) fprintf(stderr, "%s\n", v.c_str());
}
