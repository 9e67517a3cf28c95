/*
 * Tests TV4l2CaptureDevice and TV4l2DeviceProvider against the scripted seam. The device tests
 * cover torch control through extended or single controls, on the node or on a flash subdevice.
 * They also cover streaming capture that maps buffers and watches the node's descriptor on a
 * headless loop, and the release of every descriptor, mapping and watch when starting fails, the
 * device disappears or the object is destroyed. The enumeration tests lay out a scratch /dev and
 * /sys and also drive a TCameraComponent through the global capture device manager. Assertions
 * read the seam's log and its open and mapping counts.
 */
#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "backends/headless/headless_loop.h"
#include "backends/linux/v4l2/v4l2_device.h"
#include "backends/linux/v4l2/v4l2_provider.h"
#include "media/camera_component.h"
#include "tests/backends/v4l2/scripted_io.h"

namespace {

namespace fs = std::filesystem;
using media::ECaptureDeviceException;
using media::TTorchMode;
using v4l2::TV4l2CaptureDevice;
using v4l2_test::TScriptedControl;
using v4l2_test::TScriptedIo;
using v4l2_test::TScriptedNode;
using TLog = std::vector<std::string>;

// These paths are only keys into the scripted nodes, so no file needs to exist for the device
// tests.
const std::string kNode = "/dev/video0";
const std::string kSubdev = "/dev/v4l-subdev1";

// Returns the message of an ECaptureDeviceException thrown by action, or "(no error)". Other
// exception types propagate and fail the test.
std::string ErrorMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECaptureDeviceException& e) {
    return e.Message();
  }
  return "(no error)";
}

class V4l2Device : public ::testing::Test {
protected:
  // The map's operator[] creates a default node on first use, so a bare Node() call scripts a
  // plain capture node.
  TScriptedNode& Node() { return Io->Nodes[kNode]; }
  std::unique_ptr<TV4l2CaptureDevice> MakeDevice(std::vector<std::string> subdevices = {}) {
    return std::make_unique<TV4l2CaptureDevice>(Io, kNode, "Scripted camera", std::move(subdevices));
  }
  // Dereferences the optional control, so it may only be used on nodes that script one.
  std::int32_t LedMode(const std::string& path) { return Io->Nodes[path].FlashLedMode->Value; }

  headless::THeadlessLoop Loop;
  std::shared_ptr<TScriptedIo> Io = std::make_shared<TScriptedIo>();
};

// Log is cleared after construction, so the counts below cover only the two SetTorchMode calls. An
// open count of 0 afterwards shows each call opened the node only briefly and closed it again.
TEST_F(V4l2Device, TorchOfAClosedNodeIsSetThroughExtendedControlsOnABriefOpen) {
  Node().FlashLedMode = TScriptedControl{};
  auto device = MakeDevice();
  ASSERT_TRUE(device->HasTorch());
  Io->Log.clear();

  device->SetTorchMode(TTorchMode::ModeOn);
  EXPECT_EQ(LedMode(kNode), V4L2_FLASH_LED_MODE_TORCH);
  EXPECT_EQ(device->TorchMode(), TTorchMode::ModeOn);
  device->SetTorchMode(TTorchMode::ModeOff);
  EXPECT_EQ(LedMode(kNode), V4L2_FLASH_LED_MODE_NONE);

  EXPECT_EQ(Io->OpenCount(), 0u);
  EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "S_EXT_CTRLS"), 2);
  EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "S_CTRL"), 0);
}

