#include "backends/atspi/AtspiBridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <glib-unix.h>
#include <pango/pango.h>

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
  // Unset or "0" leaves the bridge on; "1", or the variable set to nothing, turns it off.
  const char* value = std::getenv("NO_AT_BRIDGE");
  return value && std::strcmp(value, "0") != 0;
}

// The session bus's address, without starting one: libdbus would otherwise try to launch a bus of its
// own, which would outlive the program.
std::string sessionBusAddress() {
  // A variable that is set but empty counts as unset, so the search goes on to the runtime
  // directory.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    // The error_code overload keeps an unreadable directory from throwing; it then counts as no
    // socket.
    std::error_code error;
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    // With XDG_RUNTIME_DIR=/run/user/1000 this gives unix:path=/run/user/1000/bus.
    if (std::filesystem::exists(socket, error)) return "unix:path=" + socket.string();
  }
  return {};
}

// Asks the session bus whether the launcher's name has an owner. Every failure on the way, from no
// address to a refused connection, answers false.
bool launcherOnSessionBus() {
  const std::string address = sessionBusAddress();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  // A private connection is this function's own to close; a shared one could be in use elsewhere
  // in the process and must not be closed by one user.
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  bool running = false;
  // The bus takes no other request before registration. The short circuits also mean that at most
  // one call fills `error`, which libdbus requires to be unset when passed in.
  if (connection && dbus_bus_register(connection, &error)) {
    running = dbus_bus_name_has_owner(connection, "org.a11y.Bus", &error);
  }
  if (connection) {
    // libdbus wants a private connection closed before its last reference goes.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  dbus_error_free(&error);
  return running;
}

}  // namespace

namespace {

// The accessibility bus's address: named by the environment, or else asked of its launcher.
std::string accessibilityBusAddress() {
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return address;
  const std::string session = sessionBusAddress();
  if (session.empty()) return {};
  DBusError error;
  dbus_error_init(&error);
  std::string found;
  DBusConnection* connection = dbus_connection_open_private(session.c_str(), &error);
  if (connection && dbus_bus_register(connection, &error)) {
    DBusMessage* call =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusMessage* reply =
        call ? dbus_connection_send_with_reply_and_block(connection, call, 2000, &error) : nullptr;
    const char* address = nullptr;
    if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) &&
        address)
      found = address;
    if (reply) dbus_message_unref(reply);
    if (call) dbus_message_unref(call);
  }
  if (connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  dbus_error_free(&error);
  return found;
}

// Events a screen reader follows: focus, and state changes (of which focus is one). The registry names
// them as the bus does ("Object:StateChanged:Focused"), clients as "object:state-changed:focused".
bool followsFocusOrState(std::string_view name) {
  std::string event;
  for (const char c : name)
    if (c != '-') event += static_cast<char>(g_ascii_tolower(c));
  const auto starts = [&](std::string_view prefix) { return event.compare(0, prefix.size(), prefix) == 0; };
  // An empty name, or a class alone, asks for every event under it.
  return event.empty() || event == "object" || event == "object:" || starts("focus") ||
         starts("object:statechanged");
}

}  // namespace

// Watches the registry of the accessibility bus for clients' event listeners: on a connection of its
// own, its signals served from GLib's main context.
class RegistryWatch {
 public:
  explicit RegistryWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {}
  ~RegistryWatch() {
    if (source_) g_source_remove(source_);
    if (connection_) {
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
    }
  }
  RegistryWatch(const RegistryWatch&) = delete;
  RegistryWatch& operator=(const RegistryWatch&) = delete;

  bool start() {
    const std::string address = accessibilityBusAddress();
    if (address.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    bool ok = connection_ && dbus_bus_register(connection_, &error);
    if (ok) {
      dbus_connection_set_exit_on_disconnect(connection_, FALSE);
      for (const char* member : {"EventListenerRegistered", "EventListenerDeregistered"}) {
        const std::string rule =
            std::string("type='signal',interface='org.a11y.atspi.Registry',member='") + member + "'";
        dbus_bus_add_match(connection_, rule.c_str(), &error);
        if (dbus_error_is_set(&error)) ok = false;
      }
    }
    int fd = -1;
    if (ok) ok = dbus_connection_get_unix_fd(connection_, &fd) && fd >= 0;
    dbus_error_free(&error);
    if (!ok) return false;
    source_ = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), readable, this);
    query();
    drain();
    return true;
  }

  bool listening() const { return listening_; }

 private:
  static gboolean readable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<RegistryWatch*>(data);
    if (!dbus_connection_read_write(self->connection_, 0) ||
        !dbus_connection_get_is_connected(self->connection_)) {
      self->source_ = 0;
      self->set(false);
      return G_SOURCE_REMOVE;
    }
    self->drain();
    return G_SOURCE_CONTINUE;
  }

  // Reads what arrived; a listener added or removed anywhere asks the registry again. The blocking
  // query may leave more signals buffered, hence a few rounds.
  void drain() {
    for (int round = 0; round < 4; ++round) {
      bool changed = false;
      while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
        if (dbus_message_is_signal(message, "org.a11y.atspi.Registry", "EventListenerRegistered") ||
            dbus_message_is_signal(message, "org.a11y.atspi.Registry", "EventListenerDeregistered"))
          changed = true;
        dbus_message_unref(message);
      }
      if (!changed) return;
      query();
    }
  }

  void query() {
    DBusMessage* call = dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                     "org.a11y.atspi.Registry", "GetRegisteredEvents");
    if (!call) return;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, call, 1000, &error);
    dbus_message_unref(call);
    bool found = false;
    DBusMessageIter top, list;
    if (reply && dbus_message_iter_init(reply, &top) &&
        dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_ARRAY) {
      dbus_message_iter_recurse(&top, &list);
      for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list)) {
        DBusMessageIter pair;
        dbus_message_iter_recurse(&list, &pair);
        // (bus name, event)
        if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING || !dbus_message_iter_next(&pair) ||
            dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING)
          continue;
        const char* event = nullptr;
        dbus_message_iter_get_basic(&pair, &event);
        if (event && followsFocusOrState(event)) found = true;
      }
    }
    if (reply) dbus_message_unref(reply);
    dbus_error_free(&error);
    // A registry that does not answer leaves what was known.
    if (reply) set(found);
  }

  void set(bool value) {
    if (value == listening_) return;
    listening_ = value;
    if (changed_) changed_(value);
  }

  std::function<void(bool)> changed_;
  DBusConnection* connection_ = nullptr;
  guint source_ = 0;
  bool listening_ = false;
};

