#include "backends/linux/gtk/session_instance.h"

#include <gtk/gtk.h>

#include "backends/linux/gtk/gtk_platform.h"

namespace linux_gtk {

namespace {

// The main window first, its dialogs after it, so that a modal dialog stays
// above the window it belongs to.
void PresentWindows(GApplication*, gpointer) {
  GListModel* toplevels = gtk_window_get_toplevels();
  for (bool dialogs : {false, true}) {
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
      auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
      if (gtk_widget_get_visible(GTK_WIDGET(window)) && (gtk_window_get_transient_for(window) != nullptr) == dialogs)
        gtk_window_present(window);
      g_object_unref(window);
    }
  }
}

}  // namespace

TSessionInstance::~TSessionInstance() {
  if (FApplication) g_object_unref(FApplication);
}

bool TSessionInstance::HandOver() {
  if (FApplication) return false;
  // GTK's own application: a later start sends its startup notification
  // (activation token) along, so that desktops let the window come forward.
  GApplication* application = G_APPLICATION(gtk_application_new(AppId, G_APPLICATION_DEFAULT_FLAGS));
  FApplication = application;
  g_signal_connect(application, "activate", G_CALLBACK(PresentWindows), nullptr);
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_clear_error(&error);
    return false;
  }
  if (!g_application_get_is_remote(application)) return false;
  g_application_activate(application);
  // The request is only queued: see it out before this process ends.
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  return true;
}

}  // namespace linux_gtk
