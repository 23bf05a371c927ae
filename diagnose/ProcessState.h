#pragma once
/// @file
/// One reset for hosts and tests that run several surveys in one process.

#include <DIZivadoVevadiro/Export.h>

namespace DIZivadoVevadiro {

/// Everything platform::resetProcessState() resets, and the shared diagnosis context emptied.
DIZIVADOVEVADIRO_EXPORT void resetProcessState();

}  // namespace DIZivadoVevadiro
