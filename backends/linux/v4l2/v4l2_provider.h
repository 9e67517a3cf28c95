#pragma once
// Lists the machine's V4L2 video capture nodes for the capture device
// manager: /dev/videoN in ascending N, keeping the nodes whose capabilities
// say video capture and those the user may not open, each with the
// sub-devices of the same camera.

#include <memory>
#include <string>
#include <vector>

#include "backends/linux/v4l2/v4l2_io.h"
#include "media/capture_device.h"

namespace v4l2 {

class TV4l2DeviceProvider : public media::ICaptureDeviceProvider {
public:
  TV4l2DeviceProvider(std::shared_ptr<IV4l2Io> io, std::string devRoot = "/dev", std::string sysRoot = "/sys");
  std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override;

private:
  // The card name when the node can capture video, the path when the node
  // refuses to be opened; empty otherwise.
  std::string CaptureCardName(const std::string& path);
  std::vector<std::string> SubdevicesOf(const std::string& nodeName, const std::vector<std::string>& subdevices) const;

  std::shared_ptr<IV4l2Io> FIo;
  std::string FDevRoot;
  std::string FSysRoot;
};

// Adds the V4L2 provider, calling the system, to the process's capture
// device manager; the application calls it once before its window is made.
void RegisterV4l2CaptureDevices(const std::string& devRoot = "/dev", const std::string& sysRoot = "/sys");

}  // namespace v4l2
