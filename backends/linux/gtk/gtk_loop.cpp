/*
 * Implements the program's event loop on GLib's default main context, running every callback
 * through rtl::RunGuarded. Each callback lives in heap data that GLib frees through a destroy
 * notify. Removable source ids are kept in FSources, so Remove and the destructor touch only
 * sources still pending. Host lookups go through GResolver, with their cancellables kept in
 * FLookups. Watched descriptors use a custom source that limits a busy peer to one call a frame.
 */
#include "backends/linux/gtk/gtk_loop.h"

#include <glib-unix.h>
#include <poll.h>

#include <cstdlib>

#include "rtl/exception.h"

namespace linux_gtk {

namespace {
using TCallback = std::function<void()>;

// Just above GTK's layout and drawing (GDK_PRIORITY_REDRAW is
// G_PRIORITY_HIGH_IDLE + 20).
constexpr int BeforeFramePriority = G_PRIORITY_HIGH_IDLE + 10;

void DeleteCallback(gpointer data) { delete static_cast<TCallback*>(data); }

gboolean RunUntracked(gpointer data) {
  rtl::RunGuarded(*static_cast<TCallback*>(data));
  return G_SOURCE_REMOVE;
}

// The port as a number, or -1.
int PortNumber(const std::string& port) {
  // Example: "2947" gives 2947. "" gives -1, "29a" gives -1 because end stops at 'a', and "70000"
  // gives -1 because it is over 65535.
  char* end = nullptr;
  const unsigned long n = std::strtoul(port.c_str(), &end, 10);
  return !port.empty() && *end == '\0' && n <= 65535 ? static_cast<int>(n) : -1;
}

rtl::THostAddresses SocketAddresses(GList* addresses, int port) {
  rtl::THostAddresses result;
  for (GList* a = addresses; a; a = a->next) {
    GSocketAddress* address = g_inet_socket_address_new(G_INET_ADDRESS(a->data), static_cast<guint16>(port));
    const gssize size = g_socket_address_get_native_size(address);
    // Each address becomes its native sockaddr bytes with the port set. An address that fails
    // conversion is skipped, so the result may be shorter than the list or empty.
    rtl::THostAddress bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size > 0 && g_socket_address_to_native(address, bytes.data(), bytes.size(), nullptr))
      result.push_back(std::move(bytes));
    g_object_unref(address);
  }
  return result;
}

// A callback that removes its own source stays alive until it returns:
// GLib frees the data only after the dispatch.
gboolean RunRepeating(gpointer data) {
  rtl::RunGuarded(*static_cast<TCallback*>(data));
  return G_SOURCE_CONTINUE;
}

// A watched descriptor is fed from outside, and its peer may send faster
// than the window can show. So its callback runs below painting (GTK paints
// at G_PRIORITY_HIGH_IDLE + 20, the window's own paint at + 10), and while
// the descriptor stays readable after a call it rests for a frame: one
// call a frame at most, whatever the peer sends.
constexpr gint64 FrameUs = G_USEC_PER_SEC / 60;
constexpr auto WatchedConditions = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);

struct TDescriptorSource {
  GSource Base;
  gpointer Tag;
  int Descriptor;
  TCallback* Callback;
  bool Resting;
};

bool StillReadable(int descriptor) {
  pollfd p{descriptor, POLLIN, 0};
  // A zero timeout only asks, without blocking, whether more waits. Any revents counts, hang-up
  // and error included.
  return poll(&p, 1, 0) > 0 && p.revents != 0;
}

