/*
 * Tests the V4L2 backend against device nodes mocked by umockdev. Each test adds sysfs and /dev
 * nodes to a testbed and attaches one ioctl handler to them. It then registers the backend's
 * capture devices, drives the device manager or a camera component, and checks what the handler
 * logged or stored. HandleIoctl routes each call by devnode to Answer, which edits the caller's
 * argument through WithArgument and notes a short entry in TMockCameras. The device manager is
 * reset in both SetUp and TearDown, so registrations never carry from one test into the next.
 */
#include <gtest/gtest.h>
#include <umockdev.h>

#include <linux/videodev2.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "backends/headless/headless_loop.h"
#include "backends/linux/v4l2/v4l2_device.h"
#include "backends/linux/v4l2/v4l2_provider.h"
#include "media/camera_component.h"

namespace {

using media::TTorchMode;

// What one mocked node answers.
struct TMockNode {
  // By default a node is a streaming video-capture device; tests replace this to make nodes the
  // backend must skip.
  std::uint32_t Capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  bool HasFlashControl = false;
  // When non-zero, VIDIOC_S_EXT_CTRLS returns this errno before reading its argument, e.g. ENOTTY
  // to push the backend onto VIDIOC_S_CTRL.
  int ExtControlsError = 0;
  // Last LED mode the handler accepted; tests read it after switching the torch.
  std::int32_t LedMode = V4L2_FLASH_LED_MODE_NONE;
};

// The handler runs on the testbed's worker thread while the caller waits in
// its ioctl; the test reads the log afterwards, so the log takes a lock.
struct TMockCameras {
  std::mutex Lock;
  // Keyed by the full path the client reports, e.g. "/dev/video0".
  std::map<std::string, TMockNode> Nodes;
  std::vector<std::string> Log;

  void Note(const std::string& entry) {
    std::lock_guard<std::mutex> guard(Lock);
    Log.push_back(entry);
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> guard(Lock);
    return Log;
  }
};

// Copies the ioctl argument of type T in, lets change edit it, writes it back.
template <class T, class F>
bool WithArgument(UMockdevIoctlClient* client, F change) {
  GError* error = nullptr;
  // Maps sizeof(T) bytes at offset 0 of the caller's pointer argument into this process; on
  // failure the error is dropped and nothing is written back.
  UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(T), &error);
  if (!data) {
    g_clear_error(&error);
    return false;
  }
  T value;
  std::memcpy(&value, data->data, sizeof value);
  // The value is copied back whatever change returns, so edits made before a false return still
  // reach the caller.
  const bool ok = change(value, data);
  std::memcpy(data->data, &value, sizeof value);
  g_object_unref(data);
  return ok;
}

