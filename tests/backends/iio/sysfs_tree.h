/*
 * Builds a scratch directory laid out as bus/iio/devices/iio:deviceN with attribute files inside,
 * and deletes it all in the destructor. Tests create devices with AddDevice, change or delete
 * attributes with Set or Write, and pass Root() to the code under test. Copying is deleted, so
 * exactly one object owns and removes each directory.
 */
#pragma once
// A throw-away sysfs tree under /tmp holding IIO devices, for tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace iio_test {

// Attribute file name to its text; nullopt removes the file.
using TAttributes = std::map<std::string, std::optional<std::string>>;

class TSysfsTree {
public:
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer and creates a unique
  // directory. Failure throws instead of leaving an empty root.
  TSysfsTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veloria-iio-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FRoot = pattern;
  }
  // Errors are collected and ignored so that the destructor never throws.
  ~TSysfsTree() {
    std::error_code ignored;
    std::filesystem::remove_all(FRoot, ignored);
  }
  TSysfsTree(const TSysfsTree&) = delete;
  TSysfsTree& operator=(const TSysfsTree&) = delete;

  std::string Root() const { return FRoot.string(); }
  std::filesystem::path DevicesDir() const { return FRoot / "bus" / "iio" / "devices"; }
  std::filesystem::path DeviceDir(int number) const { return DevicesDir() / ("iio:device" + std::to_string(number)); }

  // Creates the device directory first, since Write cannot create it. The name file ends in a
  // newline, as a sysfs attribute does.
  void AddDevice(int number, const std::string& name, const TAttributes& attributes) {
    std::filesystem::create_directories(DeviceDir(number));
    Write(number, "name", name + "\n");
    Set(number, attributes);
  }
  void Set(int number, const TAttributes& attributes) {
    for (const auto& [file, text] : attributes) {
      if (text)
        Write(number, file, *text);
      else
        std::filesystem::remove(DeviceDir(number) / file);
    }
  }
  // Binary mode with truncation replaces any earlier content byte for byte. Writing into a device
  // number that was never added fails to open and throws.
  void Write(int number, const std::string& file, const std::string& text) {
    std::ofstream out(DeviceDir(number) / file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file);
  }
  // Deletes the whole device directory. Later writes to that number throw until AddDevice runs
  // again.
  void RemoveDevice(int number) { std::filesystem::remove_all(DeviceDir(number)); }

private:
  std::filesystem::path FRoot;
};

}  // namespace iio_test
