/*
 * Implements the scripted V4L2 seam. Open hands out a real eventfd for each scripted node. Ioctl
 * and Mmap map the descriptor back to its node and answer from that node's script. Each call is
 * appended to Log. FOpen links descriptors to node paths, FMappings owns the fake buffer memory by
 * address, and FIoctlPaths records which node each ioctl reached. Failures come back as negative
 * errno values.
 */
#include "tests/backends/v4l2/scripted_io.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace v4l2_test {

namespace {

// These names appear in Log and serve as keys of TScriptedNode::Failing, so Failing["S_FMT"]
// matches the S_FMT request. Requests not listed here share the name "UNKNOWN".
const char* IoctlName(unsigned long request) {
  switch (request) {
    case VIDIOC_QUERYCAP: return "QUERYCAP";
    case VIDIOC_G_FMT: return "G_FMT";
    case VIDIOC_S_FMT: return "S_FMT";
    case VIDIOC_REQBUFS: return "REQBUFS";
    case VIDIOC_QUERYBUF: return "QUERYBUF";
    case VIDIOC_QBUF: return "QBUF";
    case VIDIOC_DQBUF: return "DQBUF";
    case VIDIOC_STREAMON: return "STREAMON";
    case VIDIOC_STREAMOFF: return "STREAMOFF";
    case VIDIOC_QUERYCTRL: return "QUERYCTRL";
    case VIDIOC_S_EXT_CTRLS: return "S_EXT_CTRLS";
    case VIDIOC_S_CTRL: return "S_CTRL";
    default: return "UNKNOWN";
  }
}

// Size of every fake buffer. Offsets are index times this size, for example index 2 gives 8192.
constexpr std::uint32_t kBufferSize = 4096;

}  // namespace

// Closes any descriptors a test left open. These closes are not logged.
TScriptedIo::~TScriptedIo() {
  for (auto& [fd, path] : FOpen) ::close(fd);
}

// The open is logged before the lookup, so failed opens appear in Log too. The flags are ignored.
int TScriptedIo::Open(const std::string& path, int) {
  Log.push_back("open " + path);
  auto it = Nodes.find(path);
  // An unscripted path gives -ENOENT. A scripted OpenError comes back negated.
  if (it == Nodes.end()) return -ENOENT;
  if (it->second.OpenError) return -it->second.OpenError;
  // The eventfd counter starts at 0, so the descriptor is not readable until SignalFrame writes to
  // it.
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return -errno;
  FOpen[fd] = path;
  return fd;
}

// Only descriptors from Open are closed and forgotten. Anything else is logged and left alone.
void TScriptedIo::Close(int fd) {
  auto it = FOpen.find(fd);
  if (it == FOpen.end()) {
    Log.push_back("close of an unknown descriptor");
    return;
  }
  Log.push_back("close " + it->second);
  ::close(fd);
  FOpen.erase(it);
}

// Adds 1 to the counter of every descriptor open on path, which makes it readable to a poll. How
// many frames dequeue depends on ReadyFrames, not on this counter.
void TScriptedIo::SignalFrame(const std::string& path) {
  for (auto& [fd, p] : FOpen)
    if (p == path) {
      std::uint64_t one = 1;
      if (::write(fd, &one, sizeof one) != sizeof one) Log.push_back("signal failed");
    }
}

// Returns the ioctl names that reached path, in call order.
std::vector<std::string> TScriptedIo::IoctlsOn(const std::string& path) const {
  std::vector<std::string> names;
  for (auto& [p, name] : FIoctlPaths)
    if (p == path) names.push_back(name);
  return names;
}

// The name is logged before the descriptor check, so ioctls on unknown descriptors still appear in
// Log. Only those on open descriptors go into FIoctlPaths. A Failing entry takes precedence over
// any scripted answer.
int TScriptedIo::Ioctl(int fd, unsigned long request, void* arg) {
  const std::string name = IoctlName(request);
  Log.push_back(name);
  auto open = FOpen.find(fd);
  if (open == FOpen.end()) return -EBADF;
  FIoctlPaths.emplace_back(open->second, name);
  TScriptedNode& node = Nodes.at(open->second);
  auto failing = node.Failing.find(name);
  if (failing != node.Failing.end()) return -failing->second;
  return Answer(node, request, arg);
}

