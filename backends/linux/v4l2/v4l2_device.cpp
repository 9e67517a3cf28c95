#include "backends/linux/v4l2/v4l2_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>

#include <cerrno>

namespace v4l2 {

namespace {

constexpr std::uint32_t kWantedBuffers = 4;
// A node that vanished or refused the value; the dialog appends the full stop.
constexpr const char* kNoAnswer = "La torche de ce périphérique ne répond pas";

bool IsMultiPlanar(std::uint32_t type) { return type == V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE; }

// A buffer description with room for its planes when the type has them.
struct TBufferQuery {
  v4l2_buffer Buffer{};
  v4l2_plane Planes[VIDEO_MAX_PLANES]{};

  TBufferQuery(std::uint32_t type, std::uint32_t index) {
    Buffer.type = type;
    Buffer.memory = V4L2_MEMORY_MMAP;
    Buffer.index = index;
    if (IsMultiPlanar(type)) {
      Buffer.m.planes = Planes;
      Buffer.length = VIDEO_MAX_PLANES;
    }
  }
  TBufferQuery(const TBufferQuery&) = delete;
  TBufferQuery& operator=(const TBufferQuery&) = delete;
};

}  // namespace

// A node descriptor that is either the open capture descriptor, borrowed, or
// opened just for one question and closed afterwards.
class TV4l2CaptureDevice::TNodeHandle {
public:
  TNodeHandle(IV4l2Io& io, int fd, bool owned) : FIo(&io), FFd(fd), FOwned(owned) {}
  TNodeHandle(TNodeHandle&& other) noexcept : FIo(other.FIo), FFd(other.FFd), FOwned(other.FOwned) {
    other.FOwned = false;
  }
  TNodeHandle& operator=(TNodeHandle&&) = delete;
  ~TNodeHandle() {
    if (FOwned) FIo->Close(FFd);
  }
  int Fd() const { return FFd; }

private:
  IV4l2Io* FIo;
  int FFd;
  bool FOwned;
};

TV4l2CaptureDevice::TV4l2CaptureDevice(std::shared_ptr<IV4l2Io> io, std::string nodePath, std::string name,
                                       std::vector<std::string> subdevices)
    : TCaptureDevice(nodePath, std::move(name)),
      FIo(std::move(io)),
      FNodePath(std::move(nodePath)),
      FSubdevices(std::move(subdevices)) {}

TV4l2CaptureDevice::~TV4l2CaptureDevice() { StopCapture(); }

bool IsRefusal(int openResult) { return openResult == -EACCES || openResult == -EPERM; }

int TV4l2CaptureDevice::OpenNode() const {
  const int fd = FIo->Open(FNodePath, O_RDWR | O_NONBLOCK);
  FAccessRefused = IsRefusal(fd);
  return fd;
}

bool TV4l2CaptureDevice::DoStartCapture() {
  const int fd = OpenNode();
  if (fd < 0) return false;
  FFd = fd;
  if (!Negotiate() || !MapBuffers()) {
    Release();
    return false;
  }
  std::uint32_t type = FBufferType;
  if (FIo->Ioctl(FFd, VIDIOC_STREAMON, &type) < 0) {
    Release();
    return false;
  }
  FStreaming = true;
  // Without a loop (a tool, a test) the driver simply runs out of buffers.
  if (rtl::HasMainThread()) {
    FLoop = &rtl::MainThread();
    FWatch = FLoop->WatchDescriptor(FFd, [this] { DrainFrames(); });
  }
  return true;
}

// Keeps whatever format the driver offers: any picture will do, as none is
// shown, and a format the driver chose itself is one it can deliver.
bool TV4l2CaptureDevice::Negotiate() {
  v4l2_capability caps{};
  if (FIo->Ioctl(FFd, VIDIOC_QUERYCAP, &caps) < 0) return false;
  const std::uint32_t deviceCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  if (deviceCaps & V4L2_CAP_VIDEO_CAPTURE)
    FBufferType = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  else if (deviceCaps & V4L2_CAP_VIDEO_CAPTURE_MPLANE)
    FBufferType = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
  else
    return false;
  if (!(deviceCaps & V4L2_CAP_STREAMING)) return false;

  v4l2_format format{};
  format.type = FBufferType;
  if (FIo->Ioctl(FFd, VIDIOC_G_FMT, &format) < 0) return false;
  return FIo->Ioctl(FFd, VIDIOC_S_FMT, &format) >= 0;
}

bool TV4l2CaptureDevice::MapBuffers() {
  v4l2_requestbuffers request{};
  request.count = kWantedBuffers;
  request.type = FBufferType;
  request.memory = V4L2_MEMORY_MMAP;
  if (FIo->Ioctl(FFd, VIDIOC_REQBUFS, &request) < 0) return false;
  FBuffersRequested = true;
  FBufferCount = request.count;
  if (FBufferCount == 0) return false;

  for (std::uint32_t i = 0; i < FBufferCount; ++i) {
    TBufferQuery query(FBufferType, i);
    if (FIo->Ioctl(FFd, VIDIOC_QUERYBUF, &query.Buffer) < 0) return false;
    const std::uint32_t planes = IsMultiPlanar(FBufferType) ? query.Buffer.length : 1;
    if (planes > VIDEO_MAX_PLANES) return false;
    for (std::uint32_t p = 0; p < planes; ++p) {
      const std::size_t length = IsMultiPlanar(FBufferType) ? query.Planes[p].length : query.Buffer.length;
      const std::uint32_t offset = IsMultiPlanar(FBufferType) ? query.Planes[p].m.mem_offset : query.Buffer.m.offset;
      void* address = FIo->Mmap(length, FFd, offset);
      if (!address) return false;
      FMappings.push_back({address, length});
    }
    TBufferQuery queue(FBufferType, i);
    if (IsMultiPlanar(FBufferType)) queue.Buffer.length = planes;
    if (FIo->Ioctl(FFd, VIDIOC_QBUF, &queue.Buffer) < 0) return false;
  }
  return true;
}

void TV4l2CaptureDevice::DrainFrames() {
  if (FFd < 0) return;
  // At most one round of the buffers, so a driver that always has a frame
  // cannot hold the loop.
  for (std::uint32_t i = 0; i < FBufferCount; ++i) {
    TBufferQuery frame(FBufferType, 0);
    const int r = FIo->Ioctl(FFd, VIDIOC_DQBUF, &frame.Buffer);
    if (r == -EAGAIN) return;
    if (r < 0 || FIo->Ioctl(FFd, VIDIOC_QBUF, &frame.Buffer) < 0) {
      // Unplugged or broken: give everything back; the device reads as
      // stopped and a later start tries afresh.
      Release();
      CaptureLost();
      return;
    }
    ++FFramesDropped;
  }
}

void TV4l2CaptureDevice::DoStopCapture() { Release(); }

void TV4l2CaptureDevice::Release() {
  // The loop may already be gone at process end; its watches went with it.
  if (FWatch && rtl::HasMainThread() && &rtl::MainThread() == FLoop) FLoop->Remove(FWatch);
  FWatch = 0;
  FLoop = nullptr;
  if (FFd < 0) return;
  if (FStreaming) {
    std::uint32_t type = FBufferType;
    FIo->Ioctl(FFd, VIDIOC_STREAMOFF, &type);
    FStreaming = false;
  }
  for (auto& mapping : FMappings) FIo->Munmap(mapping.Address, mapping.Length);
  FMappings.clear();
  if (FBuffersRequested) {
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = FBufferType;
    request.memory = V4L2_MEMORY_MMAP;
    FIo->Ioctl(FFd, VIDIOC_REQBUFS, &request);
    FBuffersRequested = false;
  }
  FBufferCount = 0;
  FIo->Close(FFd);
  FFd = -1;
}

bool TV4l2CaptureDevice::CarriesTorch(IV4l2Io& io, int fd) {
  v4l2_queryctrl query{};
  query.id = V4L2_CID_FLASH_LED_MODE;
  if (io.Ioctl(fd, VIDIOC_QUERYCTRL, &query) < 0) return false;
  return !(query.flags & V4L2_CTRL_FLAG_DISABLED) && query.minimum <= V4L2_FLASH_LED_MODE_NONE &&
         query.maximum >= V4L2_FLASH_LED_MODE_TORCH;
}

// The capture node is asked first, then the camera's sub-devices; a node not
// open now is opened just for the question.
std::optional<TV4l2CaptureDevice::TNodeHandle> TV4l2CaptureDevice::OpenTorchNode() const {
  if (FFd >= 0) {
    TNodeHandle node(*FIo, FFd, false);
    if (CarriesTorch(*FIo, node.Fd())) return node;
  } else {
    const int fd = OpenNode();
    if (fd >= 0) {
      TNodeHandle node(*FIo, fd, true);
      if (CarriesTorch(*FIo, node.Fd())) return node;
    }
  }
  for (const std::string& path : FSubdevices) {
    const int fd = FIo->Open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) continue;
    TNodeHandle node(*FIo, fd, true);
    if (CarriesTorch(*FIo, node.Fd())) return node;
  }
  return std::nullopt;
}

