/*
 * Gathers the desktop's accessibility preferences into one set of optional values and reports when
 * that set changes. Starting opens the GSettings and D-Bus sources that exist, connects their
 * change signals to a shared refresh, then runs that refresh once by hand. A refresh rereads every
 * open source and calls the callback only if the result differs from the stored one. Signals
 * arrive only while the default GLib context is iterated, by polling here or by another loop.
 * Without GIO the same interface exists but follows nothing.
 */
#include "backends/sdl/DesktopSettings.h"

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Diagnostics.h"

#ifdef DZ_HAVE_GIO
#include <gio/gio.h>
#endif

namespace DIZivadoVevadiro::sdl {

using namespace platform;

// A chosen scale of exactly 1 counts as unset: 1 with a desktop 1.25 gives clampTextScale(1.25),
// while a chosen 1.5 stays 1.5. A desktop false never switches off what the host turned on.
UserSettings combine(const UserSettings& chosen, const DesktopValues& desktop) {
  UserSettings settings = chosen;
  if (chosen.textScale == 1 && desktop.textScale) settings.textScale = clampTextScale(*desktop.textScale);
  settings.increasedContrast = chosen.increasedContrast || desktop.increasedContrast.value_or(false);
  settings.reduceMotion = chosen.reduceMotion || desktop.reduceMotion.value_or(false);
  settings.screenReaderRunning = chosen.screenReaderRunning || desktop.screenReaderRunning.value_or(false);
  return settings;
}

#ifdef DZ_HAVE_GIO

namespace {

constexpr const char* kInterface = "org.gnome.desktop.interface";
constexpr const char* kA11yInterface = "org.gnome.desktop.a11y.interface";

// The settings of `schema` when it is installed and has `key`; g_settings_new would abort otherwise.
GSettings* settingsWith(const char* schema, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* found = g_settings_schema_source_lookup(source, schema, TRUE);
  if (!found) return nullptr;
  const bool hasKey = g_settings_schema_has_key(found, key);
  // The lookup returned a reference of its own, so it is dropped on both outcomes, after the key
  // has been checked.
  g_settings_schema_unref(found);
  return hasKey ? g_settings_new(schema) : nullptr;
}

}  // namespace

struct DesktopSettings::Sources {
  GSettings* interface = nullptr;
  GSettings* a11y = nullptr;
  GDBusProxy* status = nullptr;
  std::vector<std::pair<gpointer, gulong>> handlers;

  // Handlers go first, while their objects are still alive; the list only borrows the pointers
  // that the three fields own.
  ~Sources() {
    for (const auto& [object, handler] : handlers) g_signal_handler_disconnect(object, handler);
    for (gpointer object :
         {static_cast<gpointer>(interface), static_cast<gpointer>(a11y), static_cast<gpointer>(status)})
      if (object) g_object_unref(object);
  }
};

std::unique_ptr<DesktopSettings> DesktopSettings::start(std::function<void(const DesktopValues&)> changed) {
  if (!platform::onMainThread("DesktopSettings::start")) return {};
  std::unique_ptr<DesktopSettings> desktop(new DesktopSettings());
  desktop->changed_ = std::move(changed);
  auto sources = std::make_unique<Sources>();
  sources->interface = settingsWith(kInterface, "text-scaling-factor");
  sources->a11y = settingsWith(kA11yInterface, "high-contrast");
  // Without a session bus address GIO would try to start one; no bus, no screen-reader status.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    // On failure this yields null, which connect and refresh both skip.
    sources->status =
        g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr,
                                      "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", nullptr, nullptr);
  }
  DesktopSettings* self = desktop.get();
  // The swapped connection passes `self` first, so one handler fits signals with different
  // arguments. The raw pointer holds because destroying Sources disconnects it.
  const auto connect = [&](gpointer object, const char* signal) {
    if (!object) return;
    const gulong handler = g_signal_connect_swapped(
        object, signal, G_CALLBACK(+[](gpointer owner) { static_cast<DesktopSettings*>(owner)->refresh(); }),
        self);
    sources->handlers.emplace_back(object, handler);
  };
  connect(sources->interface, "changed");
  connect(sources->a11y, "changed");
  connect(sources->status, "g-properties-changed");
  desktop->sources_ = std::move(sources);
  // Needs sources_ in place. If any value is found, `changed` runs here, before the caller has the
  // returned object.
  desktop->refresh();
  return desktop;
}

DesktopSettings::~DesktopSettings() = default;

bool DesktopSettings::following() const {
  if (!platform::onMainThread("DesktopSettings::following")) return false;
  return sources_ && (sources_->interface || sources_->a11y || sources_->status);
}

void DesktopSettings::poll() {
  if (!platform::onMainThread("DesktopSettings::poll")) return;
  if (!following()) return;
  GMainContext* context = g_main_context_default();
  // Another loop may own the context; then it delivers the notifications itself.
  if (!g_main_context_acquire(context)) return;
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_release(context);
}

// Starts from empty values, so a setting that can no longer be read becomes absent instead of
// keeping its old value.
void DesktopSettings::refresh() {
  DesktopValues values;
  if (GSettings* interface = sources_ ? sources_->interface : nullptr) {
    const double factor = g_settings_get_double(interface, "text-scaling-factor");
    if (std::isfinite(factor) && factor > 0) values.textScale = factor;
    // Only text-scaling-factor was checked at start, and reading a missing key aborts, so
    // enable-animations is looked up first. g_object_get hands over a reference to release.
    GSettingsSchema* schema = nullptr;
    g_object_get(interface, "settings-schema", &schema, nullptr);
    if (schema && g_settings_schema_has_key(schema, "enable-animations"))
      values.reduceMotion = !g_settings_get_boolean(interface, "enable-animations");
    if (schema) g_settings_schema_unref(schema);
  }
  if (GSettings* a11y = sources_ ? sources_->a11y : nullptr)
    values.increasedContrast = g_settings_get_boolean(a11y, "high-contrast");
  if (GDBusProxy* status = sources_ ? sources_->status : nullptr) {
    if (GVariant* enabled = g_dbus_proxy_get_cached_property(status, "ScreenReaderEnabled")) {
      if (g_variant_is_of_type(enabled, G_VARIANT_TYPE_BOOLEAN))
        values.screenReaderRunning = g_variant_get_boolean(enabled);
      g_variant_unref(enabled);
    }
  }
  // "changed" fires for any key of the schema, so unrelated changes stop here.
  if (values == values_) return;
  // Stored before the call, so values() is already current inside the callback.
  values_ = values;
  if (changed_) changed_(values_);
}

#else

// Empty, but the unique_ptr needs a complete type to destroy.
struct DesktopSettings::Sources {};

std::unique_ptr<DesktopSettings> DesktopSettings::start(std::function<void(const DesktopValues&)> changed) {
  if (!platform::onMainThread("DesktopSettings::start")) return {};
  std::unique_ptr<DesktopSettings> desktop(new DesktopSettings());
  desktop->changed_ = std::move(changed);
  return desktop;
}

DesktopSettings::~DesktopSettings() = default;

bool DesktopSettings::following() const {
  if (!platform::onMainThread("DesktopSettings::following")) return false;
  return false;
}

void DesktopSettings::poll() {}

void DesktopSettings::refresh() {}

#endif

}  // namespace DIZivadoVevadiro::sdl
