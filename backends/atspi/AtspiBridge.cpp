#include "backends/atspi/AtspiBridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/Leak.h"
#include "platform/runloop/RunLoop.h"

namespace DIZivadoVevadiro::atspi {

using namespace platform;

namespace {

// ---- Environment ----

bool disabledByEnvironment() {
  const char* value = std::getenv("NO_AT_BRIDGE");
  return value && std::strcmp(value, "0") != 0;
}

// The session bus's address, without starting one: libdbus would otherwise try to launch a bus of its
// own, which would outlive the program.
std::string sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code error;
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    if (std::filesystem::exists(socket, error)) return "unix:path=" + socket.string();
  }
  return {};
}

bool launcherOnSessionBus() {
  const std::string address = sessionBusAddress();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  bool running = false;
  if (connection && dbus_bus_register(connection, &error)) {
    running = dbus_bus_name_has_owner(connection, "org.a11y.Bus", &error);
  }
  if (connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  dbus_error_free(&error);
  return running;
}

}  // namespace

bool accessibilityBusRunning() {
  if (disabledByEnvironment()) return false;
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return true;
  return launcherOnSessionBus();
}

// ---- The presented objects ----

namespace {

enum class Kind { Application, Frame, Dialog, Element, Notification };

struct Node;

// The GObject instance behind each presented object. `node` is cleared when the object leaves the tree;
// a client may still hold it, and it then answers as defunct.
struct DzObject {
  AtkObject parent;
  Node* node;
};

struct DzObjectClass {
  AtkObjectClass parent;
};

struct Node {
  Kind kind = Kind::Element;
  AtkObject* object = nullptr;
  Node* parent = nullptr;
  std::vector<Node*> children;
  std::weak_ptr<UIView> view;
  AccessibilityElement element;
  std::string name, description;
  AtkRole role = ATK_ROLE_UNKNOWN;
  bool radio = false;
  bool checked = false;
  // The selection group a radio button is one choice of, and the element's row in a container of rows.
  std::shared_ptr<UIView> group;
  std::optional<std::size_t> row;
  // The states last sent, as bits of AtkStateType.
  std::uint64_t states = 0;
  // Where the node was last listed among its parent's children.
  std::size_t indexInParent = 0;
  bool expired = false;
  Bridge::Impl* impl = nullptr;
};

// An element's view and row, which stay the same while it is the same element.
struct ElementKey {
  const UIView* view;
  std::optional<std::size_t> row;
  bool operator==(const ElementKey&) const = default;
};

struct ElementKeyHash {
  std::size_t operator()(const ElementKey& key) const {
    const std::size_t row = key.row ? *key.row + 1 : 0;
    return std::hash<const UIView*>{}(key.view) ^ (row * 0x9E3779B97F4A7C15ull);
  }
};

Node* nodeOf(gpointer object) {
  return reinterpret_cast<DzObject*>(object)->node;
}

bool hasTrait(const AccessibilityElement& element, UIAccessibilityTraits trait) {
  return (element.traits & trait) != 0;
}

AtkRole roleOf(const AccessibilityElement& element, bool radio) {
  if (hasTrait(element, UIAccessibilityTraitButton))
    return radio ? ATK_ROLE_RADIO_BUTTON : ATK_ROLE_PUSH_BUTTON;
  if (hasTrait(element, UIAccessibilityTraitHeader)) return ATK_ROLE_HEADING;
  if (hasTrait(element, UIAccessibilityTraitImage)) return ATK_ROLE_IMAGE;
  return ATK_ROLE_LABEL;
}

// Labels and headings offer their text.
bool offersText(AtkRole role) {
  return role == ATK_ROLE_LABEL || role == ATK_ROLE_HEADING;
}

std::uint64_t bit(AtkStateType state) {
  return std::uint64_t{1} << static_cast<unsigned>(state);
}

GType objectType();
GType elementType();
GType labelType();
GType frameType();

}  // namespace

