#pragma once
// A V4L2 video capture node as a capture device. Capturing streams into a few
// memory-mapped buffers and hands every frame straight back to the driver:
// nothing shows the picture, the capture only keeps the camera (and a lamp
// that needs a running sensor) awake. The torch is the flash LED control in
// torch mode, on the node itself or on a sub-device of the same camera.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/linux/v4l2/v4l2_io.h"
#include "media/capture_device.h"
#include "rtl/main_thread.h"

namespace v4l2 {

class TV4l2CaptureDevice : public media::TCaptureDevice {
public:
  // subdevices: the sub-device nodes of the same camera, where a flash
  // chip has its controls.
  TV4l2CaptureDevice(std::shared_ptr<IV4l2Io> io, std::string nodePath, std::string name,
                     std::vector<std::string> subdevices = {});
  ~TV4l2CaptureDevice() override;

  const std::vector<std::string>& Subdevices() const { return FSubdevices; }
  // Asks the hardware each time: a node may vanish.
  bool HasTorch() const override;
  bool AccessRefused() const override { return FAccessRefused; }

  // Hands every ready frame back to the driver; the loop calls it when the
  // node is readable.
  void DrainFrames();
  std::uint64_t FramesDropped() const { return FFramesDropped; }

protected:
  bool DoStartCapture() override;
  void DoStopCapture() override;
  void DoSetTorchMode(media::TTorchMode mode) override;

private:
  struct TMapping {
    void* Address;
    std::size_t Length;
  };
  class TNodeHandle;

  // Opens the capture node, noting whether the system refused it.
  int OpenNode() const;
  bool Negotiate();
  bool MapBuffers();
  void Release();
  std::optional<TNodeHandle> OpenTorchNode() const;
  static bool CarriesTorch(IV4l2Io& io, int fd);

  std::shared_ptr<IV4l2Io> FIo;
  std::string FNodePath;
  std::vector<std::string> FSubdevices;
  int FFd = -1;
  std::uint32_t FBufferType = 0;
  std::uint32_t FBufferCount = 0;
  bool FBuffersRequested = false;
  bool FStreaming = false;
  std::vector<TMapping> FMappings;
  rtl::IMainThreadServices* FLoop = nullptr;
  rtl::TLoopSource FWatch = 0;
  std::uint64_t FFramesDropped = 0;
  mutable bool FAccessRefused = false;
};

// Whether an open failed because the user may not use the node.
bool IsRefusal(int openResult);

}  // namespace v4l2