bool accessibilityBusRunning() {
  // The opt-out is tested first, so it wins over an address in the environment. The session bus is
  // contacted only when neither variable settles the question.
  if (disabledByEnvironment()) return false;
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return true;
  return launcherOnSessionBus();
}

// ---- The presented objects ----

namespace {

// Decides which extents and states a node reports. Only an Element takes focus from a client and
// carries the traits attribute.
enum class Kind { Application, Frame, Dialog, Element, Notification };

struct Node;

// What an element stays while it is the same: its view, or in a container of rows its container, row
// and place within the row (so that a row keeps its object whether its view is made or not).
struct ElementKey {
  const UIView* view = nullptr;
  std::optional<std::size_t> row;
  std::size_t ordinal = 0;
  bool operator==(const ElementKey&) const = default;
};

struct ElementKeyHash {
  std::size_t operator()(const ElementKey& key) const {
    const std::size_t row = key.row ? *key.row + 1 : 0;
    return std::hash<const UIView*>{}(key.view) ^ (row * 0x9E3779B97F4A7C15ull) ^ (key.ordinal << 7);
  }
};

// The GObject instance behind each presented object. `node` is cleared when the object leaves the tree;
// a client may still hold it, and it then answers as defunct.
struct DzObject {
  // Must stay the first member: the casts between AtkObject* and DzObject* rely on both having the
  // same address.
  AtkObject parent;
  // Set by makeObject() and cleared by Impl::release(). Each callback that reads it has to handle
  // null.
  Node* node;
};

// Adds nothing to the parent class, but GObject needs its size when the types are registered.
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
  ElementKey key;
  // A row of a container of rows: sent no children-changed of its own. Made: its view is there.
  bool listRow = false;
  bool made = false;
  // A client asked for it (by index, a click, focus): it stays while its row does, made or not.
  bool asked = false;
  Bridge::Impl* impl = nullptr;
};

// Serves the interface pointers (AtkComponent, AtkAction, AtkText) too, since in GObject these
// point to the instance itself. The object must be of one of the types registered here.
Node* nodeOf(gpointer object) {
  return reinterpret_cast<DzObject*>(object)->node;
}

bool hasTrait(const AccessibilityElement& element, UIAccessibilityTraits trait) {
  return (element.traits & trait) != 0;
}

// The first matching trait wins: an element that is both button and header is a button. `radio`
// matters only together with the button trait.
AtkRole roleOf(const AccessibilityElement& element, bool radio) {
  if (hasTrait(element, UIAccessibilityTraitButton))
    return radio ? ATK_ROLE_RADIO_BUTTON : ATK_ROLE_PUSH_BUTTON;
  if (hasTrait(element, UIAccessibilityTraitHeader)) return ATK_ROLE_HEADING;
  if (hasTrait(element, UIAccessibilityTraitImage)) return ATK_ROLE_IMAGE;
  return ATK_ROLE_LABEL;
}

// Labels and headings offer their text.
bool offersText(AtkRole role) {
  // The answer also picks the GObject type, labelType() or elementType(). An instance cannot
  // change its type, so update() makes a new node when the answer flips.
  return role == ATK_ROLE_LABEL || role == ATK_ROLE_HEADING;
}

// One bit per state in a 64-bit word, so state numbers must stay below 64.
std::uint64_t bit(AtkStateType state) {
  return std::uint64_t{1} << static_cast<unsigned>(state);
}

// Declared ahead because makeObject() and update() need the types, while their definitions need
// the callback tables further down.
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
  // The element nodes: the elements made, and the rows not made that a client asked for.
  std::vector<std::unique_ptr<Node>> elements;
  std::vector<std::unique_ptr<Node>> notifications;
  // The element that had focus when its screen went, and the dialog it was in if that went too: they
  // stay alive (out of the tree) until focus moves again, as a toolkit's hidden widgets do, so that a
  // client finds what the old and the new focus share and says only what is new.
  std::vector<std::unique_ptr<Node>> formerFocus;
  // The container's children as last listed, a run of rows not made as one entry, and the index of
  // each entry's first child; the container's children are null where no object is made yet.
  Node* listingParent = nullptr;
  std::vector<AccessibilityElement> listed;
  std::vector<std::size_t> listedStart;
  bool rowsNotMade = false, managesRows = false;
  Node* focused = nullptr;
  bool dirty = true;
  bool updatePosted = false;
  // Focus to be sent again at the next update, though it may not have moved: a screen change.
  bool refocus = false;
  unsigned long seenChanges = 0;
  // Clients asked while an update sends its events get what it has so far.
  bool updating = false;
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);
  std::unique_ptr<RegistryWatch> registry;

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
  std::uint64_t managed(const Node& node) const;
  CGRect windowFrame(const Node& node) const;
  WindowPlacement placement() const;
  void activate(const ElementKey& key);
  void release(Node& node);
  // The child at `index` of the container, its object made now if it had none.
  Node* childAt(Node& parent, std::size_t index);
  // A group's rows not made, made for its relations while the group is short.
  void makeGroupMembers(const Node& member);
  void assign(Node& node, const AccessibilityElement& element);
};

