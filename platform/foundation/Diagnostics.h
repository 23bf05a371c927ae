#pragma once
/// @file
/// Calls that the platform and the component refuse because a host broke a rule of their use: a call
/// from a thread other than the main one, a key window of a size no screen has. Nothing is logged;
/// each refusal goes to one hook a host can set.

#include <DIZivadoVevadiro/Export.h>

#include <functional>
#include <string>

namespace DIZivadoVevadiro::platform {

/// One refused call, handed to the hook; only valid during the hook's call, so a hook keeps a copy.
struct DIZIVADOVEVADIRO_EXPORT UsageDiagnostic {
  /// What rule the call broke: the main thread, or the key window's size and scale.
  enum class Kind { WrongThread, KeyWindow };
  /// What rule was broken.
  Kind kind;
  std::string entry;    ///< the refused call, such as "Router::perform"
  std::string message;  ///< one line for a person, without a line break
};

/// Receives every refused call, on the thread that made it. With no hook set, each refusal writes its
/// message as one line to standard error and the call returns refused, in every build of the library;
/// with DZ_ABORT_ON_MISUSE=1 in the environment the process then aborts, as a main-thread checker
/// does. A hook replaces all of that (it may abort itself); an empty one brings the default back. Safe
/// to set from any thread.
DIZIVADOVEVADIRO_EXPORT void setUsageDiagnosticsHook(std::function<void(const UsageDiagnostic&)> hook);
/// Reports a refused call: to the hook, or the default handling described above. Any thread.
DIZIVADOVEVADIRO_EXPORT void reportUsage(const UsageDiagnostic& diagnostic);

/// Everything runs on one thread: the one that made the main run loop (or, before there was one, the
/// first to make a checked call). Answers whether the caller is on it; otherwise reports `entry` as
/// refused and answers false, and the caller returns before it touches any state.
DIZIVADOVEVADIRO_EXPORT bool onMainThread(const char* entry);
/// Makes the calling thread the main one unless another already is (the main run loop's constructor).
DIZIVADOVEVADIRO_EXPORT void claimMainThread();

}  // namespace DIZivadoVevadiro::platform
