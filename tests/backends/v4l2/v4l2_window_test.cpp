/*
 * Drives the program's window over the V4L2 backend, with scripted I/O in place of device nodes.
 * Plug registers a provider that builds a TV4l2CaptureDevice over the shared TScriptedIo for each
 * node path. Tests click the torch switch through the window harness, then check the scripted
 * I/O's log and node state along with the platform's modal dialog log. Running counts STREAMON
 * entries minus STREAMOFF entries, so 0 means every started stream was stopped.
 */
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/linux/v4l2/v4l2_device.h"
#include "tests/backends/v4l2/scripted_io.h"
#include "tests/ui/window_harness.h"

namespace {

using uitest::TWindowHarness;
using v4l2_test::TScriptedControl;
using v4l2_test::TScriptedIo;
using v4l2_test::TScriptedNode;

const std::string kFront = "/dev/video0";
const std::string kRear = "/dev/video2";

// The scripted nodes, in the order the system lists them.
class TScriptedProvider : public media::ICaptureDeviceProvider {
public:
  TScriptedProvider(std::shared_ptr<TScriptedIo> io, std::vector<std::string> nodes)
      : FIo(std::move(io)), FNodes(std::move(nodes)) {}
  std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override {
    std::vector<std::unique_ptr<media::TCaptureDevice>> devices;
    // Devices come back in the order of FNodes, which is the order the tests pass to Plug.
    for (const std::string& node : FNodes) devices.push_back(std::make_unique<v4l2::TV4l2CaptureDevice>(FIo, node, node));
    return devices;
  }

private:
  std::shared_ptr<TScriptedIo> FIo;
  std::vector<std::string> FNodes;
};

// The program's window over the V4L2 backend and scripted cameras.
class V4l2Window : public ::testing::Test {
protected:
  void Plug(const std::vector<std::string>& nodes) {
    // operator[] creates a default scripted node for each path, so later edits through Io->Nodes
    // change that same entry.
    for (const std::string& node : nodes) Io->Nodes[node];
    media::TCaptureDeviceManager::Current().AddProvider(std::make_unique<TScriptedProvider>(Io, nodes));
  }
  // Streams started and not stopped.
  long Running() const {
    // E.g. a log of STREAMON, STREAMOFF, STREAMON gives 1.
    return std::count(Io->Log.begin(), Io->Log.end(), "STREAMON") -
           std::count(Io->Log.begin(), Io->Log.end(), "STREAMOFF");
  }
  static std::vector<std::string> Dialogs(const TWindowHarness& h) {
    std::vector<std::string> texts;
    for (auto& record : h.Platform.ModalLog()) texts.push_back(record.Text);
    return texts;
  }

  // Plug cameras after the harness: it starts from a fresh process.
  std::shared_ptr<TScriptedIo> Io = std::make_shared<TScriptedIo>();
};

// Whatever the torch raises, the switch keeps the position clicked and no
// stream is left running once the click is handled.
TEST_F(V4l2Window, ATorchErrorLeavesNoStreamRunning) {
  struct TCase {
    const char* Name;
    std::function<void(TScriptedNode&)> Script;
    const char* Dialog;
    int Starts;  // streams started over the three clicks
  };
  // Starts counts only the two "on" clicks reaching STREAMON; when opening is refused no stream
  // ever starts, giving 0.
  const TCase cases[] = {
      {"no torch", [](TScriptedNode&) {}, "Flash n'existe pas sur ce périphérique.", 2},
      {"torch that does not answer",
       [](TScriptedNode& n) {
         n.FlashLedMode = TScriptedControl{};
         n.ExtControlsError = EIO;
       },
       "La torche de ce périphérique ne répond pas.", 2},
      {"refused by the system", [](TScriptedNode& n) { n.OpenError = EACCES; }, "Accès à la caméra refusé.", 0},
      {"refused, not permitted", [](TScriptedNode& n) { n.OpenError = EPERM; }, "Accès à la caméra refusé.", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowHarness h;
    // A fresh Io per case keeps log and open counts from carrying over from the previous case.
    Io = std::make_shared<TScriptedIo>();
    Plug({kFront});
    c.Script(Io->Nodes[kFront]);
    h.Run([&](headless::THeadlessWindow& window) {
      for (bool on : {true, false, true}) {
        TWindowHarness::ClickOn(window, *h.Form->swTorche);
        EXPECT_EQ(h.Form->swTorche->IsChecked(), on);
        EXPECT_FALSE(h.Form->Camera->Active());
        EXPECT_EQ(Running(), 0);
        // After each click every opened node has been closed again.
        EXPECT_EQ(Io->OpenCount(), 0u);
      }
    });
    EXPECT_EQ(std::count(Io->Log.begin(), Io->Log.end(), "STREAMON"), c.Starts);
    // Each of the three clicks raises the same dialog once.
    EXPECT_EQ(Dialogs(h), std::vector<std::string>(3, c.Dialog));
  }
}

TEST_F(V4l2Window, ATorchThatLightsKeepsItsStreamUntilSwitchedOff) {
  TWindowHarness h;
  Plug({kFront});
  // An empty TScriptedControl gives the node a flash LED mode control; without it the node has no
  // torch.
  Io->Nodes[kFront].FlashLedMode = TScriptedControl{};
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_EQ(Running(), 1);
    EXPECT_EQ(Io->Nodes[kFront].FlashLedMode->Value, V4L2_FLASH_LED_MODE_TORCH);
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(Io->Nodes[kFront].FlashLedMode->Value, V4L2_FLASH_LED_MODE_NONE);
  });
  EXPECT_TRUE(Dialogs(h).empty());
}

// A tablet lists its front camera first and keeps the lamp by the rear one.
TEST_F(V4l2Window, TheSwitchDrivesTheFirstCameraThatHasATorch) {
  TWindowHarness h;
  Plug({kFront, kRear});
  // Only the rear node has the control, so the switch moves the component onto kRear even though
  // kFront is listed first.
  Io->Nodes[kRear].FlashLedMode = TScriptedControl{};
  h.Run([&](headless::THeadlessWindow& window) {
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
    EXPECT_EQ(Io->Nodes[kRear].FlashLedMode->Value, V4L2_FLASH_LED_MODE_TORCH);
    EXPECT_EQ(h.Form->Camera->Device()->UniqueID(), kRear);
    TWindowHarness::ClickOn(window, *h.Form->swTorche);
  });
  // Checked after Run returns, once the second click has switched the torch off.
  EXPECT_EQ(Running(), 0);
  EXPECT_TRUE(Dialogs(h).empty());
}

}  // namespace