// A node without single-plane capture capability is treated as multi-planar. Requests carrying the
// other buffer type get -EINVAL.
int TScriptedIo::Answer(TScriptedNode& node, unsigned long request, void* arg) {
  const bool mplane = !(node.Capabilities & V4L2_CAP_VIDEO_CAPTURE);
  const std::uint32_t type = mplane ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE;
  switch (request) {
    // The struct is zeroed first. The card name is copied to at most size minus one bytes, so it
    // stays NUL-terminated.
    case VIDIOC_QUERYCAP: {
      auto* caps = static_cast<v4l2_capability*>(arg);
      *caps = {};
      std::strncpy(reinterpret_cast<char*>(caps->card), node.Card.c_str(), sizeof caps->card - 1);
      caps->device_caps = node.Capabilities;
      // The DEVICE_CAPS bit is added to capabilities, and device_caps holds exactly the node's
      // scripted capabilities.
      caps->capabilities = node.Capabilities | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    // Both calls need the matching buffer type. G_FMT fills a fixed 640x480 YUYV format, and S_FMT
    // accepts any format.
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT: {
      auto* format = static_cast<v4l2_format*>(arg);
      if (format->type != type) return -EINVAL;
      if (request == VIDIOC_G_FMT) {
        format->fmt.pix.width = 640;
        format->fmt.pix.height = 480;
        format->fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
      }
      return 0;
    }
    // The count is clamped to BuffersGranted, so asking for 8 with 4 granted gives 4. A request
    // with count 0 leaves BuffersAllocated at 0, which is how tests see buffers freed.
    case VIDIOC_REQBUFS: {
      auto* request = static_cast<v4l2_requestbuffers*>(arg);
      if (request->type != type || request->memory != V4L2_MEMORY_MMAP) return -EINVAL;
      if (request->count > node.BuffersGranted) request->count = node.BuffersGranted;
      node.BuffersAllocated = request->count;
      return 0;
    }
    // A multi-planar query needs a planes array with at least one entry. It reports a single plane
    // at offset index × 4096.
    case VIDIOC_QUERYBUF: {
      auto* buffer = static_cast<v4l2_buffer*>(arg);
      if (buffer->type != type) return -EINVAL;
      if (mplane) {
        if (!buffer->m.planes || buffer->length < 1) return -EINVAL;
        buffer->length = 1;
        buffer->m.planes[0].length = kBufferSize;
        buffer->m.planes[0].m.mem_offset = buffer->index * kBufferSize;
      } else {
        buffer->length = kBufferSize;
        buffer->m.offset = buffer->index * kBufferSize;
      }
      return 0;
    }
    // DequeueError takes precedence. With no frames ready the call gives -EAGAIN, otherwise each
    // success uses up one of ReadyFrames.
    case VIDIOC_DQBUF:
      if (node.DequeueError) return -node.DequeueError;
      if (node.ReadyFrames == 0) return -EAGAIN;
      --node.ReadyFrames;
      return 0;
    case VIDIOC_QBUF:
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
      return 0;
    // Only the flash LED mode control is described, and only when the node scripts one. Any other
    // query gets -EINVAL.
    case VIDIOC_QUERYCTRL: {
      auto* query = static_cast<v4l2_queryctrl*>(arg);
      if (query->id != V4L2_CID_FLASH_LED_MODE || !node.FlashLedMode) return -EINVAL;
      query->type = V4L2_CTRL_TYPE_MENU;
      query->flags = node.FlashLedMode->Flags;
      query->minimum = node.FlashLedMode->Minimum;
      query->maximum = node.FlashLedMode->Maximum;
      return 0;
    }
    // ExtControlsError is checked first. After that the call needs the flash class, exactly one
    // control, and the LED mode id.
    case VIDIOC_S_EXT_CTRLS: {
      if (node.ExtControlsError) return -node.ExtControlsError;
      auto* controls = static_cast<v4l2_ext_controls*>(arg);
      if (controls->ctrl_class != V4L2_CTRL_CLASS_FLASH || controls->count != 1 || !node.FlashLedMode ||
          controls->controls[0].id != V4L2_CID_FLASH_LED_MODE)
        return -EINVAL;
      node.FlashLedMode->Value = controls->controls[0].value;
      return 0;
    }
    // The single-control path stores the value the same way as the extended path, after its own
    // scripted error.
    case VIDIOC_S_CTRL: {
      if (node.SingleControlError) return -node.SingleControlError;
      auto* control = static_cast<v4l2_control*>(arg);
      if (control->id != V4L2_CID_FLASH_LED_MODE || !node.FlashLedMode) return -EINVAL;
      node.FlashLedMode->Value = control->value;
      return 0;
    }
    // Requests without a scripted answer get -ENOTTY.
    default:
      return -ENOTTY;
  }
}

// The offset is ignored. An unknown descriptor or a Failing["mmap"] entry gives nullptr.
void* TScriptedIo::Mmap(std::size_t length, int fd, std::int64_t) {
  Log.push_back("mmap");
  auto open = FOpen.find(fd);
  if (open == FOpen.end()) return nullptr;
  auto failing = Nodes.at(open->second).Failing.find("mmap");
  if (failing != Nodes.at(open->second).Failing.end()) return nullptr;
  // The vector's heap buffer moves into FMappings without reallocating, so the returned address
  // stays valid until Munmap erases it.
  std::vector<char> memory(length);
  void* address = memory.data();
  FMappings[address] = std::move(memory);
  return address;
}

// Frees only a mapping whose address and length both match. A mismatch is logged and the memory is
// kept.
void TScriptedIo::Munmap(void* address, std::size_t length) {
  Log.push_back("munmap");
  auto it = FMappings.find(address);
  if (it == FMappings.end() || it->second.size() != length) {
    Log.push_back("munmap of an unknown mapping");
    return;
  }
  FMappings.erase(it);
}

}  // namespace v4l2_test
