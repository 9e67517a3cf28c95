/*
 * Registers, on first use, a GtkDrawingArea subclass whose snapshot virtual calls a function
 * pointer stored in each instance with its data pointer. NewSnapshotArea stores the pair and
 * ClearSnapshotArea nulls it, so any snapshot taken after clearing appends nothing.
 */
#include "backends/linux/gtk/snapshot_area.h"

namespace linux_gtk {

namespace {

// GtkDrawingArea must stay first so that GObject's casts between this struct and its parent types
// hold; Func and Data live in the instance memory sized by sizeof below.
struct TSnapshotArea {
  GtkDrawingArea Parent;
  TSnapshotFunc Func;
  gpointer Data;
};

struct TSnapshotAreaClass {
  GtkDrawingAreaClass Parent;
};

GType SnapshotAreaType();

void Snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* area = G_TYPE_CHECK_INSTANCE_CAST(widget, SnapshotAreaType(), TSnapshotArea);
  if (area->Func) area->Func(snapshot, area->Data);
}

void ClassInit(gpointer klass, gpointer) { GTK_WIDGET_CLASS(klass)->snapshot = Snapshot; }

GType SnapshotAreaType() {
  // A function-local static, so the type name is registered only once; every later call returns
  // the same GType.
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_DRAWING_AREA, "VeloriaSnapshotArea", sizeof(TSnapshotAreaClass), ClassInit, sizeof(TSnapshotArea),
      nullptr, GTypeFlags(0));
  return type;
}

}  // namespace

GtkWidget* NewSnapshotArea(TSnapshotFunc func, gpointer data) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(SnapshotAreaType(), nullptr));
  auto* area = G_TYPE_CHECK_INSTANCE_CAST(widget, SnapshotAreaType(), TSnapshotArea);
  area->Func = func;
  area->Data = data;
  return widget;
}

void ClearSnapshotArea(GtkWidget* widget) {
  auto* area = G_TYPE_CHECK_INSTANCE_CAST(widget, SnapshotAreaType(), TSnapshotArea);
  area->Func = nullptr;
  area->Data = nullptr;
}

}  // namespace linux_gtk
