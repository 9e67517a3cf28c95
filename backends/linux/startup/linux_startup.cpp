// What the Linux program links in: GTK for windows and the message loop,
// and the machine's devices as sensor and camera sources. Registration only
// records factories and sources; nothing touches a device until the window
// asks for it.

#include <memory>

#include "backends/linux/gpsd/gpsd_location_source.h"
#include "backends/linux/gtk/gtk_platform.h"
#include "backends/linux/iio/iio_sensor_source.h"
#include "backends/linux/v4l2/v4l2_provider.h"
#include "fmx/forms.h"

namespace {

const bool registered = [] {
  fmx::RegisterPlatformFactory([] { return std::make_unique<linux_gtk::TGtkPlatform>(); });
  iio::RegisterIioSensorSource();
  gpsd::RegisterGpsdLocationSource();
  v4l2::RegisterV4l2CaptureDevices();
  return true;
}();

}  // namespace