// Returns an errno: 0 on success, otherwise the error the caller's ioctl reports. Log entries drop
// the first five characters of the devnode, so "/dev/video0" logs as "video0".
int Answer(TMockCameras& cameras, const std::string& devnode, TMockNode& node, UMockdevIoctlClient* client) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  auto note = [&](const std::string& what) { cameras.Note(devnode.substr(5) + " " + what); };
  switch (request) {
    case VIDIOC_QUERYCAP:
      note("QUERYCAP");
      WithArgument<v4l2_capability>(client, [&](v4l2_capability& caps, UMockdevIoctlData*) {
        caps = {};
        std::strcpy(reinterpret_cast<char*>(caps.card), "Mock camera");
        // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps holds this node's own
        // capabilities.
        caps.capabilities = node.Capabilities | V4L2_CAP_DEVICE_CAPS;
        caps.device_caps = node.Capabilities;
        return true;
      });
      return 0;
    case VIDIOC_QUERYCTRL: {
      note("QUERYCTRL");
      bool known = false;
      WithArgument<v4l2_queryctrl>(client, [&](v4l2_queryctrl& query, UMockdevIoctlData*) {
        // Only the flash LED mode id on a node that has the control is known; the range and flags
        // are written for any id, but the call still fails with EINVAL.
        known = query.id == V4L2_CID_FLASH_LED_MODE && node.HasFlashControl;
        query.minimum = V4L2_FLASH_LED_MODE_NONE;
        query.maximum = V4L2_FLASH_LED_MODE_TORCH;
        query.flags = 0;
        return true;
      });
      return known ? 0 : EINVAL;
    }
    case VIDIOC_S_EXT_CTRLS: {
      // No log entry is made on this path, so ExpectTorchThrough sees only the S_CTRL entries of
      // the fallback.
      if (node.ExtControlsError) return node.ExtControlsError;
      int result = EINVAL;
      WithArgument<v4l2_ext_controls>(client, [&](v4l2_ext_controls& controls, UMockdevIoctlData* data) {
        // Only a single control in the flash class is accepted; anything else leaves result at
        // EINVAL.
        if (controls.ctrl_class != V4L2_CTRL_CLASS_FLASH || controls.count != 1) return false;
        GError* error = nullptr;
        // controls is a pointer into the caller's memory; resolving at its offset follows it to
        // the first v4l2_ext_control.
        UMockdevIoctlData* array = umockdev_ioctl_data_resolve(data, offsetof(v4l2_ext_controls, controls),
                                                               sizeof(v4l2_ext_control), &error);
        if (!array) {
          g_clear_error(&error);
          return false;
        }
        v4l2_ext_control control;
        std::memcpy(&control, array->data, sizeof control);
        g_object_unref(array);
        if (control.id != V4L2_CID_FLASH_LED_MODE || !node.HasFlashControl) return false;
        node.LedMode = control.value;
        // Logged only once accepted, with the numeric mode, e.g. "video0 S_EXT_CTRLS 2" for the
        // torch.
        note("S_EXT_CTRLS " + std::to_string(control.value));
        result = 0;
        return true;
      });
      return result;
    }
    case VIDIOC_S_CTRL: {
      int result = EINVAL;
      WithArgument<v4l2_control>(client, [&](v4l2_control& control, UMockdevIoctlData*) {
        if (control.id != V4L2_CID_FLASH_LED_MODE || !node.HasFlashControl) return false;
        node.LedMode = control.value;
        note("S_CTRL " + std::to_string(control.value));
        result = 0;
        return true;
      });
      return result;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
      // Both succeed without touching the format argument.
      note(request == VIDIOC_G_FMT ? "G_FMT" : "S_FMT");
      return 0;
    case VIDIOC_REQBUFS:
      WithArgument<v4l2_requestbuffers>(client, [&](v4l2_requestbuffers& r, UMockdevIoctlData*) {
        // The count is logged before the clamp, so a request for 4 logs "REQBUFS 4" but gets 2; a
        // release with 0 passes unchanged.
        note("REQBUFS " + std::to_string(r.count));
        if (r.count > 2) r.count = 2;
        return true;
      });
      return 0;
    case VIDIOC_QUERYBUF:
      WithArgument<v4l2_buffer>(client, [&](v4l2_buffer& b, UMockdevIoctlData*) {
        note("QUERYBUF");
        b.length = 4096;
        // Buffers are 4096 bytes laid end to end: index 1 maps at offset 4096.
        b.m.offset = b.index * 4096;
        return true;
      });
      return 0;
    default:
      note("other ioctl");
      // ENOTTY is the errno for an ioctl a device does not support.
      return ENOTTY;
  }
}

// Returns TRUE to claim every ioctl on attached nodes; a devnode not in Nodes fails with ENOENT.
gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer userData) {
  auto& cameras = *static_cast<TMockCameras*>(userData);
  const std::string devnode = umockdev_ioctl_client_get_devnode(client);
  auto it = cameras.Nodes.find(devnode);
  if (it == cameras.Nodes.end()) {
    umockdev_ioctl_client_complete(client, -1, ENOENT);
    return TRUE;
  }
  const int error = Answer(cameras, devnode, it->second, client);
  umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
  return TRUE;
}

