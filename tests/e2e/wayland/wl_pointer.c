/* A pointer for a headless wlroots compositor, whose seat has none: moves
 * and clicks through the virtual-pointer protocol, in the output layout's
 * logical pixels.
 *   veloria-wl-pointer WIDTH HEIGHT ACTION...
 * WIDTH × HEIGHT is the layout's size; each ACTION is "move X Y", "click X Y"
 * (the left button, at X Y) or "press"/"release" (the left button where the
 * pointer is). Exits 0 once the compositor has taken every request. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-unstable-v1-client-protocol.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* Clients learn of a new pointer device through their seat a moment after
 * it appears; events sent before they have bound it are lost to them. */
static void pause_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, NULL);
}

static int usage(void) {
  fprintf(stderr, "usage: veloria-wl-pointer WIDTH HEIGHT (move X Y | click X Y | press | release)...\n");
  return 2;
}

/* Whether the actions are well formed, before anything is sent. */
static int valid_actions(int argc, char** argv, uint32_t width, uint32_t height) {
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "move") == 0 || strcmp(argv[i], "click") == 0) {
      if (i + 2 >= argc || (uint32_t)atoi(argv[i + 1]) >= width || (uint32_t)atoi(argv[i + 2]) >= height) return 0;
      i += 2;
    } else if (strcmp(argv[i], "press") != 0 && strcmp(argv[i], "release") != 0) {
      return 0;
    }
  }
  return 1;
}

static void button(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, uint32_t state) {
  zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, state);
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
  pause_ms(50);
}

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
  if (width == 0 || height == 0 || !valid_actions(argc, argv, width, height)) return usage();
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "veloria-wl-pointer: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!manager) {
    fprintf(stderr, "veloria-wl-pointer: the compositor offers no virtual pointer\n");
    if (seat) wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  wl_display_roundtrip(display);
  pause_ms(300);
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "move") == 0 || strcmp(argv[i], "click") == 0) {
      const uint32_t x = (uint32_t)atoi(argv[i + 1]), y = (uint32_t)atoi(argv[i + 2]);
      zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
      zwlr_virtual_pointer_v1_frame(pointer);
      wl_display_roundtrip(display);
      pause_ms(50);
      if (strcmp(argv[i], "click") == 0) {
        button(display, pointer, WL_POINTER_BUTTON_STATE_PRESSED);
        button(display, pointer, WL_POINTER_BUTTON_STATE_RELEASED);
      }
      i += 2;
    } else {
      button(display, pointer,
             strcmp(argv[i], "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    }
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(manager);
  if (seat) wl_seat_destroy(seat);
  wl_registry_destroy(registry);
  const int failed = wl_display_roundtrip(display) < 0;
  wl_display_disconnect(display);
  return failed ? 1 : 0;
}
