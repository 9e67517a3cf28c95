#pragma once
// The one seam between the V4L2 backend and the kernel: every open, close,
// ioctl and mapping of a device node goes through it, so tests can script a
// device. Failures come back as a negative errno value, never through errno.

#include <cstddef>
#include <cstdint>
#include <string>

namespace v4l2 {

class IV4l2Io {
public:
  virtual ~IV4l2Io() = default;
  // A descriptor, or -errno.
  virtual int Open(const std::string& path, int flags) = 0;
  virtual void Close(int fd) = 0;
  // The ioctl's result, or -errno.
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  // A shared read-write mapping of the node, or nullptr.
  virtual void* Mmap(std::size_t length, int fd, std::int64_t offset) = 0;
  virtual void Munmap(void* address, std::size_t length) = 0;
};

// Calls the system.
class TSystemV4l2Io : public IV4l2Io {
public:
  int Open(const std::string& path, int flags) override;
  void Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  void* Mmap(std::size_t length, int fd, std::int64_t offset) override;
  void Munmap(void* address, std::size_t length) override;
};

}  // namespace v4l2