class V4l2UnderUmockdev : public ::testing::Test {
protected:
  void SetUp() override {
    // The testbed must exist before asking whether the preload is there.
    Testbed = umockdev_testbed_new();
    // GTEST_SKIP still runs TearDown, which unrefs Testbed unconditionally and guards Handler, so
    // Testbed must exist before this check.
    if (!umockdev_in_mock_environment()) GTEST_SKIP() << "needs umockdev-wrapper";
    Handler = umockdev_ioctl_base_new();
    g_signal_connect(Handler, "handle-ioctl", G_CALLBACK(HandleIoctl), &Cameras);
    media::TCaptureDeviceManager::Current().ResetForTesting();
  }
  void TearDown() override {
    media::TCaptureDeviceManager::Current().ResetForTesting();
    if (Handler) g_object_unref(Handler);
    g_object_unref(Testbed);
  }

  // A video4linux node below the sysfs device `parent`, answered by the handler.
  void AddNode(const std::string& name, const std::string& parent, TMockNode node) {
    // umockdev's text format: P is the sysfs path, N the node name, E udev properties, A a sysfs
    // attribute.
    const std::string description = "P: /devices/" + parent + "/video4linux/" + name + "\nN: " + name +
                                    "\nE: SUBSYSTEM=video4linux\nE: DEVNAME=/dev/" + name + "\nA: name=" + name + "\n";
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(Testbed, description.c_str(), &error))
        << (error ? error->message : "");
    // Points the node's device link at its parent directory, so nodes under the same sysfs parent
    // share a device.
    umockdev_testbed_set_attribute_link(Testbed, ("/sys/devices/" + parent + "/video4linux/" + name).c_str(),
                                        "device", "../..");
    ASSERT_TRUE(umockdev_testbed_attach_ioctl(Testbed, ("/dev/" + name).c_str(), Handler, &error))
        << (error ? error->message : "");
    // Stored under the same "/dev/" path the handler looks up.
    Cameras.Nodes["/dev/" + name] = node;
  }

  // Switches the torch of a camera whose extended-control call answers
  // extError, and expects both settings to arrive through call.
  void ExpectTorchThrough(int extError, const std::string& call) {
    // On sets V4L2_FLASH_LED_MODE_TORCH (2) and Off sets NONE (0), hence the expected entries
    // ending in " 2" then " 0".
    TMockNode node;
    node.HasFlashControl = true;
    node.ExtControlsError = extError;
    AddNode("video0", "platform/cam.0", node);
    v4l2::RegisterV4l2CaptureDevices();

    media::TCameraComponent camera(nullptr);
    ASSERT_TRUE(camera.HasTorch());
    camera.SetTorchMode(TTorchMode::ModeOn);
    EXPECT_EQ(Cameras.Nodes["/dev/video0"].LedMode, V4L2_FLASH_LED_MODE_TORCH);
    camera.SetTorchMode(TTorchMode::ModeOff);
    EXPECT_EQ(Cameras.Nodes["/dev/video0"].LedMode, V4L2_FLASH_LED_MODE_NONE);
    std::vector<std::string> settings;
    for (const std::string& entry : Cameras.Entries())
      if (entry.find("_CTRL") != std::string::npos) settings.push_back(entry);
    EXPECT_EQ(settings, (std::vector<std::string>{"video0 " + call + " 2", "video0 " + call + " 0"}));
  }

  UMockdevTestbed* Testbed = nullptr;
  UMockdevIoctlBase* Handler = nullptr;
  TMockCameras Cameras;
};

// Keeps log entries containing what, in their original order.
std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& what) {
  std::vector<std::string> found;
  for (const std::string& entry : log)
    if (entry.find(what) != std::string::npos) found.push_back(entry);
  return found;
}

TMockNode CameraNode(bool flash = false) {
  TMockNode node;
  node.HasFlashControl = flash;
  return node;
}

