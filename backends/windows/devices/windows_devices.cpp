// The machine's devices as sensor and camera sources of the Windows program.
// Registration only records the sources; nothing reaches a COM object or
// loads Media Foundation until the window asks for a sensor or the camera.
//
// The Location API is first: the location component takes the first
// location sensor that the manager lists.

#include "backends/windows/location/location_api_source.h"
#include "backends/windows/mediafoundation/mf_provider.h"
#include "backends/windows/sensorapi/sensor_api_source.h"

namespace {

const bool registered = [] {
  location_api::RegisterLocationApiSource();
  sensor_api::RegisterSensorApiSource();
  media_foundation::RegisterMediaFoundationCaptureDevices();
  return true;
}();

}  // namespace