namespace {

// ATK's root callback takes no context, so the bridge must be found through a global.
// startDetached() sets it and ~Bridge() clears it.
Bridge::Impl* gBridge = nullptr;

// As many rows not made as a client may walk one by one: a group this short has every member made for
// its relations, and a list this short does not manage its children.
constexpr std::size_t kFewRows = 256;

AtkObject* makeObject(Node& node, GType type) {
  auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
  // Linked before atk_object_initialize(), so that a callback reached from there already finds its
  // node.
  reinterpret_cast<DzObject*>(object)->node = &node;
  node.object = object;
  atk_object_initialize(object, nullptr);
  // Written straight to the field, which sends no role change for an object nobody has seen yet.
  object->role = node.role;
  return object;
}

void setUpNode(Node& node, Kind kind, AtkRole role, Bridge::Impl* impl) {
  node.kind = kind;
  node.role = role;
  node.impl = impl;
  // makeObject() copies the role, so the fields above must be set first. Elements do not come
  // through here, because update() chooses their type by role.
  makeObject(node, kind == Kind::Frame ? frameType() : objectType());
}

// ---- AtkObject ----

const gchar* objectName(AtkObject* object) {
  Node* node = nodeOf(object);
  // The pointer goes into the node's own string and holds until the name next changes or the node
  // is freed.
  return node ? node->name.c_str() : "";
}

const gchar* objectDescription(AtkObject* object) {
  Node* node = nodeOf(object);
  return node ? node->description.c_str() : "";
}

AtkObject* objectParent(AtkObject* object) {
  Node* node = nodeOf(object);
  // Returned without a new reference, as ATK expects of get_parent. The application has no parent,
  // nor does an announcement until the update that lists it.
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
  Node* found = node->impl->childAt(*node, static_cast<std::size_t>(index));
  if (!found) return nullptr;
  found->asked = true;
  return static_cast<AtkObject*>(g_object_ref(found->object));
}

gint objectIndexInParent(AtkObject* object) {
  Node* node = nodeOf(object);
  // The application is the root and answers 0; any other object without a parent, or without a
  // node, answers -1.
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
  // Worked out afresh instead of taken from node->states, which holds what was last sent.
  const std::uint64_t states = node->impl->statesOf(*node);
  for (int state = ATK_STATE_INVALID; state < ATK_STATE_LAST_DEFINED; ++state)
    if (states & bit(static_cast<AtkStateType>(state)))
      atk_state_set_add_state(set, static_cast<AtkStateType>(state));
  return set;
}

AtkRelationSet* objectRelations(AtkObject* object) {
  AtkRelationSet* set = atk_relation_set_new();
  Node* node = nodeOf(object);
  if (node && node->kind == Kind::Dialog) {
    // Places in the dialog are counted among the focused option's group alone ("1 of 4"), not among
    // the heading and buttons beside it: the group is the dialog's children as clients count places.
    const Node* focus = node->impl->focused;
    if (!focus || !focus->radio || focus->parent != node) return set;
    node->impl->makeGroupMembers(*focus);
    std::vector<AtkObject*> group;
    for (Node* child : node->children)
      if (child && child->radio && child->group == focus->group) group.push_back(child->object);
    AtkRelation* relation =
        atk_relation_new(group.data(), static_cast<gint>(group.size()), ATK_RELATION_NODE_PARENT_OF);
    atk_relation_set_add(set, relation);
    g_object_unref(relation);
    return set;
  }
  if (!node || !node->radio || !node->parent) return set;
  // Last first, as GTK lists a radio group and as screen readers count places in one ("1 of 2" for the
  // first).
  node->impl->makeGroupMembers(*node);
  std::vector<AtkObject*> members;
  for (Node* sibling : node->parent->children)
    if (sibling && sibling->radio && sibling->group == node->group) members.push_back(sibling->object);
  std::reverse(members.begin(), members.end());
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
    // A heading's level, which screen readers say and braille shows; the survey's titles are one
    // level below the window's.
    if (node->role == ATK_ROLE_HEADING) {
      auto* level = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
      level->name = g_strdup("level");
      level->value = g_strdup("2");
      attributes = g_slist_prepend(attributes, level);
    }
  }
  return attributes;
}

