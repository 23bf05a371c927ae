#pragma once
// A stand-in for the host application's diagnosis result screen, for the survey to appear over.

#include <memory>

#include "platform/ui/UIView.h"

namespace host {

std::shared_ptr<DIZivadoVevadiro::platform::UIView> makeResultScreen(
    DIZivadoVevadiro::platform::CGRect bounds);

}  // namespace host
