#include "platform/foundation/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace DIZivadoVevadiro::platform {

namespace {

using Hook = std::function<void(const UsageDiagnostic&)>;

// The hook is read on whichever thread misbehaves, so it alone is guarded; leaked, so that a call
// made while the process exits still finds it.
struct HookSlot {
  std::mutex mutex;
  std::shared_ptr<const Hook> hook;
};

HookSlot& hookSlot() {
  static HookSlot* const slot = new HookSlot();
  return *slot;
}

std::atomic<std::thread::id>& mainThread() {
  static std::atomic<std::thread::id> id{};
  return id;
}

// The same in every build of the library: whether misuse stops the process is the host's choice.
bool abortOnMisuse() {
  const char* value = std::getenv("DZ_ABORT_ON_MISUSE");
  return value && std::strcmp(value, "1") == 0;
}

void reportByDefault(const UsageDiagnostic& diagnostic) {
  std::fprintf(stderr, "DIZivadoVevadiro: %s\n", diagnostic.message.c_str());
  std::fflush(stderr);
  if (abortOnMisuse()) std::abort();
}

}  // namespace

void setUsageDiagnosticsHook(Hook hook) {
  // Declared before the lock, this receives the old hook in the swap and releases it after the
  // mutex is unlocked.
  auto kept = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
  auto& slot = hookSlot();
  std::lock_guard lock(slot.mutex);
  slot.hook.swap(kept);
}

void reportUsage(const UsageDiagnostic& diagnostic) {
  std::shared_ptr<const Hook> hook;
  {
    auto& slot = hookSlot();
    std::lock_guard lock(slot.mutex);
    // The copy keeps the hook alive during the call even if another thread replaces it, and lets
    // the hook itself set a new one.
    hook = slot.hook;
  }
  if (hook)
    (*hook)(diagnostic);
  else
    reportByDefault(diagnostic);
}

void claimMainThread() {
  std::thread::id none{};
  mainThread().compare_exchange_strong(none, std::this_thread::get_id());
}

bool onMainThread(const char* entry) {
  const auto self = std::this_thread::get_id();
  auto owner = mainThread().load(std::memory_order_acquire);
  if (owner == self) return true;
  // If two threads race for an unclaimed owner, one exchange succeeds and the loser is reported.
  if (owner == std::thread::id{} && mainThread().compare_exchange_strong(owner, self)) return true;
  reportUsage({UsageDiagnostic::Kind::WrongThread, entry,
               std::string(entry) +
                   " was called from a thread other than the main run loop's; the call was refused"});
  return false;
}

}  // namespace DIZivadoVevadiro::platform