struct DIZIVADOVEVADIRO_NO_EXPORT Bridge::Impl : AccessibilityObserver {
  std::shared_ptr<UIWindow> window;
  ScreenReader* reader = nullptr;
  BridgeOptions options;
  bool connected = false;
  Node application, frame;
  std::unique_ptr<Node> dialog;
  std::vector<std::unique_ptr<Node>> elements;
  std::vector<std::unique_ptr<Node>> notifications;
  Node* focused = nullptr;
  bool dirty = true;
  bool updatePosted = false;
  // Focus to be sent again at the next update, though it may not have moved: a screen change.
  bool refocus = false;
  unsigned long seenChanges = 0;
  // Clients asked while an update sends its events get what it has so far.
  bool updating = false;
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

  ~Impl() override;
  void accessibilityNotification(const AccessibilityNotification& notification) override;
  void markDirty();
  void update();
  // Also when the window changed without a notification (an animation ended, a view scrolled).
  void updateIfDirty() {
    if (!updating && (dirty || window->changeCount() != seenChanges)) update();
  }
  Node* nodeForView(const std::shared_ptr<UIView>& view);
  std::uint64_t statesOf(const Node& node) const;
  CGRect windowFrame(const Node& node) const;
  WindowPlacement placement() const;
  void activate(const std::shared_ptr<UIView>& view, std::optional<std::size_t> row);
  void release(Node& node);
};

namespace {

Bridge::Impl* gBridge = nullptr;

AtkObject* makeObject(Node& node, GType type) {
  auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
  reinterpret_cast<DzObject*>(object)->node = &node;
  node.object = object;
  atk_object_initialize(object, nullptr);
  object->role = node.role;
  return object;
}

void setUpNode(Node& node, Kind kind, AtkRole role, Bridge::Impl* impl) {
  node.kind = kind;
  node.role = role;
  node.impl = impl;
  makeObject(node, kind == Kind::Frame ? frameType() : objectType());
}

// ---- AtkObject ----

const gchar* objectName(AtkObject* object) {
  Node* node = nodeOf(object);
  return node ? node->name.c_str() : "";
}

const gchar* objectDescription(AtkObject* object) {
  Node* node = nodeOf(object);
  return node ? node->description.c_str() : "";
}

AtkObject* objectParent(AtkObject* object) {
  Node* node = nodeOf(object);
  return node && node->parent ? node->parent->object : nullptr;
}

gint objectChildCount(AtkObject* object) {
  Node* node = nodeOf(object);
  if (!node) return 0;
  // The update may let this very object go.
  node->impl->updateIfDirty();
  node = nodeOf(object);
  return node ? static_cast<gint>(node->children.size()) : 0;
}

AtkObject* objectChild(AtkObject* object, gint index) {
  Node* node = nodeOf(object);
  if (!node) return nullptr;
  node->impl->updateIfDirty();
  node = nodeOf(object);
  if (!node || index < 0 || static_cast<std::size_t>(index) >= node->children.size()) return nullptr;
  return static_cast<AtkObject*>(g_object_ref(node->children[static_cast<std::size_t>(index)]->object));
}

gint objectIndexInParent(AtkObject* object) {
  Node* node = nodeOf(object);
  if (!node || !node->parent) return node && node->kind == Kind::Application ? 0 : -1;
  const auto& siblings = node->parent->children;
  // Kept as the children are listed; looked for only if that list has changed since.
  if (node->indexInParent < siblings.size() && siblings[node->indexInParent] == node)
    return static_cast<gint>(node->indexInParent);
  const auto found = std::find(siblings.begin(), siblings.end(), node);
  return found == siblings.end() ? -1 : static_cast<gint>(found - siblings.begin());
}

AtkStateSet* objectStates(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  Node* node = nodeOf(object);
  if (!node) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  node->impl->updateIfDirty();
  node = nodeOf(object);
  if (!node) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  const std::uint64_t states = node->impl->statesOf(*node);
  for (int state = ATK_STATE_INVALID; state < ATK_STATE_LAST_DEFINED; ++state)
    if (states & bit(static_cast<AtkStateType>(state)))
      atk_state_set_add_state(set, static_cast<AtkStateType>(state));
  return set;
}

AtkRelationSet* objectRelations(AtkObject* object) {
  AtkRelationSet* set = atk_relation_set_new();
  Node* node = nodeOf(object);
  if (!node || !node->radio || !node->parent) return set;
  std::vector<AtkObject*> members;
  for (Node* sibling : node->parent->children)
    if (sibling->radio && sibling->group == node->group) members.push_back(sibling->object);
  AtkRelation* relation =
      atk_relation_new(members.data(), static_cast<gint>(members.size()), ATK_RELATION_MEMBER_OF);
  atk_relation_set_add(set, relation);
  g_object_unref(relation);
  return set;
}

AtkAttributeSet* objectAttributes(AtkObject* object) {
  Node* node = nodeOf(object);
  AtkAttributeSet* attributes = nullptr;
  if (node && node->kind == Kind::Element) {
    // The traits as the platform names them, for clients that want more than the role.
    std::string traits;
    for (const auto& name : accessibilityTraitNames(node->element.traits))
      traits += (traits.empty() ? "" : " ") + name;
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup("traits");
    attribute->value = g_strdup(traits.c_str());
    attributes = g_slist_prepend(attributes, attribute);
  }
  return attributes;
}

void objectClassInit(gpointer klass, gpointer) {
  auto* atk = static_cast<AtkObjectClass*>(klass);
  atk->get_name = objectName;
  atk->get_description = objectDescription;
  atk->get_parent = objectParent;
  atk->get_n_children = objectChildCount;
  atk->ref_child = objectChild;
  atk->get_index_in_parent = objectIndexInParent;
  atk->ref_state_set = objectStates;
  atk->ref_relation_set = objectRelations;
  atk->get_attributes = objectAttributes;
}

// ---- AtkComponent ----

void componentExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords) {
  *x = *y = *width = *height = 0;
  Node* node = nodeOf(component);
  if (!node || node->kind == Kind::Application) return;
  const WindowPlacement at = node->impl->placement();
  const CGRect frame = node->impl->windowFrame(*node);
  double left = frame.minX() * at.scale, top = frame.minY() * at.scale;
  if (coords == ATK_XY_SCREEN) {
    left += at.x;
    top += at.y;
  } else if (coords == ATK_XY_PARENT && node->parent && node->parent->kind != Kind::Application) {
    const CGRect parent = node->impl->windowFrame(*node->parent);
    left -= parent.minX() * at.scale;
    top -= parent.minY() * at.scale;
  }
  *x = static_cast<gint>(std::lround(left));
  *y = static_cast<gint>(std::lround(top));
  *width = static_cast<gint>(std::lround(frame.width() * at.scale));
  *height = static_cast<gint>(std::lround(frame.height() * at.scale));
}

