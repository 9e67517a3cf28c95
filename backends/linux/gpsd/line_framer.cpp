/*
 * Appended bytes collect in one buffer, Next hands out complete lines starting at FStart, and
 * Append compacts the lines already taken before it adds more.
 */
#include "backends/linux/gpsd/line_framer.h"

namespace gpsd {

void TLineFramer::Append(std::string_view bytes) {
  if (FStart > 0) {
    FBuffer.erase(0, FStart);
    FStart = 0;
  }
  FBuffer.append(bytes);
}

bool TLineFramer::Next(std::string& line) {
  for (;;) {
    const std::size_t end = FBuffer.find('\n', FStart);
    if (end == std::string::npos) {
      // With no newline yet, a tail over the bound is thrown away and FDropping is set. Its
      // remainder, up to its newline, is then skipped.
      if (FDropping || FBuffer.size() - FStart > FMaxLineBytes) {
        FBuffer.clear();
        FStart = 0;
        FDropping = true;
      }
      return false;
    }
    const std::size_t begin = FStart;
    FStart = end + 1;
    if (FDropping) {
      FDropping = false;
      continue;
    }
    std::size_t length = end - begin;
    if (length > 0 && FBuffer[begin + length - 1] == '\r') --length;
    if (length > FMaxLineBytes) continue;
    line.assign(FBuffer, begin, length);
    return true;
  }
}

void TLineFramer::Clear() {
  FBuffer.clear();
  FStart = 0;
  FDropping = false;
}

}  // namespace gpsd
