#pragma once
// One reset for hosts and tests that run several surveys in one process.

namespace DIZivadoVevadiro {

// Everything platform::resetProcessState() resets, and the shared diagnosis context emptied.
void resetProcessState();

}  // namespace DIZivadoVevadiro
