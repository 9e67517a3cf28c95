#pragma once
// A drawing area whose content is what a callback appends to GTK's
// snapshot (render nodes) rather than what a draw function paints into a
// cairo node, which GTK could only redraw whole.

#include <gtk/gtk.h>

namespace linux_gtk {

using TSnapshotFunc = void (*)(GtkSnapshot* snapshot, gpointer data);

GtkWidget* NewSnapshotArea(TSnapshotFunc func, gpointer data);
// The callback no longer runs (its data is going away).
void ClearSnapshotArea(GtkWidget* area);

}  // namespace linux_gtk
