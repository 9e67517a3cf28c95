/* The yardstick of the start-up benchmark: the least a GTK 4 program does to
 * show a window of the program's size with one cairo-drawn frame, with the
 * same renderer settings as the program. With VELORIA_TRACE_STARTUP=1 it
 * prints "veloria-first-frame <ms since the epoch>" when the frame is drawn,
 * like the program. It ends when its window is closed. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static gboolean first_frame = TRUE;

static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
  (void)area;
  (void)data;
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 40 / 255.0, 47 / 255.0, 59 / 255.0);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0, 0);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  if (first_frame) {
    first_frame = FALSE;
    const char* trace = getenv("VELORIA_TRACE_STARTUP");
    if (trace && strcmp(trace, "1") == 0)
      fprintf(stderr, "veloria-first-frame %lld\n", (long long)(g_get_real_time() / 1000));
  }
}

static gboolean close_request(GtkWindow* window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
  return FALSE;
}

int main(void) {
  setenv("GSK_RENDERER", "cairo", 0);
  setenv("GDK_DEBUG", "gl-disable", 0);
  gtk_init();
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Reference");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), 401);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), 568);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), draw, NULL, NULL);
  gtk_window_set_child(GTK_WINDOW(window), area);
  g_signal_connect(window, "close-request", G_CALLBACK(close_request), loop);
  gtk_window_present(GTK_WINDOW(window));
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