// Runs for the base type only. The derived types get these entries because GObject starts a
// subclass from a copy of its parent's class.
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
  // The four results are zeroed first, so an object that is gone, or the application, reports an
  // empty rectangle at the origin.
  if (!node || node->kind == Kind::Application) return;
  const WindowPlacement at = node->impl->placement();
  const CGRect frame = node->impl->windowFrame(*node);
  // Points become pixels here. With scale 2, the window at (100, 50) and a frame at (10, 20) of 30
  // by 40, screen coordinates are (120, 90) and the size is 60 by 80.
  double left = frame.minX() * at.scale, top = frame.minY() * at.scale;
  if (coords == ATK_XY_SCREEN) {
    left += at.x;
    top += at.y;
  } else if (coords == ATK_XY_PARENT && node->parent && node->parent->kind != Kind::Application) {
    // Both frames are in window coordinates, so the window's own position cancels out. The frame's
    // parent is the application, which has no extents, so the frame keeps its window coordinates.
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
  node->asked = true;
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
  if (node->view.expired()) return FALSE;
  node->asked = true;
  // Later, from the run loop: the request is answered first, and the tap may change this very object.
  RunLoop::main().post([alive = std::weak_ptr<Bridge::Impl*>(node->impl->alive), key = node->key] {
    if (auto impl = alive.lock()) (*impl)->activate(key);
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
  // A reference is returned, so the text of an object that is gone needs a string that outlives
  // the call.
  static const std::string none;
  Node* node = nodeOf(text);
  return node ? node->name : none;
}

gint characterCount(const std::string& text) {
  // Counts code points, not bytes: "café" is 5 bytes and 4 characters. Offsets in the text
  // callbacks are in this unit.
  return static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

gchar* textSlice(const std::string& text, gint start, gint end) {
  const gint count = characterCount(text);
  // A negative end means to the end of the text. For "café", start 1 and end -1 become 1 and 4,
  // bytes 1 to 5, giving "afé".
  if (end < 0 || end > count) end = count;
  // Clamped against the corrected end, so `from` cannot pass `to`: start 9 in a text of 4 becomes
  // 4 and gives an empty string.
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
  // Labels have no caret, which ATK expresses as -1.
  return -1;
}

// Where the text's pieces of one kind start (or end), in characters, from Pango's breaks; the text's
// start and end are always among them.
enum class Piece { WordStart, WordEnd, SentenceStart, SentenceEnd, LineStart, LineEnd };

std::vector<gint> boundaries(const std::string& text, Piece piece) {
  const gint count = characterCount(text);
  std::vector<gint> found{0};
  if (count == 0) return found;
  std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(count) + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                      attributes.data(), count + 1);
  const gchar* at = text.c_str();
  gunichar previous = 0;
  for (gint i = 0; i < count; ++i, at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    const PangoLogAttr& here = attributes[static_cast<std::size_t>(i)];
    bool boundary = false;
    switch (piece) {
      case Piece::WordStart:
        boundary = here.is_word_start;
        break;
      case Piece::WordEnd:
        boundary = here.is_word_end;
        break;
      case Piece::SentenceStart:
        boundary = here.is_sentence_start;
        break;
      case Piece::SentenceEnd:
        boundary = here.is_sentence_end;
        break;
      case Piece::LineStart:
        boundary = previous == '\n';
        break;
      case Piece::LineEnd:
        boundary = character == '\n';
        break;
    }
    if (boundary && i > 0) found.push_back(i);
    previous = character;
  }
  found.push_back(count);
  return found;
}

enum class Where { Before, At, After };

// The piece at, before or after `offset`; an offset outside the text is refused: no text, both ends -1.
// Never null: a null answer sends at-spi2-atk to a fallback that aborts on a granularity it lacks.
gchar* textPiece(AtkText* text, gint offset, std::optional<Piece> piece, Where where, gint* start,
                 gint* end) {
  const std::string& value = textOf(text);
  const gint count = characterCount(value);
  gint from = -1, to = -1;
  if (offset >= 0 && offset <= count) {
    // Characters: each its own piece; the end of the text is an empty one.
    std::vector<gint> marks;
    if (piece) {
      marks = boundaries(value, *piece);
    } else {
      for (gint i = 0; i <= count; ++i) marks.push_back(i);
    }
    // The piece holding the offset; at the very end, the last one.
    auto index =
        static_cast<std::ptrdiff_t>(std::upper_bound(marks.begin(), marks.end(), offset) - marks.begin()) - 1;
    if (piece && offset == count && index > 0) --index;
    const std::ptrdiff_t wanted = index + (where == Where::Before ? -1 : where == Where::After ? 1 : 0);
    const auto last = static_cast<std::ptrdiff_t>(marks.size()) - 1;
    if (wanted < 0) {
      from = to = 0;
    } else if (wanted >= last) {
      from = to = count;
    } else {
      from = marks[static_cast<std::size_t>(wanted)];
      to = marks[static_cast<std::size_t>(wanted) + 1];
    }
  }
  if (start) *start = from;
  if (end) *end = to;
  return from < 0 ? g_strdup("") : textSlice(value, from, to);
}

std::optional<std::optional<Piece>> pieceOf(AtkTextBoundary boundary) {
  switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
      return std::optional<Piece>{};
    case ATK_TEXT_BOUNDARY_WORD_START:
      return Piece::WordStart;
    case ATK_TEXT_BOUNDARY_WORD_END:
      return Piece::WordEnd;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
      return Piece::SentenceStart;
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
      return Piece::SentenceEnd;
    case ATK_TEXT_BOUNDARY_LINE_START:
      return Piece::LineStart;
    case ATK_TEXT_BOUNDARY_LINE_END:
      return Piece::LineEnd;
  }
  return std::nullopt;
}

// Each granularity runs from the start of its piece to the start of the next; a paragraph is a line.
std::optional<std::optional<Piece>> pieceOf(AtkTextGranularity granularity) {
  switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
      return std::optional<Piece>{};
    case ATK_TEXT_GRANULARITY_WORD:
      return Piece::WordStart;
    case ATK_TEXT_GRANULARITY_SENTENCE:
      return Piece::SentenceStart;
    case ATK_TEXT_GRANULARITY_LINE:
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
      return Piece::LineStart;
  }
  return std::nullopt;
}