bool TV4l2CaptureDevice::HasTorch() const { return OpenTorchNode().has_value(); }

void TV4l2CaptureDevice::DoSetTorchMode(media::TTorchMode mode) {
  if (mode == media::TTorchMode::ModeAuto)
    throw media::ECaptureDeviceException("Ce périphérique n'a pas de mode automatique pour la torche");
  auto node = OpenTorchNode();
  if (!node) throw media::ECaptureDeviceException(kNoAnswer);

  const std::int32_t value = mode == media::TTorchMode::ModeOn ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE;
  v4l2_ext_control control{};
  control.id = V4L2_CID_FLASH_LED_MODE;
  control.value = value;
  v4l2_ext_controls controls{};
  controls.ctrl_class = V4L2_CTRL_CLASS_FLASH;
  controls.count = 1;
  controls.controls = &control;
  int r = FIo->Ioctl(node->Fd(), VIDIOC_S_EXT_CTRLS, &controls);
  // Older drivers and sub-devices know only the single-control call.
  if (r == -ENOTTY || r == -EINVAL) {
    v4l2_control single{};
    single.id = V4L2_CID_FLASH_LED_MODE;
    single.value = value;
    r = FIo->Ioctl(node->Fd(), VIDIOC_S_CTRL, &single);
  }
  if (r < 0) throw media::ECaptureDeviceException(kNoAnswer);
}

}  // namespace v4l2