// ENOTTY and EINVAL from the extended call make the device fall back to the single-control call,
// which lights the torch. EIO does not fall back: the call throws and the mode stays Off.
TEST_F(V4l2Device, TorchFallsBackToTheSingleControlCallOnlyWhenExtendedControlsAreUnknown) {
  struct TCase {
    int ExtError;
    bool SingleUsed;
    bool Lit;
  };
  for (TCase c : {TCase{ENOTTY, true, true}, TCase{EINVAL, true, true}, TCase{EIO, false, false}}) {
    SCOPED_TRACE(c.ExtError);
    // Each case gets a fresh seam. Node() and MakeDevice both read Io, so they use the new one.
    Io = std::make_shared<TScriptedIo>();
    Node().FlashLedMode = TScriptedControl{};
    Node().ExtControlsError = c.ExtError;
    auto device = MakeDevice();
    if (c.Lit) {
      EXPECT_NO_THROW(device->SetTorchMode(TTorchMode::ModeOn));
    } else {
      EXPECT_EQ(ErrorMessage([&] { device->SetTorchMode(TTorchMode::ModeOn); }),
                "La torche de ce périphérique ne répond pas");
      EXPECT_EQ(device->TorchMode(), TTorchMode::ModeOff);
    }
    EXPECT_EQ(LedMode(kNode), c.Lit ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE);
    EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "S_CTRL"), c.SingleUsed ? 1 : 0);
    EXPECT_EQ(Io->OpenCount(), 0u);
  }
}

// The torch must exist, must not be disabled, and must reach TORCH in its range, and the volatile
// flag does not matter. The "flash only" maximum stops at FLASH, which is below TORCH in the V4L2
// menu.
TEST_F(V4l2Device, TorchIsOnlyAnEnabledFlashControlThatOffersTorchMode) {
  struct TCase {
    const char* Name;
    std::optional<TScriptedControl> Control;
    bool HasTorch;
  };
  const TCase cases[] = {
      {"no control", std::nullopt, false},
      {"disabled", TScriptedControl{V4L2_CTRL_FLAG_DISABLED}, false},
      {"flash only", TScriptedControl{0, V4L2_FLASH_LED_MODE_NONE, V4L2_FLASH_LED_MODE_FLASH}, false},
      {"read-only flags aside", TScriptedControl{V4L2_CTRL_FLAG_VOLATILE}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Io = std::make_shared<TScriptedIo>();
    Node().FlashLedMode = c.Control;
    auto device = MakeDevice();
    EXPECT_EQ(device->HasTorch(), c.HasTorch);
    // Without a torch, both On and Off throw the no-flash message before any extended control call
    // is made.
    if (!c.HasTorch) {
      for (TTorchMode mode : {TTorchMode::ModeOn, TTorchMode::ModeOff})
        EXPECT_EQ(ErrorMessage([&] { device->SetTorchMode(mode); }), "Flash n'existe pas sur ce périphérique");
      EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "S_EXT_CTRLS"), 0);
    }
    EXPECT_EQ(Io->OpenCount(), 0u);
  }
}

// The video node and the first subdevice script no flash control, so the torch must be driven
// through the second subdevice.
TEST_F(V4l2Device, TorchOnTheFlashSubdeviceWhenTheNodeHasNone) {
  Node();
  Io->Nodes["/dev/v4l-subdev0"];  // the sensor: no flash control
  Io->Nodes[kSubdev].FlashLedMode = TScriptedControl{};
  auto device = MakeDevice({"/dev/v4l-subdev0", kSubdev});
  device->SetTorchMode(TTorchMode::ModeOn);
  EXPECT_EQ(LedMode(kSubdev), V4L2_FLASH_LED_MODE_TORCH);
  EXPECT_EQ(Io->IoctlsOn(kSubdev).back(), "S_EXT_CTRLS");
  EXPECT_EQ(Io->OpenCount(), 0u);
}

// Auto mode throws and leaves the LED untouched.
TEST_F(V4l2Device, TorchModeAutoIsRefused) {
  Node().FlashLedMode = TScriptedControl{};
  auto device = MakeDevice();
  EXPECT_THROW(device->SetTorchMode(TTorchMode::ModeAuto), ECaptureDeviceException);
  EXPECT_EQ(LedMode(kNode), V4L2_FLASH_LED_MODE_NONE);
}

