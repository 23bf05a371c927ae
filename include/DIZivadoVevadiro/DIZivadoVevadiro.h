#pragma once
/// @file
/// Everything a host application needs to show the survey: the router that opens it, the values it is
/// given, the tracking sink, the key window, the main run loop, taps, drawing frames into images, and the
/// screen reader (keyboard focus and activation). All of it is main thread only: a call from another
/// thread is refused and reported through the usage diagnostics hook.

#include <DIZivadoVevadiro/Export.h>
#include <DIZivadoVevadiro/Version.h>

#include "diagnose/ProcessState.h"
#include "diagnose/Target_Survey.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Value.h"
#include "platform/render/Renderer.h"
#include "platform/router/Router.h"
#include "platform/runloop/RunLoop.h"
#include "platform/tracking/SurveyTracking.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

/// Registers the survey's router target and images; the umbrella header calls it before main(), and
/// a later call registers the same again. Main thread.
extern "C" DIZIVADOVEVADIRO_EXPORT void DIZivadoVevadiro_registerModule();

namespace DIZivadoVevadiro::detail {
/// Including this header registers the router target and the images before main(), whether the library
/// is static (the linker then keeps the registering object) or shared.
inline const bool moduleRegistered = (DIZivadoVevadiro_registerModule(), true);
}  // namespace DIZivadoVevadiro::detail