gboolean componentGrabFocus(AtkComponent* component) {
  Node* node = nodeOf(component);
  if (!node || node->kind != Kind::Element) return FALSE;
  return node->impl->reader->focus(node->view.lock(), node->row) ? TRUE : FALSE;
}

void componentInit(gpointer iface, gpointer) {
  auto* component = static_cast<AtkComponentIface*>(iface);
  component->get_extents = componentExtents;
  component->grab_focus = componentGrabFocus;
}

// ---- AtkAction ----

constexpr const char* kClick = "click";

gint actionCount(AtkAction* action) {
  return nodeOf(action) ? 1 : 0;
}

gboolean actionDo(AtkAction* action, gint index) {
  Node* node = nodeOf(action);
  if (!node || index != 0) return FALSE;
  auto view = node->view.lock();
  if (!view) return FALSE;
  // Later, from the run loop: the request is answered first, and the tap may replace this very object.
  RunLoop::main().post([alive = std::weak_ptr<Bridge::Impl*>(node->impl->alive), view, row = node->row] {
    if (auto impl = alive.lock()) (*impl)->activate(view, row);
  });
  return TRUE;
}

const gchar* actionName(AtkAction*, gint index) {
  return index == 0 ? kClick : nullptr;
}

const gchar* actionDescription(AtkAction*, gint index) {
  return index == 0 ? "Activates the element" : nullptr;
}

const gchar* actionKeybinding(AtkAction*, gint) {
  return nullptr;
}

void actionInit(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = actionDo;
  action->get_n_actions = actionCount;
  action->get_name = actionName;
  action->get_localized_name = actionName;
  action->get_description = actionDescription;
  action->get_keybinding = actionKeybinding;
}

// ---- AtkText: the element's label, counted in characters ----

const std::string& textOf(AtkText* text) {
  static const std::string none;
  Node* node = nodeOf(text);
  return node ? node->name : none;
}

