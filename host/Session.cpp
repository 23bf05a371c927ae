/*
 * Puts the process-wide UI state into the shape the options ask for, then builds the key window
 * and attaches a screen reader to it. The survey is shown through the shared router with the
 * stored parameters, and whether it is up is asked of the window, not remembered. Clock, idiom,
 * seed and tracking sink belong to the process, so sessions have to follow one another and not
 * overlap.
 */
#include "host/Session.h"

#include <DIZivadoVevadiro/DIZivadoVevadiro.h>

#include "diagnose/ProcessState.h"
#include "host/ResultScreen.h"
#include "platform/foundation/Random.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIApplication.h"

namespace host {

using namespace DIZivadoVevadiro::platform;

Session::Session(const Options& options, Value parameters, std::ostream& out, Clock clock, bool resultScreen)
    : options_(options), parameters_(std::move(parameters)), out_(out) {
  // Comes before the settings below, which a later reset would undo.
  DIZivadoVevadiro::resetProcessState();
  if (clock == Clock::Manual) RunLoop::main().useManualClock(0);
  UIDevice::currentDevice().setUserInterfaceIdiom(options.tablet ? UIUserInterfaceIdiom::Pad
                                                                 : UIUserInterfaceIdiom::Phone);
  if (options.seed) Random::useSeed(*options.seed);
  // The sink and `out_` both refer to the caller's stream, which therefore has to outlive the
  // session.
  SurveyTracking::setSink(std::make_shared<JsonLinesTrackingSink>(out));

  KeyWindowOptions window;
  window.size = {options.width, options.height};
  window.scale = options.scale;
  window.style = options.dark ? UIUserInterfaceStyle::Dark : UIUserInterfaceStyle::Light;
  window.direction =
      options.rtl ? UIUserInterfaceLayoutDirection::RightToLeft : UIUserInterfaceLayoutDirection::LeftToRight;
  // Without a languages option the window gets an empty list.
  window.languages = options.languages.value_or(std::vector<std::string>());
  window.settings.textScale = options.textScale;
  window.settings.increasedContrast = options.highContrast;
  window.settings.reduceMotion = options.reduceMotion;
  window.settings.screenReaderRunning = options.screenReader;
  window.settings.timeToRead = options.timeToRead;
  window_ = makeKeyWindow(window);
  if (resultScreen) {
    window_->addSubview(makeResultScreen(window_->bounds()));
  } else {
    // Snapshots draw the stand-in host screen behind the popup from a window of its own.
    backdrop_ = UIWindow::create(window_->bounds());
    backdrop_->setUserInterfaceStyle(window.style);
    backdrop_->setLayoutDirection(window.direction);
    backdrop_->addSubview(makeResultScreen(backdrop_->bounds()));
  }
  screenReader_ = std::make_unique<ScreenReader>(window_);
}

Session::~Session() {
  // The reader goes before the window it was built on.
  DIZivadoVevadiro::resetProcessState();
  screenReader_.reset();
  window_.reset();
  backdrop_.reset();
}

void Session::open() const {
  Router::shared().perform(kSurveyTarget, kShowAction, parameters_);
}

bool Session::reopen() const {
  // The caller learns from the false answer that the request did nothing.
  if (surveyShown()) return false;
  open();
  return true;
}

bool Session::surveyShown() const {
  return DIZivadoVevadiro::Target_Survey::isShownIn(*window_);
}

}  // namespace host
