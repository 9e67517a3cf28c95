#pragma once
// Cuts a byte stream into lines, with a bound on a line's length.
//
// A peer decides what it sends; a line longer than the bound would make the
// buffer grow without end, so such a line is dropped whole (up to and with
// its newline) and framing resumes with the next one. Bytes are kept only
// until their line is taken, so the memory held stays below the bound plus
// what one Append brought.

#include <cstddef>
#include <string>
#include <string_view>

namespace gpsd {

class TLineFramer {
public:
  explicit TLineFramer(std::size_t maxLineBytes) : FMaxLineBytes(maxLineBytes) {}

  void Append(std::string_view bytes);
  // Takes the next complete line, without its "\n" or "\r\n"; false when no
  // complete line is buffered.
  bool Next(std::string& line);
  // Forgets everything buffered, as for a new connection.
  void Clear();

  std::size_t Buffered() const { return FBuffer.size() - FStart; }

private:
  std::size_t FMaxLineBytes;
  std::string FBuffer;
  std::size_t FStart = 0;  // where the first line not yet taken begins
  bool FDropping = false;  // inside a line already found too long
};

}  // namespace gpsd
