#include "backends/linux/gtk/screen_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace linux_gtk {

TScreenTiles::~TScreenTiles() { Forget(); }

void TScreenTiles::Forget() {
  for (TTile& tile : FTiles)
    if (tile.Node) gsk_render_node_unref(tile.Node);
  FTiles.clear();
}

void TScreenTiles::Resize(int width, int height) {
  Forget();
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  FColumns = (FWidth + TileSize - 1) / TileSize;
  FRows = (FHeight + TileSize - 1) / TileSize;
  FTiles.resize(std::size_t(FColumns) * std::size_t(FRows));
}

void TScreenTiles::Changed(double left, double top, double right, double bottom) {
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) return;
  const int c0 = std::clamp(int(std::floor(left)) / TileSize, 0, FColumns);
  const int r0 = std::clamp(int(std::floor(top)) / TileSize, 0, FRows);
  const int c1 = std::clamp((int(std::ceil(right)) + TileSize - 1) / TileSize, 0, FColumns);
  const int r1 = std::clamp((int(std::ceil(bottom)) + TileSize - 1) / TileSize, 0, FRows);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) FTiles[std::size_t(r) * std::size_t(FColumns) + std::size_t(c)].Stale = true;
}

void TScreenTiles::Remake(TTile& tile, int column, int row, cairo_surface_t* store, int windowScale) {
  const int x = column * TileSize, y = row * TileSize;
  const int w = std::min(TileSize, FWidth - x), h = std::min(TileSize, FHeight - y);
  // The tile's own copy: the node keeps it, never the store, and nothing
  // writes to it again.
  cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const int from = cairo_image_surface_get_stride(store), to = cairo_image_surface_get_stride(pixels);
  const unsigned char* source = cairo_image_surface_get_data(store) + std::size_t(y) * std::size_t(from) + 4 * x;
  unsigned char* target = cairo_image_surface_get_data(pixels);
  for (int line = 0; line < h; ++line)
    std::memcpy(target + std::size_t(line) * std::size_t(to), source + std::size_t(line) * std::size_t(from),
                std::size_t(w) * 4);
  cairo_surface_mark_dirty(pixels);
  cairo_surface_set_device_scale(pixels, windowScale, windowScale);
  // A cairo node rather than a texture node: GTK's cairo renderer converts
  // every texture of the frame whatever the part redrawn, and draws a cairo
  // node only where the frame changed.
  const float unit = 1.0f / float(windowScale);
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(float(x) * unit, float(y) * unit, float(w) * unit, float(h) * unit);
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  cairo_t* cr = gsk_cairo_node_get_draw_context(node);
  cairo_set_source_surface(cr, pixels, bounds.origin.x, bounds.origin.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(pixels);
  if (tile.Node) gsk_render_node_unref(tile.Node);
  tile.Node = node;
  tile.Stale = false;
  ++FTilesMade;
}

void TScreenTiles::Snapshot(GtkSnapshot* snapshot, cairo_surface_t* store, int windowScale) {
  if (!store || cairo_image_surface_get_width(store) != FWidth || cairo_image_surface_get_height(store) != FHeight)
    return;
  cairo_surface_flush(store);
  for (int r = 0; r < FRows; ++r)
    for (int c = 0; c < FColumns; ++c) {
      TTile& tile = FTiles[std::size_t(r) * std::size_t(FColumns) + std::size_t(c)];
      if (tile.Stale || !tile.Node) Remake(tile, c, r, store, windowScale);
      gtk_snapshot_append_node(snapshot, tile.Node);
    }
}

}  // namespace linux_gtk
