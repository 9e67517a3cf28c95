/* Asks an X11 window to close, as a window manager's close button does: a
 * WM_DELETE_WINDOW client message, which the program may answer as it likes
 * (unlike xdotool windowclose, which destroys the window under it).
 *   veloria-xclose WINDOW-ID
 * WINDOW-ID is decimal or 0x-prefixed hexadecimal. Exit code 0 when sent, 1
 * when the window does not take WM_DELETE_WINDOW, 2 on bad use or no display. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  char* end = NULL;
  const unsigned long window = strtoul(argv[1], &end, 0);
  if (!end || *end || window == 0) {
    fprintf(stderr, "%s: not a window id: %s\n", argv[0], argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);

  Atom* supported = NULL;
  int count = 0;
  int takes_delete = 0;
  if (XGetWMProtocols(display, (Window)window, &supported, &count)) {
    for (int i = 0; i < count; ++i)
      if (supported[i] == delete_window) takes_delete = 1;
    XFree(supported);
  }
  if (!takes_delete) {
    fprintf(stderr, "%s: window 0x%lx does not take WM_DELETE_WINDOW\n", argv[0], window);
    XCloseDisplay(display);
    return 1;
  }

  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)delete_window;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, (Window)window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