gchar* refused(gint* start, gint* end) {
  if (start) *start = -1;
  if (end) *end = -1;
  return g_strdup("");
}

gchar* textAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const auto piece = pieceOf(granularity);
  return piece ? textPiece(text, offset, *piece, Where::At, start, end) : refused(start, end);
}

gchar* textByBoundary(AtkText* text, gint offset, AtkTextBoundary boundary, Where where, gint* start,
                      gint* end) {
  const auto piece = pieceOf(boundary);
  return piece ? textPiece(text, offset, *piece, where, start, end) : refused(start, end);
}

gchar* textAtBoundary(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return textByBoundary(text, offset, boundary, Where::At, start, end);
}

gchar* textBeforeBoundary(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return textByBoundary(text, offset, boundary, Where::Before, start, end);
}

gchar* textAfterBoundary(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return textByBoundary(text, offset, boundary, Where::After, start, end);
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
  text->get_text_at_offset = textAtBoundary;
  text->get_text_before_offset = textBeforeBoundary;
  text->get_text_after_offset = textAfterBoundary;
  text->get_n_selections = textSelections;
}

// ---- Types ----

GType registerType(GType parent, const char* name) {
  GTypeInfo info{};
  info.class_size = sizeof(DzObjectClass);
  info.instance_size = sizeof(DzObject);
  // Only the type directly under AtkObject sets up the class; each type below it inherits the
  // entries.
  if (parent == ATK_TYPE_OBJECT) info.class_init = objectClassInit;
  return g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
}

void addInterface(GType type, GType iface, GInterfaceInitFunc init) {
  const GInterfaceInfo info{init, nullptr, nullptr};
  g_type_add_interface_static(type, iface, &info);
}

GType derivedType(GType parent, const char* name, GType iface, GInterfaceInitFunc init) {
  const GType made = registerType(parent, name);
  // Added right after registration, since GObject wants a type's interfaces in place before its
  // class is first used.
  addInterface(made, iface, init);
  return made;
}

GType objectType() {
  // A type name can be registered once per process, so the result is kept in a static. The types
  // build on each other: object with extents, element adding the click, label adding text, and
  // frame beside them.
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
  // "add" or "remove" becomes the signal's detail, e.g. children-changed::add, so clients can
  // listen for one of them.
  const std::string signal = std::string("children-changed::") + detail;
  g_signal_emit_by_name(parent.object, signal.c_str(), static_cast<guint>(index), child.object);
}

}  // namespace

// ---- The bridge ----

Bridge::Impl::~Impl() {
  removeAccessibilityObserver(this);
  for (auto& node : elements) release(*node);
  for (auto& node : notifications) release(*node);
  for (auto& node : formerFocus) release(*node);
  if (dialog) release(*dialog);
  release(frame);
  release(application);
}

void Bridge::Impl::release(Node& node) {
  // An object already released is skipped, so a second call does no harm.
  if (!node.object) return;
  if (focused == &node) focused = nullptr;
  // Cut before the unref: only the bridge's own reference is dropped, and a client holding another
  // must not reach a node about to be freed.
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
      // Asks the view for its present frame; the one stored in the element dates from the last
      // update.
      if (auto view = node.view.lock()) return view->accessibilityFrame();
      return node.element.frame;
  }
  return {};
}

// A long list's container manages its children: clients (and at-spi2-atk's cache) ask for the ones
// they want instead of walking them all.
std::uint64_t Bridge::Impl::managed(const Node& node) const {
  return &node == listingParent && managesRows ? bit(ATK_STATE_MANAGES_DESCENDANTS) : 0;
}

std::uint64_t Bridge::Impl::statesOf(const Node& node) const {
  const std::uint64_t shown = bit(ATK_STATE_VISIBLE) | bit(ATK_STATE_SHOWING);
  const std::uint64_t usable = bit(ATK_STATE_ENABLED) | bit(ATK_STATE_SENSITIVE);
  switch (node.kind) {
    case Kind::Application:
      return 0;
    case Kind::Frame:
      return shown | usable | bit(ATK_STATE_ACTIVE) | managed(node);
    case Kind::Dialog:
      return shown | usable | bit(ATK_STATE_ACTIVE) | bit(ATK_STATE_MODAL) | managed(node);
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
  // Placeholder rows are passed over, since they stand for a row not made yet and not for the view
  // itself.
  for (auto& node : elements)
    if (node->view.lock() == view && !node->element.isPlaceholder()) return node.get();
  return nullptr;
}

void Bridge::Impl::markDirty() {
  // Set even when a turn is already posted. If a client's query updates first, that turn finds
  // nothing dirty and does no work unless the window has changed since.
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
    // The node gets its parent and its place under the frame in the next update(), which also
    // sends its addition.
    case UIAccessibilityNotifications::Announcement: {
      auto node = std::make_unique<Node>();
      node->name = notification.text;
      setUpNode(*node, Kind::Notification, ATK_ROLE_NOTIFICATION, this);
      notifications.push_back(std::move(node));
      break;
    }
    case UIAccessibilityNotifications::FocusMoved:
      // Another reader's focus does not concern this bridge, so it does not even mark the tree
      // dirty.
      if (notification.reader != reader) return;
      refocus = true;
      break;
    case UIAccessibilityNotifications::LayoutChanged:
    case UIAccessibilityNotifications::ValueChanged:
      break;
  }
  markDirty();
}