// Starting capture opens the node, negotiates the format, gets four buffers (the default grant),
// maps each of them and watches the descriptor on the loop. STREAMON is the last call.
TEST_F(V4l2Device, CaptureStreamsIntoMappedBuffersAndDropsEveryFrame) {
  Node().FlashLedMode = TScriptedControl{};
  auto device = MakeDevice();
  device->StartCapture();
  ASSERT_TRUE(device->IsCapturing());
  EXPECT_EQ(Io->OpenCount(), 1u);
  EXPECT_EQ(Io->MappingCount(), 4u);
  EXPECT_EQ(Loop.ActiveWatches(), 1u);
  const TLog opening(Io->Log.begin(), Io->Log.begin() + 6);
  EXPECT_EQ(opening, (TLog{"open " + kNode, "QUERYCAP", "G_FMT", "S_FMT", "REQBUFS", "QUERYBUF"}));
  EXPECT_EQ(Io->Log.back(), "STREAMON");

  // While capturing the torch uses the open node.
  device->SetTorchMode(TTorchMode::ModeOn);
  // With the node already open for capture, the torch call reuses that descriptor instead of
  // opening it a second time.
  EXPECT_EQ(Io->OpenCount(), 1u);
  EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "open " + kNode), 1);

  // Three frames are ready and one signal arrives. The device keeps dequeuing until EAGAIN, so all
  // three are dropped.
  Node().ReadyFrames = 3;
  Io->SignalFrame(kNode);
  EXPECT_TRUE(Loop.PollDescriptors(1000));
  EXPECT_EQ(device->FramesDropped(), 3u);
  // Four buffers are queued at start, plus one re-queue for each of the three dropped frames.
  EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "QBUF"), 4 + 3);

  Io->Log.clear();
  device->StopCapture();
  EXPECT_FALSE(device->IsCapturing());
  // Stopping runs in this order: stream off, unmap every buffer, release the buffers with a
  // zero-count request, then close.
  EXPECT_EQ(Io->Log, (TLog{"STREAMOFF", "munmap", "munmap", "munmap", "munmap", "REQBUFS", "close " + kNode}));
  EXPECT_EQ(Io->MappingCount(), 0u);
  EXPECT_EQ(Node().BuffersAllocated, 0u);
  EXPECT_EQ(Loop.ActiveWatches(), 0u);
}

TEST_F(V4l2Device, MultiPlanarNodeCapturesToo) {
  // Without the single-plane capture bit, the scripted answers use the multi-planar buffer type.
  // The device must still map four buffers.
  Node().Capabilities = V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING;
  auto device = MakeDevice();
  device->StartCapture();
  EXPECT_TRUE(device->IsCapturing());
  EXPECT_EQ(Io->MappingCount(), 4u);
}

