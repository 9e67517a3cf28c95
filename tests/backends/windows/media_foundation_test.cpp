/*
 * Tests the Media Foundation camera adapter through the camera component of a window. Plug resets
 * the device manager and registers a provider whose single device opens one shared
 * TFakeMediaSource and builds a TFakeSourceReader for each capture. The lamp state, shutdown count
 * and open count then show what the adapter did. Each TCameraSetup field changes one part of how
 * the fake camera answers.
 */
#include <gtest/gtest.h>

#include "backends/windows/mediafoundation/mf_capture_device.h"
#include "backends/windows/mediafoundation/mf_provider.h"
#include "media/camera_component.h"
#include "tests/backends/windows/fake_camera.h"
#include "tests/backends/windows/test_loop.h"

namespace {

using media::TTorchMode;
using media_foundation::TMfCaptureDevice;
using wintest::TFakeMediaSource;
using wintest::TFakeSourceReader;

// How the fake camera behaves.
struct TCameraSetup {
  // Without a torch the fake source gets capability 0, whatever Capability says.
  bool Torch = false;
  bool Opens = true;   // false: the source cannot be activated
  int FailAfter = -1;  // reads answered before the camera fails
  HRESULT OpenError = MF_E_VIDEO_RECORDING_DEVICE_PREEMPTED;  // when it cannot
  std::uint64_t Capability = media_foundation::TorchOn;  // of a torch
  bool OnlyWhilePreviewing = false;  // the driver reports its torch once streaming
};

// The camera component of a window over the adapter and a fake camera.
class MediaFoundationCamera : public ::testing::Test {
protected:
  void TearDown() override { media::TCaptureDeviceManager::Current().ResetForTesting(); }

  void Plug(TCameraSetup setup) {
    // One source per Plug, handed out on every open, so Shutdowns and the lamp state add up across
    // reopenings.
    Source = wincom::TComPtr<IMFMediaSource>::Attach(
        new TFakeMediaSource(wintest::TFakeTorch{setup.Torch ? setup.Capability : 0, setup.OnlyWhilePreviewing}));
    FakeSource = static_cast<TFakeMediaSource*>(Source.Get());
    struct TProvider : media::ICaptureDeviceProvider {
      MediaFoundationCamera* Test;
      TCameraSetup Setup;
      std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override {
        std::vector<std::unique_ptr<media::TCaptureDevice>> devices;
        // The lambdas copy the test pointer and the setup, so they keep no reference to the
        // provider object.
        auto* test = Test;
        auto setup = Setup;
        devices.push_back(std::make_unique<TMfCaptureDevice>(
            "\\\\?\\usb#vid_046d", "Caméra",
            [test, setup](IMFMediaSource** source) {
              // Counts every activation attempt, refused ones included.
              ++test->Opens;
              if (!setup.Opens) return setup.OpenError;
              *source = test->Source.Get();
              (*source)->AddRef();
              return S_OK;
            },
            [test, setup](IMFMediaSource*, IMFSourceReaderCallback* callback, IMFSourceReader** reader) {
              // Kept in the test so it can watch the reader's Answered count.
              test->Reader = new TFakeSourceReader(callback, setup.FailAfter, test->FakeSource);
              *reader = test->Reader;
              return S_OK;
            }));
        return devices;
      }
    };
    auto provider = std::make_unique<TProvider>();
    provider->Test = this;
    provider->Setup = setup;
    // The manager is reset before each add because the driver-mode test calls Plug once per case
    // within one test.
    media::TCaptureDeviceManager::Current().ResetForTesting();
    media::TCaptureDeviceManager::Current().AddProvider(std::move(provider));
  }

