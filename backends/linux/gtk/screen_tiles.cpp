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
  FWhole = long(FWidth) * long(FHeight) < MinTiledPixels;
  FTileWidth = FWhole ? std::max(FWidth, 1) : TileSize;
  FTileHeight = FWhole ? std::max(FHeight, 1) : TileSize;
  FColumns = (FWidth + FTileWidth - 1) / FTileWidth;
  FRows = (FHeight + FTileHeight - 1) / FTileHeight;
  FTiles.resize(std::size_t(FColumns) * std::size_t(FRows));
}

void TScreenTiles::Changed(double left, double top, double right, double bottom) {
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) return;
  const int c0 = std::clamp(int(std::floor(left)) / FTileWidth, 0, FColumns);
  const int r0 = std::clamp(int(std::floor(top)) / FTileHeight, 0, FRows);
  const int c1 = std::clamp((int(std::ceil(right)) + FTileWidth - 1) / FTileWidth, 0, FColumns);
  const int r1 = std::clamp((int(std::ceil(bottom)) + FTileHeight - 1) / FTileHeight, 0, FRows);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) FTiles[std::size_t(r) * std::size_t(FColumns) + std::size_t(c)].Stale = true;
}

namespace {

cairo_surface_t* CopyOf(cairo_surface_t* store, int x, int y, int w, int h) {
  cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const int from = cairo_image_surface_get_stride(store), to = cairo_image_surface_get_stride(pixels);
  const unsigned char* source = cairo_image_surface_get_data(store) + std::size_t(y) * std::size_t(from) + 4 * x;
  unsigned char* target = cairo_image_surface_get_data(pixels);
  for (int line = 0; line < h; ++line)
    std::memcpy(target + std::size_t(line) * std::size_t(to), source + std::size_t(line) * std::size_t(from),
                std::size_t(w) * 4);
  cairo_surface_mark_dirty(pixels);
  return pixels;
}

}  // namespace

void TScreenTiles::Remake(TTile& tile, int column, int row, cairo_surface_t* store, int windowScale) {
  const int x = column * FTileWidth, y = row * FTileHeight;
  const int w = std::min(FTileWidth, FWidth - x), h = std::min(FTileHeight, FHeight - y);
  // The tile's own copy: the node keeps it, never the store, and nothing
  // writes to it again. A small window's one tile takes the store, which
  // cairo's snapshot keeps apart from later writes.
  cairo_surface_t* pixels = FWhole ? cairo_surface_reference(store) : CopyOf(store, x, y, w, h);
  // A cairo node rather than a texture node: GTK's cairo renderer converts
  // every texture of the frame whatever the part redrawn, and draws a cairo
  // node only where the frame changed.
  const float unit = 1.0f / float(windowScale);
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(float(x) * unit, float(y) * unit, float(w) * unit, float(h) * unit);
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  cairo_t* cr = gsk_cairo_node_get_draw_context(node);
  // The scale on the context: the store's own stays as its painting set it.
  cairo_translate(cr, bounds.origin.x, bounds.origin.y);
  cairo_scale(cr, unit, unit);
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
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