void Bridge::Impl::activate(const ElementKey& key) {
  updateIfDirty();
  // The element as it is now: a row's view may have been made or let go since the click.
  const auto node =
      std::find_if(elements.begin(), elements.end(), [&](const auto& n) { return n->key == key; });
  if (node != elements.end() && reader->focus((*node)->view.lock(), (*node)->row)) reader->activate();
  update();
}

void Bridge::Impl::assign(Node& node, const AccessibilityElement& element) {
  // A view that can be chosen, or a button in a selection group, is one choice among others.
  const std::shared_ptr<UIView>& group = element.selectionGroup;
  const std::optional<bool> chosen =
      element.isPlaceholder() ? std::nullopt : element.view->accessibilitySelected();
  const bool radio = chosen.has_value() || (group && hasTrait(element, UIAccessibilityTraitButton));
  const AtkRole role = roleOf(element, radio);
  node.view = element.view;
  node.row = element.row;
  node.element = element;
  node.radio = radio;
  node.group = group;
  node.checked = chosen.value_or(hasTrait(element, UIAccessibilityTraitSelected));
  const std::string name = element.label.value_or("");
  const std::string description = element.hint.value_or("");
  const bool renamed = node.name != name, described = node.description != description;
  const bool recast = node.role != role;
  node.name = name;
  node.description = description;
  node.role = role;
  if (node.states) {
    if (renamed) g_object_notify(G_OBJECT(node.object), "accessible-name");
    if (described) g_object_notify(G_OBJECT(node.object), "accessible-description");
    if (recast) atk_object_set_role(node.object, role);
  } else {
    node.object->role = role;
  }
}

namespace {

// One row not made, as its container describes it to a reader.
std::optional<AccessibilityElement> describeRow(const AccessibilityElement& run, std::size_t row) {
  auto* rows = dynamic_cast<AccessibilityRowContainer*>(run.container.get());
  if (!rows || !run.row || row < *run.row || row >= *run.row + run.rowRun) return std::nullopt;
  std::vector<AccessibilityElement> out;
  rows->appendAccessibilityRowPlaceholders(row, row + 1, out, RowDetail::Described);
  if (out.empty()) return std::nullopt;
  out.front().row = row;
  out.front().container = run.container;
  out.front().selectionGroup = run.selectionGroup;
  return std::move(out.front());
}

AtkRole describedRole(const AccessibilityElement& element) {
  return roleOf(element, element.selectionGroup && hasTrait(element, UIAccessibilityTraitButton));
}

}  // namespace

Node* Bridge::Impl::childAt(Node& parent, std::size_t index) {
  if (index >= parent.children.size()) return nullptr;
  if (Node* node = parent.children[index]) return node;
  // Not while an update lists the children and sends its events: they would be made from the old list.
  if (updating || &parent != listingParent || listedStart.empty()) return nullptr;
  const auto entry = static_cast<std::size_t>(
      std::upper_bound(listedStart.begin(), listedStart.end(), index) - listedStart.begin() - 1);
  const AccessibilityElement& run = listed[entry];
  const auto element = describeRow(run, *run.row + (index - listedStart[entry]));
  if (!element) return nullptr;
  auto node = std::make_unique<Node>();
  node->kind = Kind::Element;
  node->impl = this;
  node->key = ElementKey{run.container.get(), element->row, 0};
  node->listRow = true;
  node->role = describedRole(*element);
  makeObject(*node, offersText(node->role) ? labelType() : elementType());
  node->parent = &parent;
  node->indexInParent = index;
  assign(*node, *element);
  // Asked for, not changed: no events of its own.
  node->states = statesOf(*node);
  parent.children[index] = node.get();
  elements.push_back(std::move(node));
  return parent.children[index];
}

void Bridge::Impl::makeGroupMembers(const Node& member) {
  Node* parent = member.parent;
  if (parent != listingParent || !rowsNotMade) return;
  std::size_t missing = 0;
  for (const auto& entry : listed)
    if (entry.isPlaceholder() && entry.selectionGroup == member.group) missing += entry.rowRun;
  if (missing == 0 || missing > kFewRows) return;
  for (std::size_t e = 0; e < listed.size(); ++e) {
    if (!listed[e].isPlaceholder() || listed[e].selectionGroup != member.group) continue;
    for (std::size_t i = 0; i < listed[e].rowRun; ++i) childAt(*parent, listedStart[e] + i);
  }
}

