#include "host/Session.h"

#include "diagnose/ProcessState.h"
#include "host/ResultScreen.h"
#include "platform/foundation/Random.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIApplication.h"

namespace host {

using namespace platform;

namespace {
constexpr std::string_view kLanguagesKey = "AppleLanguages";
}

Session::Session(const Options& options, Value parameters, std::ostream& out, Clock clock, bool resultScreen)
    : options_(options), parameters_(std::move(parameters)), out_(out) {
  DIZivadoVevadiro::resetProcessState();
  if (clock == Clock::Manual) RunLoop::main().useManualClock(0);
  const CGRect bounds = CGRectMake(0, 0, options.width, options.height);
  UIScreen::mainScreen().setBounds(bounds);
  UIScreen::mainScreen().setScale(options.scale);
  UIDevice::currentDevice().setUserInterfaceIdiom(options.tablet ? UIUserInterfaceIdiom::Pad
                                                                 : UIUserInterfaceIdiom::Phone);
  if (options.languages) {
    Array languages(options.languages->begin(), options.languages->end());
    NSUserDefaults::standardUserDefaults().setObject(std::move(languages), std::string(kLanguagesKey));
  }
  if (options.seed) Random::useSeed(*options.seed);
  SurveyTracking::setSink(std::make_shared<JsonLinesTrackingSink>(out));

  window_ = UIWindow::create(bounds);
  window_->setUserInterfaceStyle(options.dark ? UIUserInterfaceStyle::Dark : UIUserInterfaceStyle::Light);
  window_->setLayoutDirection(options.rtl ? UIUserInterfaceLayoutDirection::RightToLeft
                                          : UIUserInterfaceLayoutDirection::LeftToRight);
  if (resultScreen) window_->addSubview(makeResultScreen(bounds));
  UIApplication::sharedApplication().setKeyWindow(window_);
  screenReader_ = std::make_unique<ScreenReader>(window_);
}

Session::~Session() {
  DIZivadoVevadiro::resetProcessState();
  screenReader_.reset();
  window_.reset();
}

void Session::open() const {
  Router::shared().perform(kSurveyTarget, kShowAction, parameters_);
}

}  // namespace host