  wintest::TTestLoop Loop;
  media::TCameraComponent Camera{nullptr};
  wincom::TComPtr<IMFMediaSource> Source;
  TFakeMediaSource* FakeSource = nullptr;
  TFakeSourceReader* Reader = nullptr;  // owned by the device while it captures
  int Opens = 0;
};

TEST_F(MediaFoundationCamera, TheTorchLightsWhileCapturingAndTheDeviceIsLetGoAfter) {
  Plug({.Torch = true});
  Camera.SetActive(true);
  ASSERT_TRUE(Camera.Active());
  // Frames keep coming, and are dropped.
  ASSERT_TRUE(Loop.WaitFor([&] { return Reader->Answered >= 5; }));
  Camera.SetTorchMode(TTorchMode::ModeOn);
  EXPECT_TRUE(FakeSource->LampOn);
  Camera.SetTorchMode(TTorchMode::ModeOff);
  EXPECT_FALSE(FakeSource->LampOn);
  Camera.SetActive(false);
  EXPECT_FALSE(Camera.Active());
  EXPECT_EQ(FakeSource->Shutdowns, 1);

  // Capturing again opens the camera again.
  Camera.SetActive(true);
  EXPECT_TRUE(Camera.Active());
  // Because the source is shared, Opens counts both activations.
  EXPECT_EQ(Opens, 2);
}

TEST_F(MediaFoundationCamera, ACameraWithoutTheTorchControlRaisesTheNoFlashError) {
  Plug({.Torch = false});
  Camera.SetActive(true);
  try {
    Camera.SetTorchMode(TTorchMode::ModeOn);
    FAIL() << "no error";
  } catch (const media::ECaptureDeviceException& e) {
    EXPECT_STREQ(e.what(), "Flash n'existe pas sur ce périphérique");
  }
  EXPECT_TRUE(Camera.Active());
  // Turning the torch off fails the same way, and the capture survives both errors.
  EXPECT_THROW(Camera.SetTorchMode(TTorchMode::ModeOff), media::ECaptureDeviceException);
}

// Drivers offer the lamp in their own ways; each gets a mode it offers.
TEST_F(MediaFoundationCamera, TheTorchLightsInAModeTheDriverOffers) {
  using namespace media_foundation;
  struct TCase {
    const char* Name;
    std::uint64_t Capability;
    bool OnlyWhilePreviewing;
    std::uint64_t Flags, Value;
  };
  // Where both modes are offered, plain TorchOn is used with value 0; adjustable power on its own
  // is lit at FullPower.
  const TCase cases[] = {
      {"on", TorchOn, false, TorchOn, 0},
      {"adjustable power only", TorchOnAdjustablePower, false, TorchOnAdjustablePower, FullPower},
      {"both", TorchOn | TorchOnAdjustablePower, false, TorchOn, 0},
      {"reported only while previewing", TorchOn, true, TorchOn, 0},
      {"adjustable, only while previewing", TorchOnAdjustablePower, true, TorchOnAdjustablePower, FullPower},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Plug({.Torch = true, .Capability = c.Capability, .OnlyWhilePreviewing = c.OnlyWhilePreviewing});
    // A component of its own per case, so each case starts with a fresh capture.
    media::TCameraComponent camera(nullptr);
    camera.SetActive(true);
    ASSERT_NO_THROW(camera.SetTorchMode(TTorchMode::ModeOn));
    EXPECT_EQ(FakeSource->LampFlags, c.Flags);
    EXPECT_EQ(FakeSource->LampValue, c.Value);
    ASSERT_NO_THROW(camera.SetTorchMode(TTorchMode::ModeOff));
    EXPECT_EQ(FakeSource->LampFlags, TorchOff);
    camera.SetActive(false);
  }
}

TEST_F(MediaFoundationCamera, ACameraTheSystemRefusesSaysSo) {
  // With E_ACCESSDENIED the torch request reports refused access, while the default preempted
  // error in the next test stays silent.
  Plug({.Torch = true, .Opens = false, .OpenError = E_ACCESSDENIED});
  Camera.SetActive(true);
  EXPECT_FALSE(Camera.Active());
  try {
    Camera.SetTorchMode(TTorchMode::ModeOn);
    FAIL() << "no error";
  } catch (const media::ECaptureDeviceException& e) {
    EXPECT_STREQ(e.what(), "Accès à la caméra refusé");
  }
}

TEST_F(MediaFoundationCamera, ACameraThatCannotBeOpenedStaysInactiveQuietly) {
  Plug({.Torch = true, .Opens = false});
  EXPECT_NO_THROW(Camera.SetActive(true));
  EXPECT_FALSE(Camera.Active());
  // The source was never handed out, so nothing shuts it down.
  EXPECT_EQ(FakeSource->Shutdowns, 0);
}

TEST_F(MediaFoundationCamera, ACameraThatFailsToStreamEndsTheCaptureQuietly) {
  // FailAfter 0 fails the very first read.
  Plug({.Torch = true, .FailAfter = 0});
  Camera.SetActive(true);
  ASSERT_TRUE(Loop.WaitFor([&] { return !Camera.Active(); }));
  EXPECT_EQ(FakeSource->Shutdowns, 1);
  // Without a running capture the lamp is left alone, without a message.
  EXPECT_NO_THROW(Camera.SetTorchMode(TTorchMode::ModeOn));
  EXPECT_FALSE(FakeSource->LampOn);
}

TEST_F(MediaFoundationCamera, ACameraUnpluggedWhileCapturingEndsTheCaptureQuietly) {
  // The camera fails after 20 answered reads with the lamp lit; once the capture ends, the lamp
  // must be off.
  Plug({.Torch = true, .FailAfter = 20});
  Camera.SetActive(true);
  Camera.SetTorchMode(TTorchMode::ModeOn);
  ASSERT_TRUE(Loop.WaitFor([&] { return !Camera.Active(); }));
  EXPECT_FALSE(FakeSource->LampOn);
  EXPECT_NO_THROW(Camera.SetActive(false));
}

TEST_F(MediaFoundationCamera, DestroyingACapturingDeviceStopsItsCapture) {
  Plug({.Torch = true});
  Camera.SetActive(true);
  ASSERT_TRUE(Loop.WaitFor([&] { return Reader->Answered >= 2; }));
  // Resetting the manager destroys the device mid-capture, which must shut the source down exactly
  // once.
  media::TCaptureDeviceManager::Current().ResetForTesting();
  EXPECT_EQ(FakeSource->Shutdowns, 1);
}

TEST(MediaFoundationProvider, NoMediaFoundationMeansNoCamera) {
  // A loader that finds no Media Foundation leaves the provider with no devices.
  media_foundation::TMfDeviceProvider provider([]() -> const media_foundation::TMediaFoundation* { return nullptr; });
  EXPECT_TRUE(provider.Enumerate().empty());
}

// Under wine Media Foundation starts and lists no video capture device.
TEST(MediaFoundationProvider, TheSystemListsWhatItHas) {
  // Only that enumeration does not throw is checked, since what the system lists varies.
  media_foundation::TMfDeviceProvider provider;
  EXPECT_NO_THROW(provider.Enumerate());
}

}  // namespace