gint characterCount(const std::string& text) {
  return static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

gchar* textSlice(const std::string& text, gint start, gint end) {
  const gint count = characterCount(text);
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, end);
  const gchar* from = g_utf8_offset_to_pointer(text.c_str(), start);
  const gchar* to = g_utf8_offset_to_pointer(text.c_str(), end);
  return g_strndup(from, static_cast<gsize>(to - from));
}

gchar* textGet(AtkText* text, gint start, gint end) {
  return textSlice(textOf(text), start, end);
}

gint textCount(AtkText* text) {
  return characterCount(textOf(text));
}

gunichar textCharacter(AtkText* text, gint offset) {
  const std::string& value = textOf(text);
  if (offset < 0 || offset >= characterCount(value)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(value.c_str(), offset));
}

gint textCaret(AtkText*) {
  return -1;
}

// Characters one by one, words between spaces, and the whole text as its one line and sentence.
gchar* textAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const std::string& value = textOf(text);
  const gint count = characterCount(value);
  *start = *end = 0;
  if (offset < 0 || offset > count) return g_strdup("");
  if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
    if (offset == count) return g_strdup("");
    *start = offset;
    *end = offset + 1;
  } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
    const auto isSpace = [&](gint at) { return g_unichar_isspace(textCharacter(text, at)); };
    gint from = std::min(offset, count);
    while (from > 0 && !isSpace(from - 1)) --from;
    gint to = from;
    while (to < count && !isSpace(to)) ++to;
    while (to < count && isSpace(to)) ++to;
    *start = from;
    *end = to;
  } else {
    *end = count;
  }
  return textSlice(value, *start, *end);
}

gint textSelections(AtkText*) {
  return 0;
}

void textInit(gpointer iface, gpointer) {
  auto* text = static_cast<AtkTextIface*>(iface);
  text->get_text = textGet;
  text->get_character_count = textCount;
  text->get_character_at_offset = textCharacter;
  text->get_caret_offset = textCaret;
  text->get_string_at_offset = textAt;
  text->get_n_selections = textSelections;
}

// ---- Types ----

GType registerType(GType parent, const char* name) {
  GTypeInfo info{};
  info.class_size = sizeof(DzObjectClass);
  info.instance_size = sizeof(DzObject);
  if (parent == ATK_TYPE_OBJECT) info.class_init = objectClassInit;
  return g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
}

void addInterface(GType type, GType iface, GInterfaceInitFunc init) {
  const GInterfaceInfo info{init, nullptr, nullptr};
  g_type_add_interface_static(type, iface, &info);
}

GType derivedType(GType parent, const char* name, GType iface, GInterfaceInitFunc init) {
  const GType made = registerType(parent, name);
  addInterface(made, iface, init);
  return made;
}

GType objectType() {
  static const GType type = derivedType(ATK_TYPE_OBJECT, "DzAtspiObject", ATK_TYPE_COMPONENT, componentInit);
  return type;
}

GType elementType() {
  static const GType type = derivedType(objectType(), "DzAtspiElement", ATK_TYPE_ACTION, actionInit);
  return type;
}

GType labelType() {
  static const GType type = derivedType(elementType(), "DzAtspiLabel", ATK_TYPE_TEXT, textInit);
  return type;
}

// A window, so that clients get its activation.
GType frameType() {
  static const GType type =
      derivedType(objectType(), "DzAtspiFrame", ATK_TYPE_WINDOW, [](gpointer, gpointer) {});
  return type;
}

// ---- The toolkit as ATK asks for it ----

AtkObject* utilRoot() {
  return gBridge ? gBridge->application.object : nullptr;
}

const gchar* utilToolkitName() {
  return "DIZivadoVevadiro";
}

const gchar* utilToolkitVersion() {
  return "0.1";
}

// ATK's key event listeners (atk-bridge adds one that asks the screen readers on the bus), by the key
// each was given; ids grow and are never used again.
struct KeyListener {
  guint id;
  AtkKeySnoopFunc function;
  gpointer data;
};
std::vector<KeyListener>& keyListeners() {
  static std::vector<KeyListener> listeners;
  return listeners;
}

guint utilAddKeyListener(AtkKeySnoopFunc function, gpointer data) {
  static guint lastId = 0;
  if (!function) return 0;
  keyListeners().push_back({++lastId, function, data});
  return lastId;
}

