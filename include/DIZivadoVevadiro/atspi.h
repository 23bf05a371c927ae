#pragma once
/// @file
/// The AT-SPI accessibility bridge (DIZivadoVevadiro::atspi), with everything the umbrella header gives.

#include <DIZivadoVevadiro/DIZivadoVevadiro.h>

#include "backends/atspi/AtspiBridge.h"
