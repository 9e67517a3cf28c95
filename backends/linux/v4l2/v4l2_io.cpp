/*
 * Implements the system seam with the POSIX calls: open and ioctl are retried while a signal
 * interrupts them, every failure comes back as a negative errno value, and a failed mapping comes
 * back as nullptr.
 */
#include "backends/linux/v4l2/v4l2_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace v4l2 {

int TSystemV4l2Io::Open(const std::string& path, int flags) {
  int fd;
  // O_CLOEXEC keeps the descriptor out of any program that this process starts.
  do fd = ::open(path.c_str(), flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

void TSystemV4l2Io::Close(int fd) { ::close(fd); }

int TSystemV4l2Io::Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ::ioctl(fd, request, arg);
  while (r < 0 && errno == EINTR);
  return r < 0 ? -errno : r;
}

void* TSystemV4l2Io::Mmap(std::size_t length, int fd, std::int64_t offset) {
  void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(offset));
  return address == MAP_FAILED ? nullptr : address;
}

void TSystemV4l2Io::Munmap(void* address, std::size_t length) { ::munmap(address, length); }

}  // namespace v4l2