void utilRemoveKeyListener(guint id) {
  auto& listeners = keyListeners();
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                 [id](const KeyListener& listener) { return listener.id == id; }),
                  listeners.end());
}

// Every listener hears the key, as GTK's do; any of them consuming it keeps it from the window.
bool passKeyToListeners(const DesktopKeyEvent& key) {
  std::string text = key.text;
  AtkKeyEventStruct event{};
  event.type = key.pressed ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  event.state = key.modifiers;
  event.keyval = key.keysym;
  event.length = static_cast<gint>(text.size());
  event.string = text.data();
  event.keycode = static_cast<guint16>(key.keycode);
  event.timestamp = key.time;
  // A listener may add or remove listeners, or the bridge may go, while it runs.
  const std::vector<KeyListener> listeners = keyListeners();
  bool consumed = false;
  for (const KeyListener& listener : listeners) {
    const auto& now = keyListeners();
    const bool stillThere = std::any_of(
        now.begin(), now.end(), [&](const KeyListener& current) { return current.id == listener.id; });
    if (stillThere && listener.function(&event, listener.data) != 0) consumed = true;
  }
  return consumed;
}

void installUtil() {
  static const bool installed = [] {
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->add_key_event_listener = utilAddKeyListener;
    util->remove_key_event_listener = utilRemoveKeyListener;
    util->get_root = utilRoot;
    util->get_toolkit_name = utilToolkitName;
    util->get_toolkit_version = utilToolkitVersion;
    return true;
  }();
  (void)installed;
}

void emitChildrenChanged(Node& parent, const char* detail, std::size_t index, Node& child) {
  const std::string signal = std::string("children-changed::") + detail;
  g_signal_emit_by_name(parent.object, signal.c_str(), static_cast<guint>(index), child.object);
}

}  // namespace

// ---- The bridge ----

Bridge::Impl::~Impl() {
  removeAccessibilityObserver(this);
  for (auto& node : elements) release(*node);
  for (auto& node : notifications) release(*node);
  if (dialog) release(*dialog);
  release(frame);
  release(application);
}

void Bridge::Impl::release(Node& node) {
  if (!node.object) return;
  if (focused == &node) focused = nullptr;
  reinterpret_cast<DzObject*>(node.object)->node = nullptr;
  g_object_unref(node.object);
  node.object = nullptr;
}

WindowPlacement Bridge::Impl::placement() const {
  return options.placement ? options.placement() : WindowPlacement{};
}

CGRect Bridge::Impl::windowFrame(const Node& node) const {
  switch (node.kind) {
    case Kind::Application:
      return {};
    case Kind::Frame:
    case Kind::Notification:
      return window->bounds();
    case Kind::Dialog:
    case Kind::Element:
      // A row not made yet stands where its container estimates it.
      if (node.element.isPlaceholder()) return node.element.frame;
      if (auto view = node.view.lock()) return view->accessibilityFrame();
      return node.element.frame;
  }
  return {};
}

std::uint64_t Bridge::Impl::statesOf(const Node& node) const {
  const std::uint64_t shown = bit(ATK_STATE_VISIBLE) | bit(ATK_STATE_SHOWING);
  const std::uint64_t usable = bit(ATK_STATE_ENABLED) | bit(ATK_STATE_SENSITIVE);
  switch (node.kind) {
    case Kind::Application:
      return 0;
    case Kind::Frame:
      return shown | usable | bit(ATK_STATE_ACTIVE);
    case Kind::Dialog:
      return shown | usable | bit(ATK_STATE_ACTIVE) | bit(ATK_STATE_MODAL);
    case Kind::Notification:
      return shown;
    case Kind::Element:
      break;
  }
  std::uint64_t states = bit(ATK_STATE_VISIBLE) | bit(ATK_STATE_FOCUSABLE);
  const CGRect extent = windowFrame(node);
  if (!CGRectIntersection(extent, window->bounds()).isEmpty()) states |= bit(ATK_STATE_SHOWING);
  if (!hasTrait(node.element, UIAccessibilityTraitNotEnabled)) states |= usable;
  if (focused == &node) states |= bit(ATK_STATE_FOCUSED);
  if (node.radio) {
    states |= bit(ATK_STATE_CHECKABLE);
    if (node.checked) states |= bit(ATK_STATE_CHECKED);
  } else if (hasTrait(node.element, UIAccessibilityTraitSelected)) {
    states |= bit(ATK_STATE_SELECTED);
  }
  return states;
}

