#pragma once
/// @file
/// The SDL2 window backend (DIZivadoVevadiro::sdl), with everything the umbrella header gives.

#include <DIZivadoVevadiro/DIZivadoVevadiro.h>

#include "backends/sdl/WindowHost.h"
