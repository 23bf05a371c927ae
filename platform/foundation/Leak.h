#pragma once
// What an entry refused on the wrong thread leaves alive on purpose (a destructor that may not free
// what the main thread still reaches), marked so that a leak checker does not report it.

#if defined(__SANITIZE_ADDRESS__)
#define DZ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define DZ_LEAK_CHECKED 1
#endif
#endif

#ifdef DZ_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace DIZivadoVevadiro::platform {

template <class T>
T* leakOnPurpose(T* object) {
#ifdef DZ_LEAK_CHECKED
  if (object) __lsan_ignore_object(object);
#endif
  return object;
}

}  // namespace DIZivadoVevadiro::platform