void Bridge::Impl::update() {
  if (updating) return;
  updating = true;
  dirty = false;
  window->layoutIfNeeded();
  seenChanges = window->changeCount();
  // A run of rows not made is one entry: the bus pays for what is on screen, not for the list.
  auto found = accessibilityElementsInReadingOrder(*window, window->layoutDirection(), RowDetail::Runs);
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
  // The container's elements are all new to clients: a row chosen now is not a choice they saw made.
  const bool freshContainer = dialog ? dialog->states == 0 : false;

  // Elements kept while their key and kind of object stay; the rest made or let go. Rows not made have
  // no object until a client asks for one; those a client has asked for stay at their place.
  std::vector<std::unique_ptr<Node>> kept, gone;
  std::unordered_map<ElementKey, std::size_t, ElementKeyHash> oldByKey;
  oldByKey.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) oldByKey.emplace(elements[i]->key, i);
  std::vector<Node*> slots;
  std::vector<std::size_t> starts(found.size());
  ElementKey previous;
  for (std::size_t e = 0; e < found.size(); ++e) {
    const auto& element = found[e];
    starts[e] = slots.size();
    if (element.isPlaceholder()) {
      slots.resize(slots.size() + element.rowRun, nullptr);
      continue;
    }
    const bool listRow = element.container && element.row;
    ElementKey key = listRow ? ElementKey{element.container.get(), element.row, 0}
                             : ElementKey{element.view.get(), std::nullopt, 0};
    if (listRow && previous.view == key.view && previous.row == key.row) key.ordinal = previous.ordinal + 1;
    previous = key;
    const std::optional<bool> chosen = element.view->accessibilitySelected();
    const bool radio =
        chosen.has_value() || (element.selectionGroup && hasTrait(element, UIAccessibilityTraitButton));
    const AtkRole role = roleOf(element, radio);
    std::unique_ptr<Node> node;
    const auto same = oldByKey.find(key);
    if (same != oldByKey.end() && elements[same->second] &&
        offersText(elements[same->second]->role) == offersText(role) &&
        elements[same->second]->parent == &container) {
      node = std::move(elements[same->second]);
    } else {
      node = std::make_unique<Node>();
      node->kind = Kind::Element;
      node->impl = this;
      node->key = key;
      node->role = role;
      makeObject(*node, offersText(role) ? labelType() : elementType());
      node->parent = &container;
    }
    node->listRow = listRow;
    node->made = true;
    assign(*node, element);
    slots.push_back(node.get());
    kept.push_back(std::move(node));
  }
  for (auto& node : elements) {
    if (!node) continue;
    // A row a client holds whose view went (or was never made): described anew where it stands.
    std::optional<std::size_t> at;
    // Rows made on screen and scrolled away are let go, so that scrolling through a list does not
    // keep an object for every row it passed.
    if (node->listRow && node->asked && node->key.ordinal == 0 && node->parent == &container) {
      for (std::size_t e = 0; e < found.size() && !at; ++e) {
        const auto& entry = found[e];
        if (entry.isPlaceholder() && entry.container.get() == node->key.view &&
            *node->key.row >= *entry.row && *node->key.row < *entry.row + entry.rowRun) {
          if (auto element = describeRow(entry, *node->key.row);
              element && offersText(describedRole(*element)) == offersText(node->role)) {
            at = starts[e] + (*node->key.row - *entry.row);
            assign(*node, *element);
          }
        }
      }
    }
    if (at) {
      node->made = false;
      slots[*at] = node.get();
      kept.push_back(std::move(node));
    } else {
      gone.push_back(std::move(node));
    }
  }
  elements = std::move(kept);
  std::size_t notMade = 0;
  for (const auto& entry : found)
    if (entry.isPlaceholder()) notMade += entry.rowRun;
  rowsNotMade = notMade > 0;
  // Only a long list manages its children: clients walk a short one as they walk any container.
  managesRows = notMade > kFewRows;

  // Children lists as they stand now; the differences go to clients.
  std::vector<std::unique_ptr<Node>> expired;
  for (auto& node : notifications)
    if (node->expired) expired.push_back(std::move(node));
  notifications.erase(std::remove(notifications.begin(), notifications.end(), nullptr), notifications.end());

  const auto oldFrameChildren = frame.children;
  const auto oldContainerChildren = dialog ? dialog->children : std::vector<Node*>{};
  frame.children.clear();
  if (dialog) {
    frame.children.push_back(dialog.get());
    dialog->children = std::move(slots);
  } else {
    frame.children = std::move(slots);
  }
  for (auto& node : notifications) {
    node->parent = &frame;
    frame.children.push_back(node.get());
  }
  for (Node* parent : {&frame, dialog.get()})
    if (parent)
      for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (Node* child = parent->children[i]) child->indexInParent = i;
  listingParent = &container;
  listed = std::move(found);
  listedStart = std::move(starts);

  // Rows come and go with their list, not one by one: only other children are announced.
  const auto announced = [](const Node* node) { return node && !node->listRow; };
  const auto sendRemovals = [&](Node& parent, const std::vector<Node*>& before,
                                const std::vector<Node*>& after) {
    std::unordered_set<Node*> staying;
    for (Node* node : after)
      if (announced(node)) staying.insert(node);
    for (std::size_t i = before.size(); i-- > 0;)
      if (announced(before[i]) && !staying.contains(before[i]))
        emitChildrenChanged(parent, "remove", i, *before[i]);
  };
  const auto sendAdditions = [&](Node& parent, const std::vector<Node*>& before,
                                 const std::vector<Node*>& after) {
    std::unordered_set<Node*> were;
    for (Node* node : before)
      if (announced(node)) were.insert(node);
    for (std::size_t i = 0; i < after.size(); ++i)
      if (announced(after[i]) && !were.contains(after[i])) emitChildrenChanged(parent, "add", i, *after[i]);
  };
  if (dialog) sendRemovals(*dialog, oldContainerChildren, dialog->children);
  sendRemovals(frame, oldFrameChildren, frame.children);
  std::vector<std::unique_ptr<Node>> lingering;
  for (auto& node : gone) {
    if (node.get() == focused) {
      lingering.push_back(std::move(node));
      continue;
    }
    atk_object_notify_state_change(node->object, ATK_STATE_DEFUNCT, TRUE);
    release(*node);
  }
  for (auto& node : expired) release(*node);
  // A dialog a lingering focus was in lingers with it, out of the tree and empty.
  const auto inOldDialog = [&](const std::unique_ptr<Node>& node) { return node->parent == oldDialog.get(); };
  if (oldDialog && (std::any_of(lingering.begin(), lingering.end(), inOldDialog) ||
                    std::any_of(formerFocus.begin(), formerFocus.end(), inOldDialog))) {
    oldDialog->children.clear();
    lingering.push_back(std::move(oldDialog));
  } else if (oldDialog) {
    atk_object_notify_state_change(oldDialog->object, ATK_STATE_DEFUNCT, TRUE);
    release(*oldDialog);
  }
  sendAdditions(frame, oldFrameChildren, frame.children);
  if (dialog) {
    sendAdditions(*dialog, oldContainerChildren, dialog->children);
    // The dialog's name is its own label only: its title is its heading, which takes focus and says it
    // (named after the heading too, the dialog would have it said twice).
    const std::string name = modal->accessibilityLabel().value_or("");
    if (dialog->name != name) {
      dialog->name = name;
      if (dialog->states) g_object_notify(G_OBJECT(dialog->object), "accessible-name");
    }
  }

  // Focus follows the reader's.
  Node* focus = nodeForView(reader->focusedView());
  Node* before = focused;
  focused = focus;
  // Clients hear of it: it is theirs now.
  if (focus) focus->asked = true;
  if (before && (before != focus || refocus))
    atk_object_notify_state_change(before->object, ATK_STATE_FOCUSED, FALSE);
  // What lingered is left behind once a focus a client has seen since moves on, or another focus
  // lingers in its place (a move from no focus to the new screen's is the one compared with it).
  const bool focusLingers =
      std::any_of(lingering.begin(), lingering.end(),
                  [](const std::unique_ptr<Node>& node) { return node->kind == Kind::Element; });
  if (focusLingers || (before && before != focus)) {
    for (auto& node : formerFocus) {
      atk_object_notify_state_change(node->object, ATK_STATE_DEFUNCT, TRUE);
      release(*node);
    }
    formerFocus.clear();
  }
  for (auto& node : lingering) formerFocus.push_back(std::move(node));

  // States that changed; objects seen for the first time send theirs once.
  const auto sendStates = [this, freshContainer](Node& node) {
    const std::uint64_t now = statesOf(node);
    const std::uint64_t changed = now ^ node.states;
    const bool first = node.states == 0;
    node.states = now;
    for (int state = ATK_STATE_INVALID; state < ATK_STATE_LAST_DEFINED; ++state) {
      const auto type = static_cast<AtkStateType>(state);
      if (type == ATK_STATE_FOCUSED || !(changed & bit(type))) continue;
      // A row whose object is made as it is chosen (a tap on a row not made) tells its choice.
      const bool choice = type == ATK_STATE_CHECKED && node.kind == Kind::Element && !freshContainer;
      if (first && type != ATK_STATE_SHOWING && type != ATK_STATE_ACTIVE && !choice) continue;
      atk_object_notify_state_change(node.object, type, (now & bit(type)) ? TRUE : FALSE);
    }
  };
  if (dialog) sendStates(*dialog);
  for (auto& node : elements) sendStates(*node);
  if (focus && (focus != before || refocus))
    atk_object_notify_state_change(focus->object, ATK_STATE_FOCUSED, TRUE);
  // Announcements after the focus: a client says a new focus at once, cutting off what it was saying.
  for (auto& node : notifications) sendStates(*node);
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
  // The Impl is already on the heap here, so the pointers that the nodes keep to it and to the
  // frame stay valid.
  setUpNode(impl->application, Kind::Application, ATK_ROLE_APPLICATION, impl.get());
  impl->frame.name = impl->options.windowTitle;
  setUpNode(impl->frame, Kind::Frame, ATK_ROLE_FRAME, impl.get());
  impl->frame.parent = &impl->application;
  impl->application.children = {&impl->frame};
  // Recorded without an event. The frame's states do not change, and update() does not send them;
  // start() emits the window signals instead.
  impl->frame.states = impl->statesOf(impl->frame);
  // Registered last, when application and frame exist for a notification to work on; ~Impl()
  // removes it.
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
  bridge->impl_->registry = std::make_unique<RegistryWatch>(bridge->impl_->options.screenReaderListening);
  if (!bridge->impl_->registry->start()) bridge->impl_->registry.reset();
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

