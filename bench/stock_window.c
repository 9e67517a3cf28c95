/* The second yardstick of the benchmarks: the program's window built from
 * stock GTK 4 widgets, as a GTK developer would write it. A GtkOverlay holds
 * the night-sky photograph in a GtkPicture at opacity 0.2 over a dark CSS
 * gradient, and above it the header label and, in a GtkScrolledWindow, four
 * rows of icon, caption and GtkSwitch with the two readout panels as labels.
 * Usage: stock_window ASSETS-FOLDER (the program's ui/assets).
 * Like the program, it prints to stderr with VELORIA_TRACE_STARTUP=1
 * "veloria-first-frame <ms since the epoch>" after its first frame (complete:
 * the images are loaded before the window shows) and "veloria-switch X Y",
 * the centre of the weather switch in the window; with
 * VELORIA_TRACE_FRAMES=1 "veloria-frame <end, ms since the epoch>
 * <duration, ms>" for each frame, from the frame clock's first phase to its
 * last. It ends when its window is closed. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* css =
    "window { background: linear-gradient(to bottom right, #282F3B, #000000); }\n"
    "scrolledwindow, viewport { background: none; }\n"
    "label { color: white; font-size: 14pt; }\n"
    "label.header { font-size: 18pt; min-height: 49px; background: rgba(255, 255, 255, 0.1); }\n"
    "label.caption { font-weight: bold; }\n"
    ".row { min-height: 62px; }\n";

static gboolean trace_startup, trace_frames;
static gboolean first_frame = TRUE;
static gint64 frame_start;
static GtkWidget* weather_switch;

static gboolean env_flag(const char* name) {
  const char* v = getenv(name);
  return v && strcmp(v, "1") == 0;
}

static long long now_ms(void) { return (long long)(g_get_real_time() / 1000); }

static void frame_started(GdkFrameClock* clock, gpointer data) {
  (void)clock;
  (void)data;
  if (!frame_start) frame_start = g_get_monotonic_time();
}

static void frame_painted(GdkFrameClock* clock, gpointer window) {
  (void)clock;
  if (trace_frames && frame_start)
    fprintf(stderr, "veloria-frame %lld %.3f\n", now_ms(), (g_get_monotonic_time() - frame_start) / 1000.0);
  frame_start = 0;
  if (first_frame) {
    first_frame = FALSE;
    if (trace_startup) {
      graphene_point_t centre = GRAPHENE_POINT_INIT(0, 0);
      graphene_point_t at;
      const int w = gtk_widget_get_width(weather_switch), h = gtk_widget_get_height(weather_switch);
      centre = GRAPHENE_POINT_INIT(w / 2.0f, h / 2.0f);
      if (gtk_widget_compute_point(weather_switch, GTK_WIDGET(window), &centre, &at))
        fprintf(stderr, "veloria-switch %.0f %.0f\n", at.x, at.y);
      fprintf(stderr, "veloria-first-frame %lld\n", now_ms());
    }
  }
}

static void realized(GtkWidget* window, gpointer data) {
  (void)data;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  /* A frame runs only the phases asked for: the first of them starts it. */
  static const char* const phases[] = {"flush-events", "before-paint", "update", "layout", "paint"};
  for (size_t i = 0; i < sizeof phases / sizeof phases[0]; ++i)
    g_signal_connect(clock, phases[i], G_CALLBACK(frame_started), NULL);
  g_signal_connect(clock, "after-paint", G_CALLBACK(frame_painted), window);
}

static GtkWidget* label(const char* text, const char* css_class) {
  GtkWidget* l = gtk_label_new(text);
  if (css_class) gtk_widget_add_css_class(l, css_class);
  return l;
}

static GtkWidget* row(const char* assets, const char* icon, const char* caption, GtkWidget** switch_out) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_add_css_class(box, "row");
  char* path = g_strdup_printf("%s/icons/%s@1x.png", assets, icon);
  GtkWidget* image = gtk_image_new_from_file(path);
  g_free(path);
  gtk_image_set_pixel_size(GTK_IMAGE(image), 39);
  gtk_widget_set_margin_start(image, 10);
  GtkWidget* text = label(caption, "caption");
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_widget_set_hexpand(text, TRUE);
  GtkWidget* toggle = gtk_switch_new();
  gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_end(toggle, 15);
  gtk_box_append(GTK_BOX(box), image);
  gtk_box_append(GTK_BOX(box), text);
  gtk_box_append(GTK_BOX(box), toggle);
  if (switch_out) *switch_out = toggle;
  return box;
}

static GtkWidget* panel(const char* const lines[3]) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
  for (int i = 0; i < 3; ++i) gtk_box_append(GTK_BOX(box), label(lines[i], NULL));
  return box;
}

static GtkWidget* content(const char* assets) {
  static const char* const gps[3] = {"Latitude :  48.86 Nord ", "Longitude :  2.35 Est", "Altitude :  35.00 m"};
  static const char* const weather[3] = {"Humidité: 45.00%", "Température: 21.50 °C", "Pression: 1013.25 hPa"};
  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(rows), row(assets, "flashlight", "Allumer la torche", NULL));
  gtk_box_append(GTK_BOX(rows), row(assets, "brightness", "Veilleuse rouge", NULL));
  gtk_box_append(GTK_BOX(rows), row(assets, "map-marker", "GPS", NULL));
  gtk_box_append(GTK_BOX(rows), panel(gps));
  gtk_box_append(GTK_BOX(rows), row(assets, "thermometer", "Conditions météo", &weather_switch));
  gtk_box_append(GTK_BOX(rows), panel(weather));
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), rows);
  gtk_widget_set_vexpand(scrolled, TRUE);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(column), label("Nuitoscope", "header"));
  gtk_box_append(GTK_BOX(column), scrolled);
  return column;
}

static gboolean close_request(GtkWindow* window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
  return FALSE;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: stock_window ASSETS-FOLDER\n");
    return 2;
  }
  const char* assets = argv[1];
  trace_startup = env_flag("VELORIA_TRACE_STARTUP");
  trace_frames = env_flag("VELORIA_TRACE_FRAMES");
  setenv("GSK_RENDERER", "cairo", 0);
  setenv("GDK_DEBUG", "gl-disable", 0);
  gtk_init();
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, NULL);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Stock");
  gtk_window_set_default_size(GTK_WINDOW(window), 401, 568);
  char* photo_path = g_strdup_printf("%s/night-sky.png", assets);
  GtkWidget* photo = gtk_picture_new_for_filename(photo_path);
  g_free(photo_path);
  gtk_picture_set_can_shrink(GTK_PICTURE(photo), TRUE);
  gtk_picture_set_content_fit(GTK_PICTURE(photo), GTK_CONTENT_FIT_CONTAIN);
  gtk_widget_set_opacity(photo, 0.2);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), photo);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), content(assets));
  gtk_window_set_child(GTK_WINDOW(window), overlay);
  g_signal_connect(window, "realize", G_CALLBACK(realized), NULL);
  g_signal_connect(window, "close-request", G_CALLBACK(close_request), loop);
  gtk_window_present(GTK_WINDOW(window));
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(provider);
  return 0;
}
