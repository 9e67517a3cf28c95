// Runs a command among mocked devices, for end-to-end tests of the real
// program: sysfs devices described in umockdev's format, and a camera that
// has no torch (it answers what a capture card is and refuses every other
// request, so that it never streams and never lights).
//   mock_devices [--device FILE]... [--camera-without-torch] -- COMMAND [ARG...]
// Must itself run under umockdev-wrapper: the command inherits its preload
// library and the testbed's directory. Exits with the command's code, or 77
// (a skip for CTest) when the preload is missing.

#include <linux/videodev2.h>
#include <sys/wait.h>
#include <umockdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Answer(UMockdevIoctlClient* client) {
  if (umockdev_ioctl_client_get_request(client) != VIDIOC_QUERYCAP) return ENOTTY;
  GError* error = nullptr;
  UMockdevIoctlData* data =
      umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(v4l2_capability), &error);
  if (!data) {
    g_clear_error(&error);
    return EFAULT;
  }
  v4l2_capability caps{};
  std::strcpy(reinterpret_cast<char*>(caps.card), "Caméra sans torche");
  caps.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  caps.capabilities = caps.device_caps | V4L2_CAP_DEVICE_CAPS;
  std::memcpy(data->data, &caps, sizeof caps);
  g_object_unref(data);
  return 0;
}

gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer) {
  const int error = Answer(client);
  umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
  return TRUE;
}

bool AddCamera(UMockdevTestbed* testbed, UMockdevIoctlBase* handler) {
  GError* error = nullptr;
  const char* description =
      "P: /devices/platform/cam.0/video4linux/video0\nN: video0\nE: SUBSYSTEM=video4linux\n"
      "E: DEVNAME=/dev/video0\nA: name=video0\n";
  if (!umockdev_testbed_add_from_string(testbed, description, &error) ||
      !umockdev_testbed_attach_ioctl(testbed, "/dev/video0", handler, &error)) {
    std::fprintf(stderr, "mock_devices: camera: %s\n", error ? error->message : "?");
    g_clear_error(&error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The testbed comes before the question whether the preload is there.
  UMockdevTestbed* testbed = umockdev_testbed_new();
  if (!umockdev_in_mock_environment()) {
    std::fprintf(stderr, "mock_devices: not under umockdev-wrapper\n");
    return 77;
  }
  UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
  g_signal_connect(handler, "handle-ioctl", G_CALLBACK(HandleIoctl), nullptr);
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    GError* error = nullptr;
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      if (!umockdev_testbed_add_from_file(testbed, argv[++i], &error)) {
        std::fprintf(stderr, "mock_devices: %s: %s\n", argv[i], error ? error->message : "?");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--camera-without-torch") == 0) {
      if (!AddCamera(testbed, handler)) return 2;
    } else {
      std::fprintf(stderr, "mock_devices: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: mock_devices [--device FILE]... [--camera-without-torch] -- COMMAND [ARG...]\n");
    return 2;
  }
  // The ioctl handler answers on the testbed's own thread while this one waits.
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[i + 1], argv + i + 1);
    std::fprintf(stderr, "mock_devices: %s: %s\n", argv[i + 1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  g_object_unref(handler);
  g_object_unref(testbed);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