Node* Bridge::Impl::nodeForView(const std::shared_ptr<UIView>& view) {
  if (!view) return nullptr;
  for (auto& node : elements)
    if (node->view.lock() == view && !node->element.isPlaceholder()) return node.get();
  return nullptr;
}

void Bridge::Impl::markDirty() {
  dirty = true;
  if (updatePosted) return;
  updatePosted = true;
  RunLoop::main().post([weak = std::weak_ptr<Impl*>(alive)] {
    if (auto impl = weak.lock()) {
      (*impl)->updatePosted = false;
      (*impl)->updateIfDirty();
    }
  });
}

void Bridge::Impl::accessibilityNotification(const AccessibilityNotification& notification) {
  switch (notification.kind) {
    case UIAccessibilityNotifications::ScreenChanged:
      // What was announced belonged to the screen before.
      for (auto& node : notifications) node->expired = true;
      break;
    case UIAccessibilityNotifications::Announcement: {
      auto node = std::make_unique<Node>();
      node->name = notification.text;
      setUpNode(*node, Kind::Notification, ATK_ROLE_NOTIFICATION, this);
      notifications.push_back(std::move(node));
      break;
    }
    case UIAccessibilityNotifications::FocusMoved:
      if (notification.reader != reader) return;
      refocus = true;
      break;
    case UIAccessibilityNotifications::LayoutChanged:
    case UIAccessibilityNotifications::ValueChanged:
      break;
  }
  markDirty();
}

void Bridge::Impl::activate(const std::shared_ptr<UIView>& view, std::optional<std::size_t> row) {
  if (reader->focus(view, row)) reader->activate();
  update();
}

