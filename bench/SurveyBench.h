#pragma once
// What the survey's benchmarks share: a phone-sized key window on a manual clock, a typical host's
// parameters, opening through the router and clearing the window again, taps on the home answers, and
// medians of timed steps.

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panels/SurveyHomeView.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Value.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "popup/SurveyGroupView.h"

namespace survey_bench {

using DIZivadoVevadiro::platform::Array;
using DIZivadoVevadiro::platform::Dictionary;

// An option long enough to wrap onto a second line of the card.
inline std::string longOption(int i) {
  std::string text = "The description does not match what I see and feel, not even roughly, case ";
  text += std::to_string(i);
  return text;
}

inline Dictionary content(int options = 4) {
  Array records;
  for (int i = 0; i < options; ++i)
    records.push_back(Dictionary{{"value", longOption(i)}, {"bold", "match"}});
  return {{"homeTitle", "Was this diagnosis right?"},
          {"homeYesOption", "Yes, it was"},
          {"homeNoOption", "No, it was not"},
          {"noPanelDesc", "What was wrong with it?"},
          {"noPanelOption", records},
          {"submitText", "Submit"},
          {"endTitle", "Thank you"},
          {"endDesc", "Your answer makes the next diagnosis better"},
          {"diseaseId", "D42"},
          {"itemIds", Array{"I1", "I2"}},
          {"from", "result_page"}};
}

// A 375 × 667 phone whose key window shows nothing but what the benchmark opens.
struct Phone {
  std::shared_ptr<DIZivadoVevadiro::platform::UIWindow> window;

  explicit Phone(double width = 375, double height = 667) {
    DIZivadoVevadiro::platform::RunLoop::main().reset();
    DIZivadoVevadiro::platform::RunLoop::main().useManualClock(0);
    DIZivadoVevadiro::platform::Random::useSeed(1);
    DIZivadoVevadiro::platform::UIScreen::mainScreen().setBounds(
        DIZivadoVevadiro::platform::CGRectMake(0, 0, width, height));
    window = DIZivadoVevadiro::platform::UIWindow::create(
        DIZivadoVevadiro::platform::CGRectMake(0, 0, width, height));
    DIZivadoVevadiro::platform::UIApplication::sharedApplication().setKeyWindow(window);
  }
  ~Phone() {
    clear();
    DIZivadoVevadiro::platform::UIApplication::sharedApplication().setKeyWindow(nullptr);
  }
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;

  void open(const Dictionary& survey) const {
    Dictionary params{
        {"content", survey},
        {"callback", DIZivadoVevadiro::platform::HostCallback([](const std::optional<Dictionary>&) {})}};
    DIZivadoVevadiro::platform::Router::shared().perform("DIZivadoVevadiro.Target_Survey",
                                                         "Action_Show:", params);
  }

  // Whatever the window shows goes, with everything pending on the loop.
  void clear() const {
    while (!window->subviews().empty()) window->subviews().back()->removeFromSuperview();
    DIZivadoVevadiro::platform::RunLoop::main().reset();
  }

  // The home answer with this event name ("1" yes, "0" no), tapped where the user sees it.
  bool tapHomeAnswer(const char* eventName) const {
    window->layoutIfNeeded();
    std::vector<std::shared_ptr<DIZivadoVevadiro::platform::UIView>> views(window->subviews().begin(),
                                                                           window->subviews().end());
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (auto card = std::dynamic_pointer_cast<DIZivadoVevadiro::SurveyGroupView>(views[i]))
        if (auto home = std::dynamic_pointer_cast<DIZivadoVevadiro::SurveyHomeView>(card->contentView())) {
          const auto& buttons = home->optionalViews();
          const auto& items = home->randomItems();
          for (std::size_t k = 0; k < buttons.size() && k < items.size(); ++k)
            if (items[k]->eventName() == eventName) {
              auto frame = buttons[k]->convertRect(buttons[k]->bounds(), nullptr);
              return window->sendTap({frame.midX(), frame.midY()}) != nullptr;
            }
        }
      for (const auto& child : views[i]->subviews()) views.push_back(child);
    }
    return false;
  }
};

// Seconds: the median of `runs` timed steps, each after an untimed preparation.
inline double median(
    int runs, const std::function<void()>& step, const std::function<void()>& prepare = [] {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<std::size_t>(runs / 2)];
}

// Filling a frame's pixel buffer once: the yardstick that keeps figures comparable across machines.
inline void clearSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  std::memset(cairo_image_surface_get_data(surface), 0,
              static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                  static_cast<std::size_t>(cairo_image_surface_get_height(surface)));
  cairo_surface_mark_dirty(surface);
}

}  // namespace survey_bench
