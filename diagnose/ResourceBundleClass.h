#pragma once

namespace DIZivadoVevadiro {

// Identifies the component's resource bundle by its module; nothing refers to it.
class ResourceBundleClass {};

}  // namespace DIZivadoVevadiro