TEST_F(V4l2Device, CaptureThatCannotStartGivesEverythingBackQuietly) {
  struct TCase {
    const char* Name;
    std::function<void(TScriptedNode&)> Script;
  };
  // Each script breaks one step of starting capture: open, capability check, format, buffer
  // request, mapping, queueing or stream on. A zero grant means REQBUFS hands back no buffers.
  const TCase cases[] = {
      {"busy", [](TScriptedNode& n) { n.OpenError = EBUSY; }},
      {"gone", [](TScriptedNode& n) { n.OpenError = ENODEV; }},
      {"no streaming", [](TScriptedNode& n) { n.Capabilities = V4L2_CAP_VIDEO_CAPTURE; }},
      {"format refused", [](TScriptedNode& n) { n.Failing["S_FMT"] = EBUSY; }},
      {"no buffers", [](TScriptedNode& n) { n.BuffersGranted = 0; }},
      {"buffers busy", [](TScriptedNode& n) { n.Failing["REQBUFS"] = EBUSY; }},
      {"mapping refused", [](TScriptedNode& n) { n.Failing["mmap"] = ENOMEM; }},
      {"queueing refused", [](TScriptedNode& n) { n.Failing["QBUF"] = EIO; }},
      {"stream refused", [](TScriptedNode& n) { n.Failing["STREAMON"] = ENOSPC; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Io = std::make_shared<TScriptedIo>();
    c.Script(Node());
    auto device = MakeDevice();
    // A failed start must not throw and must leave nothing open, mapped, watched or allocated.
    EXPECT_NO_THROW(device->StartCapture());
    EXPECT_FALSE(device->IsCapturing());
    EXPECT_EQ(Io->OpenCount(), 0u);
    EXPECT_EQ(Io->MappingCount(), 0u);
    EXPECT_EQ(Loop.ActiveWatches(), 0u);
    EXPECT_EQ(Node().BuffersAllocated, 0u);
  }
}

// A dequeue error of ENODEV on the next signalled frame makes the device stop itself and release
// everything.
TEST_F(V4l2Device, UnpluggedDuringCaptureReadsAsStopped) {
  Node();
  auto device = MakeDevice();
  device->StartCapture();
  ASSERT_TRUE(device->IsCapturing());
  Node().DequeueError = ENODEV;
  Io->SignalFrame(kNode);
  Loop.PollDescriptors(1000);
  EXPECT_FALSE(device->IsCapturing());
  EXPECT_EQ(Io->OpenCount(), 0u);
  EXPECT_EQ(Io->MappingCount(), 0u);
  EXPECT_EQ(Loop.ActiveWatches(), 0u);
}

TEST_F(V4l2Device, DestroyingTheDeviceStopsItsCapture) {
  Node();
  auto device = MakeDevice();
  device->StartCapture();
  ASSERT_EQ(Io->OpenCount(), 1u);
  // Destroying the device while it captures releases the descriptor, the mappings and the loop
  // watch.
  device.reset();
  EXPECT_EQ(Io->OpenCount(), 0u);
  EXPECT_EQ(Io->MappingCount(), 0u);
  EXPECT_EQ(Loop.ActiveWatches(), 0u);
}

// A /dev and a /sys laid out in a scratch directory; the nodes' answers come
// from the scripted seam.
class V4l2Enumeration : public ::testing::Test {
protected:
  // The capture device manager is process-wide and tests add providers to it, so it is reset in
  // both SetUp and TearDown.
  void SetUp() override {
    char pattern[] = "/tmp/veloria-v4l2-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "dev");
    fs::create_directories(Root / "sys/class/video4linux");
    media::TCaptureDeviceManager::Current().ResetForTesting();
  }
  void TearDown() override {
    media::TCaptureDeviceManager::Current().ResetForTesting();
    fs::remove_all(Root);
  }
  std::string Dev(const std::string& name) const { return (Root / "dev" / name).string(); }
  // The /dev entry is only a placeholder file, since the seam answers opens by path. When
  // sysDevice is given, a sys/devices directory and a class "device" symlink to it are created, as
  // sysfs lays them out.
  TScriptedNode& AddNode(const std::string& name, const std::string& sysDevice = {}) {
    std::ofstream(Root / "dev" / name).put('\n');
    if (!sysDevice.empty()) {
      fs::create_directories(Root / "sys/devices" / sysDevice);
      fs::create_directories(Root / "sys/class/video4linux" / name);
      fs::create_directory_symlink(Root / "sys/devices" / sysDevice, Root / "sys/class/video4linux" / name / "device");
    }
    return Io->Nodes[Dev(name)];
  }
  // The provider shares the test's seam and reads the scratch dev and sys roots.
  v4l2::TV4l2DeviceProvider Provider() const {
    return v4l2::TV4l2DeviceProvider(Io, (Root / "dev").string(), (Root / "sys").string());
  }

  fs::path Root;
  std::shared_ptr<TScriptedIo> Io = std::make_shared<TScriptedIo>();
};

// Metadata-only, output-only and QUERYCAP-failing nodes are left out, and so are the names videox
// and vbi0. The node with an open error stays in the list, and the result runs numerically as 1,
// 2, 10.
TEST_F(V4l2Enumeration, ListsCaptureNodesInNumericOrderAndSkipsTheOthers) {
  AddNode("video0").Capabilities = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  AddNode("video1").OpenError = EACCES;
  AddNode("video10").Card = "Ten";
  AddNode("video2").Capabilities = V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING;
  AddNode("video3").Capabilities = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
  AddNode("video9").Failing["QUERYCAP"] = ENOTTY;
  AddNode("videox");
  AddNode("vbi0");

  auto devices = Provider().Enumerate();
  std::vector<std::string> ids;
  for (auto& d : devices) ids.push_back(d->UniqueID());
  // A node the user may not open stays, under its path: it may be the camera.
  EXPECT_EQ(ids, (std::vector<std::string>{Dev("video1"), Dev("video2"), Dev("video10")}));
  // A node that could not be opened is named by its path, while an opened node gets its card name.
  EXPECT_EQ(devices[0]->Name(), Dev("video1"));
  EXPECT_EQ(devices[2]->Name(), "Ten");
  EXPECT_EQ(Io->OpenCount(), 0u);
}

// Subdevices whose sysfs device path lies beneath the video node's device path belong to that
// camera. platform/other is not beneath platform/isp, and the USB camera has no subdevices.
TEST_F(V4l2Enumeration, FindsTheSubdevicesOfTheSameCameraThroughSysfs) {
  AddNode("video0", "platform/isp");
  AddNode("video1", "usb1/1-1/1-1:1.0");
  AddNode("v4l-subdev0", "platform/isp/i2c-3/3-0010");
  AddNode("v4l-subdev1", "platform/other");
  AddNode("v4l-subdev2", "platform/isp/i2c-3/3-0030");

  auto devices = Provider().Enumerate();
  ASSERT_EQ(devices.size(), 2u);
  auto& isp = static_cast<TV4l2CaptureDevice&>(*devices[0]);
  auto& usb = static_cast<TV4l2CaptureDevice&>(*devices[1]);
  EXPECT_EQ(isp.Subdevices(), (std::vector<std::string>{Dev("v4l-subdev0"), Dev("v4l-subdev2")}));
  EXPECT_TRUE(usb.Subdevices().empty());
}

// Activation starts capture. Asking for a torch on a camera without a flash control then throws,
// but the camera stays active with its node open.
TEST_F(V4l2Enumeration, CameraWithoutFlashControlRaisesAfterItStartedCapturing) {
  AddNode("video0");
  media::TCaptureDeviceManager::Current().AddProvider(std::make_unique<v4l2::TV4l2DeviceProvider>(Provider()));
  headless::THeadlessLoop loop;
  media::TCameraComponent camera(nullptr);

  camera.SetActive(true);
  EXPECT_TRUE(camera.Active());
  EXPECT_FALSE(camera.HasTorch());
  EXPECT_EQ(ErrorMessage([&] { camera.SetTorchMode(TTorchMode::ModeOn); }), "Flash n'existe pas sur ce périphérique");
  EXPECT_TRUE(camera.Active());
  EXPECT_EQ(Io->OpenCount(), 1u);
}

// An open refused with EACCES leaves the camera inactive, and the torch call reports that access
// was refused. Once the open works, the camera activates and the torch error becomes the no-flash
// one.
TEST_F(V4l2Enumeration, ACameraTheUserMayNotOpenSaysAccessWasRefused) {
  AddNode("video0").OpenError = EACCES;
  media::TCaptureDeviceManager::Current().AddProvider(std::make_unique<v4l2::TV4l2DeviceProvider>(Provider()));
  media::TCameraComponent camera(nullptr);
  camera.SetActive(true);
  EXPECT_FALSE(camera.Active());
  EXPECT_EQ(ErrorMessage([&] { camera.SetTorchMode(TTorchMode::ModeOn); }), "Accès à la caméra refusé");
  // Once the user may, the node answers as any other.
  Io->Nodes[Dev("video0")].OpenError = 0;
  camera.SetActive(true);
  EXPECT_TRUE(camera.Active());
  EXPECT_EQ(ErrorMessage([&] { camera.SetTorchMode(TTorchMode::ModeOn); }), "Flash n'existe pas sur ce périphérique");
}

// The device is found while the node still opens normally. The node turns busy only at activation,
// which must fail quietly with nothing left open.
TEST_F(V4l2Enumeration, BusyCameraLeavesTheComponentInactiveWithoutAWord) {
  AddNode("video0");
  media::TCaptureDeviceManager::Current().AddProvider(std::make_unique<v4l2::TV4l2DeviceProvider>(Provider()));
  media::TCameraComponent camera(nullptr);
  ASSERT_NE(camera.Device(), nullptr);
  Io->Nodes[Dev("video0")].OpenError = EBUSY;
  EXPECT_NO_THROW(camera.SetActive(true));
  EXPECT_FALSE(camera.Active());
  EXPECT_EQ(Io->OpenCount(), 0u);
}

}  // namespace
