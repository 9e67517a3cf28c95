/*
 * Drives TCameraComponent against simulated capture devices that write every start, stop and torch
 * change into one shared log, so each test can compare the exact sequence of device calls. The
 * fixture clears the shared TCaptureDeviceManager before and after each test, and AddDevice
 * registers one simulated provider per device. The tests cover a component with no device, a
 * device without a torch, repeated Active values, a refused start, destruction while capturing,
 * the default choice among several devices and a kind with no match. They also cover a process
 * reset and the class registration that form descriptions rely on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/simulated_camera.h"
#include "media/camera_component.h"
#include "rtl/class_registry.h"
#include "rtl/program.h"

namespace {

using media::ECaptureDeviceException;
using media::TCameraComponent;
using media::TTorchMode;

using TLog = headless::TDeviceLog;
using TScriptedDevice = headless::TSimulatedCaptureDevice;
using TScriptedProvider = headless::TSimulatedCaptureProvider;

class CameraComponent : public ::testing::Test {
protected:
  // Current() returns the same manager across tests, so resetting it on both sides keeps one
  // test's devices and providers out of the next.
  void SetUp() override { media::TCaptureDeviceManager::Current().ResetForTesting(); }
  void TearDown() override { media::TCaptureDeviceManager::Current().ResetForTesting(); }

  // The provider writes the device it creates through &made. The Count() call that follows makes
  // the manager list its devices, so made is filled before it is returned.
  TScriptedDevice* AddDevice(bool hasTorch, bool canStart = true) {
    TScriptedDevice* made = nullptr;
    media::TCaptureDeviceManager::Current().AddProvider(
        std::make_unique<TScriptedProvider>(Log, hasTorch, canStart, &made));
    media::TCaptureDeviceManager::Current().Count();
    return made;
  }

  // The two sequences of the torch switch.
  static void SwitchOn(TCameraComponent& camera) {
    // Capture starts before the torch mode is set. SwitchOff reverses the order and clears the
    // torch before capture stops, which the torch-order test checks in the log.
    camera.SetActive(true);
    camera.SetTorchMode(TTorchMode::ModeOn);
  }
  static void SwitchOff(TCameraComponent& camera) {
    camera.SetTorchMode(TTorchMode::ModeOff);
    camera.SetActive(false);
  }

  // Every simulated device of a test appends to this log, and tests compare it as one whole list.
  TLog Log;
};

// With no provider the component has no device. Activating leaves Active false, the torch mode
// reads ModeOff and HasTorch is false.
TEST_F(CameraComponent, WithoutAnyDeviceEveryOperationDoesNothing) {
  TCameraComponent camera(nullptr);
  EXPECT_NO_THROW(SwitchOn(camera));
  EXPECT_FALSE(camera.Active());
  EXPECT_NO_THROW(SwitchOff(camera));
  EXPECT_FALSE(camera.Active());
  EXPECT_FALSE(camera.HasTorch());
  EXPECT_EQ(camera.TorchMode(), TTorchMode::ModeOff);
  EXPECT_EQ(camera.Device(), nullptr);
}

// A torchless device throws for both ModeOn and ModeOff, yet capture goes on. SwitchOn starts
// capture before its throw, and SwitchOff throws before it reaches SetActive(false). So Active
// stays true through all three switches, and the log holds a single start.
TEST_F(CameraComponent, DeviceWithoutTorchRaisesOnBothModesAndKeepsCapturing) {
  AddDevice(false);
  TCameraComponent camera(nullptr);

  for (TTorchMode mode : {TTorchMode::ModeOn, TTorchMode::ModeOff}) {
    try {
      camera.SetTorchMode(mode);
      ADD_FAILURE() << "no error for mode " << static_cast<int>(mode);
    } catch (const ECaptureDeviceException& e) {
      // The message has no final full stop; the components tests show MessageWithFullStop adding
      // one.
      EXPECT_EQ(e.Message(), "Flash n'existe pas sur ce périphérique");
      EXPECT_STREQ(e.ClassName(), "ECaptureDeviceException");
    }
  }

  EXPECT_THROW(SwitchOn(camera), ECaptureDeviceException);
  EXPECT_TRUE(camera.Active());
  EXPECT_THROW(SwitchOff(camera), ECaptureDeviceException);
  EXPECT_TRUE(camera.Active());
  EXPECT_THROW(SwitchOn(camera), ECaptureDeviceException);
  EXPECT_TRUE(camera.Active());
  EXPECT_EQ(Log, (TLog{"start"}));
}

// Only changes of Active reach the device. The first false, the repeated true and the repeated
// false are ignored, which leaves exactly one start and one stop.
TEST_F(CameraComponent, AssigningTheHeldActiveValueDoesNothing) {
  AddDevice(true);
  TCameraComponent camera(nullptr);
  camera.SetActive(false);
  camera.SetActive(true);
  camera.SetActive(true);
  camera.SetActive(false);
  camera.SetActive(false);
  EXPECT_EQ(Log, (TLog{"start", "stop"}));
}

TEST_F(CameraComponent, TorchGoesOnAfterTheCaptureStartsAndOffBeforeItStops) {
  AddDevice(true);
  TCameraComponent camera(nullptr);
  EXPECT_TRUE(camera.HasTorch());
  SwitchOn(camera);
  EXPECT_TRUE(camera.Active());
  EXPECT_EQ(camera.TorchMode(), TTorchMode::ModeOn);
  SwitchOff(camera);
  EXPECT_FALSE(camera.Active());
  EXPECT_EQ(camera.TorchMode(), TTorchMode::ModeOff);
  // Each torch change sits between the start and the stop, in that order.
  EXPECT_EQ(Log, (TLog{"start", "torch on", "torch off", "stop"}));
}

// A refused start is logged and leaves Active false. A later SetActive(true) is therefore a change
// and not a repeat, so the device is tried again.
TEST_F(CameraComponent, RefusedCaptureStaysInactiveAndIsTriedAgain) {
  TScriptedDevice* device = AddDevice(true, false);
  TCameraComponent camera(nullptr);
  camera.SetActive(true);
  EXPECT_FALSE(camera.Active());
  device->SetCanStart(true);
  camera.SetActive(true);
  EXPECT_TRUE(camera.Active());
  EXPECT_EQ(Log, (TLog{"start refused", "start"}));
}

TEST_F(CameraComponent, DestroyingTheComponentLeavesTheDeviceAlone) {
  TScriptedDevice* device = AddDevice(true);
  {
    rtl::TComponent form(nullptr);
    // Created with new and never deleted because the form owns the camera and frees it when the
    // block ends.
    auto* camera = new TCameraComponent(&form);
    SwitchOn(*camera);
  }
  // The log has no torch off and no stop, so freeing the component left the device capturing with
  // its torch on.
  EXPECT_EQ(Log, (TLog{"start", "torch on"}));
  EXPECT_TRUE(device->IsCapturing());
  EXPECT_EQ(device->TorchMode(), TTorchMode::ModeOn);

  // The manager's devices stop when destroyed, as at process end.
  media::TCaptureDeviceManager::Current().ResetForTesting();
  EXPECT_EQ(Log, (TLog{"start", "torch on", "stop"}));
}

// Each case lists, per device, whether it has a torch, plus the index the default kind must pick.
// For {false, true, true} that is index 1, the first device with a torch; when no device has one,
// index 0 is picked.
TEST_F(CameraComponent, DefaultKindTakesTheFirstDeviceWithATorchElseTheFirstDevice) {
  struct TCase {
    std::vector<bool> Torches;
    int Chosen;
  };
  const TCase cases[] = {{{false, true, true}, 1}, {{true, false}, 0}, {{false, false}, 0}, {{false}, 0}};
  for (const TCase& c : cases) {
    // Prints the torch list so a failure names the case that produced it.
    SCOPED_TRACE(::testing::PrintToString(c.Torches));
    // Reset inside the loop so each case starts with an empty provider list, before the manager's
    // first look.
    media::TCaptureDeviceManager::Current().ResetForTesting();
    // Providers first: the manager lists devices once, at the first look.
    std::vector<TScriptedDevice*> devices(c.Torches.size());
    for (std::size_t i = 0; i < c.Torches.size(); ++i)
      media::TCaptureDeviceManager::Current().AddProvider(
          std::make_unique<TScriptedProvider>(Log, c.Torches[i], true, &devices[i]));
    // Constructing the component is the first look. The chosen device is compared by pointer with
    // the one its provider reported.
    TCameraComponent camera(nullptr);
    EXPECT_EQ(camera.Device(), devices[static_cast<std::size_t>(c.Chosen)]);
  }
}

TEST_F(CameraComponent, KindWithoutAMatchingDeviceFindsNothing) {
  AddDevice(true);
  TCameraComponent camera(nullptr);
  SwitchOn(camera);
  // Switching to FrontCamera while capturing finds no matching simulated device. The log gains a
  // stop without a torch off, and the component is left with no device, so the following
  // SetTorchMode(ModeOff) does nothing instead of throwing.
  camera.SetKind(media::TCameraKind::FrontCamera);
  EXPECT_FALSE(camera.Active());
  EXPECT_EQ(camera.Device(), nullptr);
  EXPECT_NO_THROW(camera.SetTorchMode(TTorchMode::ModeOff));
  EXPECT_EQ(Log, (TLog{"start", "torch on", "stop"}));
}

// What a test gets from the one call for a fresh process: the devices are
// destroyed (a capture stops as at process end) and the providers forgotten.
TEST_F(CameraComponent, AFreshProcessHasNoDeviceAndNoProvider) {
  AddDevice(true);
  {
    TCameraComponent camera(nullptr);
    camera.SetActive(true);
  }
  // Count reads 0 afterwards, so the forgotten provider is not listed again.
  rtl::ResetProcessState();
  EXPECT_EQ(Log, (TLog{"start", "stop"}));
  EXPECT_EQ(media::TCaptureDeviceManager::Current().Count(), 0);
}

// Checks the registry entries that let a form description create a TCameraComponent and set its
// enumerated properties by name: ModeAuto has ordinal 2 and Default has ordinal 0.
TEST(CameraRegistration, FormDescriptionsCanNameTheComponentAndItsEnumerations) {
  const rtl::TClassInfo* info = rtl::FindClass("TCameraComponent");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->InheritsFrom(rtl::FindClass("TComponent")));
  EXPECT_EQ(rtl::EnumValueOf(typeid(TTorchMode), "ModeAuto"), 2);
  EXPECT_EQ(rtl::EnumValueOf(typeid(media::TCameraKind), "Default"), 0);

  // Created with no owner, so the unique_ptr is what frees it.
  std::unique_ptr<rtl::TComponent> made(info->CreateInstance(nullptr));
  EXPECT_EQ(made->ClassName(), "TCameraComponent");
  const rtl::TPropertySetter* kind = info->FindProperty("Kind");
  ASSERT_NE(kind, nullptr);
  rtl::TValue value;
  // The setter receives an Identifier value holding the enumerator's name, and it maps that name
  // to BackCamera through the registered enumeration.
  value.Kind = rtl::TValue::TKind::Identifier;
  value.Text = "BackCamera";
  (*kind)(*made, value);
  EXPECT_EQ(static_cast<TCameraComponent&>(*made).Kind(), media::TCameraKind::BackCamera);
}

}  // namespace