gboolean DispatchDescriptor(GSource* base, GSourceFunc, gpointer) {
  auto* source = reinterpret_cast<TDescriptorSource*>(base);
  // The one-frame ready time fired: the timer is cleared and the descriptor is watched again, with
  // no call this time.
  if (source->Resting) {
    source->Resting = false;
    g_source_set_ready_time(base, -1);
    g_source_modify_unix_fd(base, source->Tag, WatchedConditions);
    return G_SOURCE_CONTINUE;
  }
  if (!g_source_query_unix_fd(base, source->Tag)) return G_SOURCE_CONTINUE;
  rtl::RunGuarded(*source->Callback);
  // If the callback removed its own source, or nothing more waits, the source stays as it is.
  if (g_source_is_destroyed(base) || !StillReadable(source->Descriptor)) return G_SOURCE_CONTINUE;
  // Still readable, so the source stops watching the descriptor and wakes after FrameUs. That is
  // 16666 µs, from 1000000 / 60 in integers.
  source->Resting = true;
  g_source_modify_unix_fd(base, source->Tag, static_cast<GIOCondition>(0));
  g_source_set_ready_time(base, g_source_get_time(base) + FrameUs);
  return G_SOURCE_CONTINUE;
}

// GLib frees the source's memory itself; only the callback is ours to delete.
void FinalizeDescriptor(GSource* base) { delete reinterpret_cast<TDescriptorSource*>(base)->Callback; }

GSourceFuncs DescriptorFuncs = {nullptr, nullptr, DispatchDescriptor, FinalizeDescriptor, nullptr, nullptr};
}  // namespace

// A source that runs once and forgets itself.
struct TGtkLoop::TOnce {
  // Refers to the loop's set so that RunOnce can drop its own id. Track fills Id once GLib has
  // assigned it.
  std::set<rtl::TLoopSource>& Sources;
  rtl::TLoopSource Id;
  TCallback Callback;
};

// A lookup answers through GLib even when cancelled: only a live one reaches
// its loop.
struct TGtkLoop::TLookup {
  TGtkLoop& Loop;
  rtl::TLoopSource Id;
  GCancellable* Cancellable;
  int Port;
  std::function<void(rtl::THostAddresses)> OnResolved;
};

TGtkLoop::TGtkLoop() : FMainLoop(g_main_loop_new(nullptr, FALSE)) {}

TGtkLoop::~TGtkLoop() {
  // Removing a source frees its data through the destroy notify. A cancelled lookup still answers
  // through LookedUp, which then frees only its own record.
  for (rtl::TLoopSource source : std::set<rtl::TLoopSource>(FSources)) g_source_remove(static_cast<guint>(source));
  for (auto& [id, cancellable] : FLookups) g_cancellable_cancel(cancellable);
  g_main_loop_unref(FMainLoop);
}

void TGtkLoop::Queue(std::function<void()> callback) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunUntracked, new TCallback(std::move(callback)), DeleteCallback);
}

gboolean TGtkLoop::RunOnce(gpointer data) {
  auto* once = static_cast<TOnce*>(data);
  // Erased before running, so FSources lists only the sources still pending, even while the
  // callback runs.
  once->Sources.erase(once->Id);
  rtl::RunGuarded(once->Callback);
  return G_SOURCE_REMOVE;
}

rtl::TLoopSource TGtkLoop::Track(guint id, TOnce* once) {
  once->Id = id;
  FSources.insert(id);
  return id;
}

rtl::TLoopSource TGtkLoop::QueueCancellable(std::function<void()> callback, rtl::TQueuePriority priority) {
  auto* once = new TOnce{FSources, 0, std::move(callback)};
  const int glibPriority = priority == rtl::TQueuePriority::BeforeFrame ? BeforeFramePriority : G_PRIORITY_DEFAULT_IDLE;
  return Track(g_idle_add_full(glibPriority, RunOnce, once, [](gpointer d) { delete static_cast<TOnce*>(d); }), once);
}

rtl::TLoopSource TGtkLoop::AddOneShot(unsigned delayMs, std::function<void()> callback) {
  auto* once = new TOnce{FSources, 0, std::move(callback)};
  return Track(g_timeout_add_full(G_PRIORITY_DEFAULT, delayMs, RunOnce, once,
                                  [](gpointer d) { delete static_cast<TOnce*>(d); }),
               once);
}