void Bridge::Impl::update() {
  if (updating) return;
  updating = true;
  dirty = false;
  window->layoutIfNeeded();
  seenChanges = window->changeCount();
  const auto found = accessibilityElementsInReadingOrder(*window, window->layoutDirection());
  const auto modal = accessibilityModalView(*window);

  // The dialog, made anew for another modal view.
  std::unique_ptr<Node> oldDialog;
  // A dialog whose view is gone compares equal to no modal view at all, hence the first test.
  if (dialog && (!modal || dialog->view.lock() != modal)) oldDialog = std::move(dialog);
  if (modal && !dialog) {
    dialog = std::make_unique<Node>();
    dialog->view = modal;
    setUpNode(*dialog, Kind::Dialog, ATK_ROLE_DIALOG, this);
    dialog->parent = &frame;
  }
  Node& container = dialog ? *dialog : frame;

  // Elements kept where their view and kind of object stay; the rest made or let go. The old ones are
  // found by view and row, so that a long list is matched at the cost of its rows.
  std::vector<std::unique_ptr<Node>> kept, gone;
  std::unordered_map<ElementKey, std::size_t, ElementKeyHash> oldByKey;
  oldByKey.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (const auto view = elements[i]->view.lock())
      oldByKey.emplace(ElementKey{view.get(), elements[i]->row}, i);
  for (const auto& element : found) {
    // A view that can be chosen, or a button in a selection group, is one choice among others.
    const std::shared_ptr<UIView>& group = element.selectionGroup;
    const std::optional<bool> chosen =
        element.isPlaceholder() ? std::nullopt : element.view->accessibilitySelected();
    const bool radio = chosen.has_value() || (group && hasTrait(element, UIAccessibilityTraitButton));
    const AtkRole role = roleOf(element, radio);
    std::unique_ptr<Node> node;
    const auto same = oldByKey.find(ElementKey{element.view.get(), element.row});
    if (same != oldByKey.end() && elements[same->second] &&
        offersText(elements[same->second]->role) == offersText(role) &&
        elements[same->second]->parent == &container) {
      node = std::move(elements[same->second]);
    } else {
      node = std::make_unique<Node>();
      node->kind = Kind::Element;
      node->impl = this;
      node->view = element.view;
      node->row = element.row;
      node->role = role;
      makeObject(*node, offersText(role) ? labelType() : elementType());
      node->parent = &container;
    }
    node->element = element;
    node->radio = radio;
    node->group = group;
    node->checked = chosen.value_or(hasTrait(element, UIAccessibilityTraitSelected));
    const std::string name = element.label.value_or("");
    const std::string description = element.hint.value_or("");
    const bool renamed = node->name != name, described = node->description != description;
    const bool recast = node->role != role;
    node->name = name;
    node->description = description;
    node->role = role;
    if (node->states) {
      if (renamed) g_object_notify(G_OBJECT(node->object), "accessible-name");
      if (described) g_object_notify(G_OBJECT(node->object), "accessible-description");
      if (recast) atk_object_set_role(node->object, role);
    } else {
      node->object->role = role;
    }
    kept.push_back(std::move(node));
  }
  for (auto& node : elements)
    if (node) gone.push_back(std::move(node));
  elements = std::move(kept);

  // Children lists as they stand now; the differences go to clients.
  std::vector<std::unique_ptr<Node>> expired;
  for (auto& node : notifications)
    if (node->expired) expired.push_back(std::move(node));
  notifications.erase(std::remove(notifications.begin(), notifications.end(), nullptr), notifications.end());

  const auto oldFrameChildren = frame.children;
  const auto oldContainerChildren = dialog ? dialog->children : std::vector<Node*>{};
  std::vector<Node*> members;
  for (auto& node : elements) members.push_back(node.get());
  frame.children.clear();
  if (dialog) {
    frame.children.push_back(dialog.get());
    dialog->children = members;
  } else {
    frame.children = members;
  }
  for (auto& node : notifications) {
    node->parent = &frame;
    frame.children.push_back(node.get());
  }
  for (Node* parent : {&frame, dialog.get()})
    if (parent)
      for (std::size_t i = 0; i < parent->children.size(); ++i) parent->children[i]->indexInParent = i;

  const auto sendRemovals = [](Node& parent, const std::vector<Node*>& before,
                               const std::vector<Node*>& after) {
    const std::unordered_set<Node*> staying(after.begin(), after.end());
    for (std::size_t i = before.size(); i-- > 0;)
      if (!staying.contains(before[i])) emitChildrenChanged(parent, "remove", i, *before[i]);
  };
  const auto sendAdditions = [](Node& parent, const std::vector<Node*>& before,
                                const std::vector<Node*>& after) {
    const std::unordered_set<Node*> were(before.begin(), before.end());
    for (std::size_t i = 0; i < after.size(); ++i)
      if (!were.contains(after[i])) emitChildrenChanged(parent, "add", i, *after[i]);
  };
  if (oldDialog) {
    atk_object_notify_state_change(oldDialog->object, ATK_STATE_DEFUNCT, TRUE);
  }
  if (dialog) sendRemovals(*dialog, oldContainerChildren, dialog->children);
  sendRemovals(frame, oldFrameChildren, frame.children);
  for (auto& node : gone) {
    atk_object_notify_state_change(node->object, ATK_STATE_DEFUNCT, TRUE);
    release(*node);
  }
  for (auto& node : expired) release(*node);
  if (oldDialog) release(*oldDialog);
  sendAdditions(frame, oldFrameChildren, frame.children);
  if (dialog) {
    sendAdditions(*dialog, oldContainerChildren, dialog->children);
    // The dialog's name: its own label, or else its first heading.
    std::string name = modal->accessibilityLabel().value_or("");
    for (const auto& element : found)
      if (name.empty() && hasTrait(element, UIAccessibilityTraitHeader)) name = element.label.value_or("");
    if (dialog->name != name) {
      dialog->name = name;
      if (dialog->states) g_object_notify(G_OBJECT(dialog->object), "accessible-name");
    }
  }

  // Focus follows the reader's.
  Node* focus = nodeForView(reader->focusedView());
  Node* before = focused;
  focused = focus;
  if (before && (before != focus || refocus))
    atk_object_notify_state_change(before->object, ATK_STATE_FOCUSED, FALSE);

  // States that changed; objects seen for the first time send theirs once.
  const auto sendStates = [this](Node& node) {
    const std::uint64_t now = statesOf(node);
    const std::uint64_t changed = now ^ node.states;
    const bool first = node.states == 0;
    node.states = now;
    for (int state = ATK_STATE_INVALID; state < ATK_STATE_LAST_DEFINED; ++state) {
      const auto type = static_cast<AtkStateType>(state);
      if (type == ATK_STATE_FOCUSED || !(changed & bit(type))) continue;
      if (first && type != ATK_STATE_SHOWING && type != ATK_STATE_ACTIVE) continue;
      atk_object_notify_state_change(node.object, type, (now & bit(type)) ? TRUE : FALSE);
    }
  };
  if (dialog) sendStates(*dialog);
  for (auto& node : elements) sendStates(*node);
  for (auto& node : notifications) sendStates(*node);
  if (focus && (focus != before || refocus))
    atk_object_notify_state_change(focus->object, ATK_STATE_FOCUSED, TRUE);
  if (focus) focus->states |= bit(ATK_STATE_FOCUSED);
  if (before && before != focus) before->states &= ~bit(ATK_STATE_FOCUSED);
  refocus = false;
  updating = false;
}

