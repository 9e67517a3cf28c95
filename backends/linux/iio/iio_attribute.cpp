/*
 * Reads short sysfs files and turns their text into finite doubles. ReadAttributeText reads the
 * whole file up to a fixed limit and sorts failures into Missing or Invalid. ParseAttributeText
 * trims the text and accepts only an optional minus sign followed by a fixed-notation number.
 * ReadAttribute chains the two and maps a parse failure to Invalid.
 */
#include "backends/linux/iio/iio_attribute.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace iio {

namespace {

// Longer than any number the kernel prints for a channel.
constexpr std::size_t MaxAttributeLength = 64;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrimAttributeText(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> ParseAttributeText(std::string_view text) {
  text = TrimAttributeText(text);
  // from_chars alone would take "inf", "nan" and a leading dot; the kernel
  // writes none of them.
  std::size_t firstDigit = !text.empty() && text.front() == '-' ? 1 : 0;
  // Example: "", "-", ".5" and "+1" all fail here, since no digit stands right after the optional
  // minus.
  if (firstDigit >= text.size() || !IsDigit(text[firstDigit])) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  // Fixed format takes no exponent: for "1e3" parsing stops at 'e', ptr differs from end, and the
  // text is rejected.
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

TAttributeText ReadAttributeText(const std::string& path) {
  TAttributeText result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Only a missing path component counts as Missing; a permission error or any other failure is
    // Invalid.
    result.Status = errno == ENOENT || errno == ENOTDIR ? TAttributeStatus::Missing : TAttributeStatus::Invalid;
    return result;
  }
  // One byte beyond the limit tells a too-long file apart: with 64 allowed, reading 65 bytes ends
  // the loop and the check below rejects it.
  char buffer[MaxAttributeLength + 1];
  std::size_t length = 0;
  bool failed = false;
  while (length < sizeof buffer) {
    ssize_t n = ::read(fd, buffer + length, sizeof buffer - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    // Zero means end of file and ends the loop; a read error also stops it, with failed set.
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed || length > MaxAttributeLength) {
    result.Status = TAttributeStatus::Invalid;
    return result;
  }
  result.Status = TAttributeStatus::Ok;
  result.Text.assign(buffer, length);
  return result;
}

TAttributeValue ReadAttribute(const std::string& path) {
  TAttributeText text = ReadAttributeText(path);
  if (text.Status != TAttributeStatus::Ok) return {text.Status, 0};
  std::optional<double> value = ParseAttributeText(text.Text);
  if (!value) return {TAttributeStatus::Invalid, 0};
  return {TAttributeStatus::Ok, *value};
}

}  // namespace iio