rtl::TLoopSource TGtkLoop::ResolveHost(const std::string& host, const std::string& port,
                                       std::function<void(rtl::THostAddresses)> onResolved) {
  const rtl::TLoopSource id = FNextLookup++;
  const int number = PortNumber(port);
  if (number < 0 || host.empty()) {
    // Answered like any lookup: later, on the loop, and cancellable.
    return QueueCancellable([onResolved = std::move(onResolved)] { onResolved({}); }, rtl::TQueuePriority::Normal);
  }
  auto* lookup = new TLookup{*this, id, g_cancellable_new(), number, std::move(onResolved)};
  // Only the cancellable is kept here, for Remove. The TLookup record belongs to the pending GLib
  // call and is freed in LookedUp.
  FLookups[id] = lookup->Cancellable;
  GResolver* resolver = g_resolver_get_default();
  g_resolver_lookup_by_name_async(resolver, host.c_str(), lookup->Cancellable, LookedUp, lookup);
  g_object_unref(resolver);
  return id;
}

void TGtkLoop::LookedUp(GObject* resolver, GAsyncResult* result, gpointer data) {
  auto* lookup = static_cast<TLookup*>(data);
  GError* error = nullptr;
  // A failed lookup leaves list null, so the callback gets an empty address list. The error is
  // dropped.
  GList* list = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, &error);
  if (error) g_error_free(error);
  // Once cancelled by Remove or the destructor, neither the loop nor the callback is touched,
  // because the loop may already be gone.
  if (!g_cancellable_is_cancelled(lookup->Cancellable)) {
    lookup->Loop.FLookups.erase(lookup->Id);
    rtl::THostAddresses addresses = SocketAddresses(list, lookup->Port);
    rtl::RunGuarded([&] { lookup->OnResolved(std::move(addresses)); });
  }
  if (list) g_resolver_free_addresses(list);
  g_object_unref(lookup->Cancellable);
  delete lookup;
}

rtl::TLoopSource TGtkLoop::AddTimeout(unsigned intervalMs, std::function<void()> callback) {
  const guint id = g_timeout_add_full(G_PRIORITY_DEFAULT, intervalMs, RunRepeating, new TCallback(std::move(callback)),
                                      DeleteCallback);
  FSources.insert(id);
  return id;
}

rtl::TLoopSource TGtkLoop::WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) {
  if (descriptor < 0 || descriptor > G_MAXINT) throw rtl::EArgumentException("descripteur de fichier invalide");
  GSource* base = g_source_new(&DescriptorFuncs, sizeof(TDescriptorSource));
  auto* source = reinterpret_cast<TDescriptorSource*>(base);
  source->Descriptor = static_cast<int>(descriptor);
  source->Callback = new TCallback(std::move(onReady));
  source->Resting = false;
  source->Tag = g_source_add_unix_fd(base, source->Descriptor, WatchedConditions);
  g_source_set_priority(base, G_PRIORITY_DEFAULT_IDLE);
  const guint id = g_source_attach(base, nullptr);
  // The main context now holds the source. Removal by id is what frees it.
  g_source_unref(base);
  FSources.insert(id);
  return id;
}

void TGtkLoop::Remove(rtl::TLoopSource source) {
  if (FSources.erase(source)) g_source_remove(static_cast<guint>(source));
  // An id may name a lookup rather than a source. It is erased before the cancel, so the later
  // answer in LookedUp sees the cancel and does nothing.
  if (auto it = FLookups.find(source); it != FLookups.end()) {
    GCancellable* cancellable = it->second;
    FLookups.erase(it);
    g_cancellable_cancel(cancellable);
  }
}

void TGtkLoop::Run() {
  if (!FQuit) g_main_loop_run(FMainLoop);
}

void TGtkLoop::Quit() {
  FQuit = true;
  g_main_loop_quit(FMainLoop);
}

// Runs one blocking iteration at a time. finished is checked before each one, and Quit also ends
// the loop.
void TGtkLoop::RunUntil(const std::function<bool()>& finished) {
  while (!FQuit && !finished()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace linux_gtk