Bridge::Bridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {

std::unique_ptr<Bridge::Impl> makeImpl(std::shared_ptr<UIWindow> window, ScreenReader& reader,
                                       BridgeOptions options) {
  auto impl = std::make_unique<Bridge::Impl>();
  impl->window = std::move(window);
  impl->reader = &reader;
  impl->options = std::move(options);
  impl->application.name = impl->options.applicationName;
  setUpNode(impl->application, Kind::Application, ATK_ROLE_APPLICATION, impl.get());
  impl->frame.name = impl->options.windowTitle;
  setUpNode(impl->frame, Kind::Frame, ATK_ROLE_FRAME, impl.get());
  impl->frame.parent = &impl->application;
  impl->application.children = {&impl->frame};
  impl->frame.states = impl->statesOf(impl->frame);
  addAccessibilityObserver(impl.get());
  return impl;
}

}  // namespace

std::unique_ptr<Bridge> Bridge::startDetached(std::shared_ptr<UIWindow> window, ScreenReader& reader,
                                              BridgeOptions options) {
  if (!platform::onMainThread("Bridge::startDetached")) return {};
  if (gBridge || !window) return nullptr;
  installUtil();
  auto impl = makeImpl(std::move(window), reader, std::move(options));
  gBridge = impl.get();
  impl->update();
  return std::unique_ptr<Bridge>(new Bridge(std::move(impl)));
}

std::unique_ptr<Bridge> Bridge::start(std::shared_ptr<UIWindow> window, ScreenReader& reader,
                                      BridgeOptions options, std::string& error) {
  if (!platform::onMainThread("Bridge::start")) {
    error = "called from a thread other than the main one";
    return nullptr;
  }
  if (gBridge) {
    error = "a bridge is up already";
    return nullptr;
  }
  if (!accessibilityBusRunning()) {
    error = "no accessibility bus";
    return nullptr;
  }
  auto bridge = startDetached(std::move(window), reader, std::move(options));
  if (!bridge) {
    error = "no window";
    return nullptr;
  }
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    error = "the accessibility bus refused the connection";
    return nullptr;
  }
  bridge->impl_->connected = true;
  // The window is there and active: clients that track the active window start here.
  g_signal_emit_by_name(bridge->impl_->frame.object, "create");
  g_signal_emit_by_name(bridge->impl_->frame.object, "activate");
  return bridge;
}

Bridge::~Bridge() {
  // The bridge is registered and reached from the main thread: from another it stays up, leaked.
  if (!platform::onMainThread("Bridge::~Bridge")) {
    platform::leakOnPurpose(impl_.release());
    return;
  }
  if (impl_->connected) {
    g_signal_emit_by_name(impl_->frame.object, "deactivate");
    atk_bridge_adaptor_cleanup();
  }
  impl_.reset();
  gBridge = nullptr;
}

void Bridge::update() {
  if (!platform::onMainThread("Bridge::update")) return;
  impl_->update();
}

void* Bridge::applicationAccessible() const {
  if (!platform::onMainThread("Bridge::applicationAccessible")) return {};
  return impl_->application.object;
}

bool Bridge::key(const DesktopKeyEvent& event) {
  if (!platform::onMainThread("Bridge::key")) return false;
  return passKeyToListeners(event);
}

bool Bridge::connected() const {
  if (!platform::onMainThread("Bridge::connected")) return false;
  return impl_->connected;
}

}  // namespace DIZivadoVevadiro::atspi
