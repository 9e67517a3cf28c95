#pragma once
// A V4L2 seam that plays scripted device nodes. Descriptors are real eventfds,
// so a message loop can watch them and a test can make a node readable.

#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backends/linux/v4l2/v4l2_io.h"

namespace v4l2_test {

struct TScriptedControl {
  std::uint32_t Flags = 0;
  std::int32_t Minimum = V4L2_FLASH_LED_MODE_NONE;
  std::int32_t Maximum = V4L2_FLASH_LED_MODE_TORCH;
  std::int32_t Value = V4L2_FLASH_LED_MODE_NONE;
};

struct TScriptedNode {
  // Device capabilities; the node reports them as device_caps.
  std::uint32_t Capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::string Card = "Scripted camera";
  int OpenError = 0;
  std::optional<TScriptedControl> FlashLedMode;
  int ExtControlsError = 0;
  int SingleControlError = 0;
  std::uint32_t BuffersGranted = 4;
  std::uint32_t BuffersAllocated = 0;
  int ReadyFrames = 0;
  int DequeueError = 0;
  // Any ioctl by name answering this errno.
  std::map<std::string, int> Failing;
};

class TScriptedIo : public v4l2::IV4l2Io {
public:
  ~TScriptedIo() override;

  int Open(const std::string& path, int flags) override;
  void Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  void* Mmap(std::size_t length, int fd, std::int64_t offset) override;
  void Munmap(void* address, std::size_t length) override;

  // Makes the node's open descriptor readable, as a driver with a frame does.
  void SignalFrame(const std::string& path);

  std::map<std::string, TScriptedNode> Nodes;
  // "open PATH", "close PATH", "mmap", "munmap" and ioctl names.
  std::vector<std::string> Log;
  std::size_t OpenCount() const { return FOpen.size(); }
  std::size_t MappingCount() const { return FMappings.size(); }
  std::vector<std::string> IoctlsOn(const std::string& path) const;

private:
  int Answer(TScriptedNode& node, unsigned long request, void* arg);

  std::map<int, std::string> FOpen;
  std::map<void*, std::vector<char>> FMappings;
  std::vector<std::pair<std::string, std::string>> FIoctlPaths;
};

}  // namespace v4l2_test