bool Bridge::screenReaderListening() const {
  if (!platform::onMainThread("Bridge::screenReaderListening")) return false;
  return impl_->registry && impl_->registry->listening();
}

bool Bridge::connected() const {
  if (!platform::onMainThread("Bridge::connected")) return false;
  return impl_->connected;
}

}  // namespace DIZivadoVevadiro::atspi

// ATK answers null for a negative offset without asking the toolkit, and at-spi2-atk then falls back to
// the legacy call, which aborts on a granularity it does not know: one client call would end the
// program. Found before ATK's own, this answers for the bridge's objects and leaves the rest to ATK; it
// is seen from outside whatever the library's default visibility, or ATK's would be found first.
extern "C" __attribute__((visibility("default"))) gchar* atk_text_get_string_at_offset(AtkText* text, gint offset, AtkTextGranularity granularity,
                                                gint* start, gint* end) {
  namespace atspi = DIZivadoVevadiro::atspi;
  if (text && G_TYPE_CHECK_INSTANCE_TYPE(text, atspi::labelType()))
    return atspi::textAt(text, offset, granularity, start, end);
  using Call = gchar* (*)(AtkText*, gint, AtkTextGranularity, gint*, gint*);
  static const auto atk = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "atk_text_get_string_at_offset"));
  if (!atk) {
    if (start) *start = -1;
    if (end) *end = -1;
    return nullptr;
  }
  return atk(text, offset, granularity, start, end);
}
