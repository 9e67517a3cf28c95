#pragma once
// The window's pixels as GTK gets them: the backing store cut into tiles,
// each an immutable render node made again only when its pixels change. GTK's
// render-node diff then redraws and sends to the display server only the
// tiles that changed, and GTK never holds the store itself, so writing into
// it never waits for a copy of what GTK still shows.

#include <cairo.h>
#include <gtk/gtk.h>

#include <vector>

namespace linux_gtk {

class TScreenTiles {
public:
  TScreenTiles() = default;
  ~TScreenTiles();
  TScreenTiles(const TScreenTiles&) = delete;
  TScreenTiles& operator=(const TScreenTiles&) = delete;

  // The store now has this size in device pixels; every tile is stale.
  // Tiles only from half a megapixel on; a smaller store is one piece.
  void Resize(int width, int height);
  // The store's pixels changed inside this rectangle of device pixels.
  void Changed(double left, double top, double right, double bottom);
  // Remakes the stale tiles from store and appends every tile to snapshot,
  // windowScale device pixels to a unit of the widget.
  void Snapshot(GtkSnapshot* snapshot, cairo_surface_t* store, int windowScale);
  // Tiles remade since the start, for the benchmarks' figures.
  long TilesMade() const { return FTilesMade; }

private:
  struct TTile {
    GskRenderNode* Node = nullptr;
    bool Stale = true;
  };
  void Remake(TTile& tile, int column, int row, cairo_surface_t* store, int windowScale);
  void Forget();

  static constexpr int TileSize = 256;
  // Below this many pixels the window is one tile that refers to the store
  // itself: cairo copies the store only when it is written while GTK still
  // holds the tile, so an idle small window keeps no second copy.
  static constexpr long MinTiledPixels = 512L * 1024L;
  int FWidth = 0, FHeight = 0, FColumns = 0, FRows = 0;
  int FTileWidth = TileSize, FTileHeight = TileSize;
  bool FWhole = false;
  std::vector<TTile> FTiles;
  long FTilesMade = 0;
};

}  // namespace linux_gtk