TEST_F(V4l2UnderUmockdev, DefaultDeviceIsTheFirstNodeThatCapturesVideo) {
  // A metadata-only node on the same USB device as video1 must not be counted, leaving two
  // cameras.
  TMockNode metadata;
  metadata.Capabilities = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  AddNode("video0", "pci0000:00/usb1/1-1/1-1:1.0", metadata);
  AddNode("video1", "pci0000:00/usb1/1-1/1-1:1.0", CameraNode());
  AddNode("video2", "pci0000:00/usb1/1-2/1-2:1.0", CameraNode());
  v4l2::RegisterV4l2CaptureDevices();

  auto& manager = media::TCaptureDeviceManager::Current();
  ASSERT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.DefaultVideoCaptureDevice()->UniqueID(), "/dev/video1");
  EXPECT_EQ(manager.DefaultVideoCaptureDevice()->Name(), "Mock camera");
  EXPECT_EQ(manager.Devices(1)->UniqueID(), "/dev/video2");
}

TEST_F(V4l2UnderUmockdev, TorchReachesTheDriverThroughExtendedControls) {
  ExpectTorchThrough(0, "S_EXT_CTRLS");
}

TEST_F(V4l2UnderUmockdev, TorchFallsBackToTheSingleControlCallWhereExtendedOnesAreUnknown) {
  ExpectTorchThrough(ENOTTY, "S_CTRL");
}

// subdev0 shares the camera's sysfs parent but lacks flash, and subdev1 has flash under another
// parent; only subdev2 has both, so it alone is set.
TEST_F(V4l2UnderUmockdev, TorchOfACameraWithoutOneIsTheFlashSubdeviceFoundThroughSysfs) {
  AddNode("video0", "platform/isp", CameraNode());
  AddNode("v4l-subdev0", "platform/isp/i2c-1/1-0010", CameraNode());
  AddNode("v4l-subdev1", "platform/other", CameraNode(true));
  AddNode("v4l-subdev2", "platform/isp/i2c-1/1-0030", CameraNode(true));
  v4l2::RegisterV4l2CaptureDevices();

  media::TCameraComponent camera(nullptr);
  camera.SetTorchMode(TTorchMode::ModeOn);
  EXPECT_EQ(Only(Cameras.Entries(), "_CTRL"), (std::vector<std::string>{"v4l-subdev2 S_EXT_CTRLS 2"}));
  EXPECT_EQ(Cameras.Nodes["/dev/v4l-subdev1"].LedMode, V4L2_FLASH_LED_MODE_NONE);
}

TEST_F(V4l2UnderUmockdev, CameraWithoutTorchRaisesTheComponentsError) {
  AddNode("video0", "platform/cam.0", CameraNode());
  v4l2::RegisterV4l2CaptureDevices();
  media::TCameraComponent camera(nullptr);
  try {
    camera.SetTorchMode(TTorchMode::ModeOn);
    ADD_FAILURE() << "no error";
  } catch (const media::ECaptureDeviceException& e) {
    // The component's message is compared exactly, accents included.
    EXPECT_EQ(e.Message(), "Flash n'existe pas sur ce périphérique");
  }
}

// A mocked node is a socket that cannot be mapped: the start fails halfway
// through, with real system calls, and must give the buffers back.
TEST_F(V4l2UnderUmockdev, CaptureThatCannotMapItsBuffersGivesThemBackQuietly) {
  AddNode("video0", "platform/cam.0", CameraNode());
  v4l2::RegisterV4l2CaptureDevices();
  headless::THeadlessLoop loop;
  media::TCameraComponent camera(nullptr);
  EXPECT_NO_THROW(camera.SetActive(true));
  EXPECT_FALSE(camera.Active());
  // The start asks for 4 buffers, then releases them with a count of 0 after mapping fails.
  EXPECT_EQ(Only(Cameras.Entries(), "REQBUFS"), (std::vector<std::string>{"video0 REQBUFS 4", "video0 REQBUFS 0"}));
  // No descriptor watch may outlive the failed start.
  EXPECT_EQ(loop.ActiveWatches(), 0u);
}

}  // namespace
