#include "backends/linux/v4l2/v4l2_provider.h"

#include <fcntl.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "backends/linux/v4l2/v4l2_device.h"

namespace v4l2 {

namespace fs = std::filesystem;

namespace {

// The N of "prefixN", or -1 when the name is not of that form.
long NodeNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  long n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Node names of that prefix under dir, in ascending number.
std::vector<std::string> NumberedNodes(const std::string& dir, const std::string& prefix) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    long n = NodeNumber(name, prefix);
    if (n >= 0) found.emplace_back(n, std::move(name));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [n, name] : found) names.push_back(std::move(name));
  return names;
}

std::string CardText(const v4l2_capability& caps) {
  const char* card = reinterpret_cast<const char*>(caps.card);
  return std::string(card, strnlen(card, sizeof caps.card));
}

// Whether one device directory lies at or below another.
bool IsAtOrBelow(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

}  // namespace

TV4l2DeviceProvider::TV4l2DeviceProvider(std::shared_ptr<IV4l2Io> io, std::string devRoot, std::string sysRoot)
    : FIo(std::move(io)), FDevRoot(std::move(devRoot)), FSysRoot(std::move(sysRoot)) {}

std::vector<std::unique_ptr<media::TCaptureDevice>> TV4l2DeviceProvider::Enumerate() {
  std::vector<std::unique_ptr<media::TCaptureDevice>> devices;
  const std::vector<std::string> subdevices = NumberedNodes(FDevRoot, "v4l-subdev");
  for (const std::string& name : NumberedNodes(FDevRoot, "video")) {
    const std::string path = FDevRoot + "/" + name;
    std::string card = CaptureCardName(path);
    if (card.empty()) continue;
    devices.push_back(std::make_unique<TV4l2CaptureDevice>(FIo, path, std::move(card),
                                                           SubdevicesOf(name, subdevices)));
  }
  return devices;
}

std::string TV4l2DeviceProvider::CaptureCardName(const std::string& path) {
  const int fd = FIo->Open(path, O_RDWR | O_NONBLOCK);
  // A node the user may not open is kept, under its path, so that the torch
  // switch can say that access was refused rather than that nothing is there.
  if (IsRefusal(fd)) return path;
  if (fd < 0) return {};
  v4l2_capability caps{};
  const int r = FIo->Ioctl(fd, VIDIOC_QUERYCAP, &caps);
  FIo->Close(fd);
  if (r < 0) return {};
  // A camera's metadata node shares the card's capabilities; its own are in
  // device_caps.
  const std::uint32_t deviceCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  if (!(deviceCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) return {};
  std::string card = CardText(caps);
  return card.empty() ? path : card;
}

// A flash chip registers as a sub-device of the camera's own device or of a
// device beneath it (an LED driver on the camera's bus), or the capture node
// hangs below the sub-device's device; the device links in sysfs tell.
std::vector<std::string> TV4l2DeviceProvider::SubdevicesOf(const std::string& nodeName,
                                                           const std::vector<std::string>& subdevices) const {
  const fs::path classDir = fs::path(FSysRoot) / "class" / "video4linux";
  std::vector<std::string> found;
  std::error_code ec;
  const fs::path nodeDevice = fs::canonical(classDir / nodeName / "device", ec);
  if (ec) return found;
  for (const std::string& sub : subdevices) {
    const fs::path subDevice = fs::canonical(classDir / sub / "device", ec);
    if (ec) continue;
    if (IsAtOrBelow(subDevice, nodeDevice) || IsAtOrBelow(nodeDevice, subDevice)) found.push_back(FDevRoot + "/" + sub);
  }
  return found;
}

void RegisterV4l2CaptureDevices(const std::string& devRoot, const std::string& sysRoot) {
  media::TCaptureDeviceManager::Current().AddProvider(
      std::make_unique<TV4l2DeviceProvider>(std::make_shared<TSystemV4l2Io>(), devRoot, sysRoot));
}

}  // namespace v4l2
