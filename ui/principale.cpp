/*
 * Handles the main window's events. Its switches show the night light, drive the camera lamp,
 * activate the location sensor and enable the weather timer. On creation, each sensor category
 * whose bit is in ScannedSensorCategories is scanned through the sensor manager, and environmental
 * sensors that report temperature, pressure or humidity are stored in three fields and started.
 * Timer ticks read those sensors into labels, and destruction stops them. Location changes fill
 * the latitude, longitude and altitude labels, using the degree text from angle_text. A static
 * registration ties the form description's component and handler names to these members.
 */
#include "ui/principale.h"

#include <cmath>
#include <exception>

#include "rtl/class_registry.h"
#include "rtl/format.h"
#include "sensors/sensor_manager.h"
#include "ui/angle_text.h"

namespace ui {

// Starts null; this file never assigns it.
TForm1* Form1 = nullptr;

using rtl::Format;
using rtl::FormatSettings;
using sensors::TCustomEnvironmentalSensor;

TForm1::TForm1(rtl::TComponent* owner) : fmx::TForm(owner) {}

void TForm1::swVeilleuseSwitch(TObject*) { veilleuse->SetVisible(swVeilleuse->IsChecked()); }

void TForm1::swTorcheSwitch(TObject*) { SetTorch(swTorche->IsChecked()); }

// Only the new coordinates are used; the old ones are ignored.
void TForm1::LocationSensorLocationChanged(TObject*, const TLocationCoord2D&, const TLocationCoord2D& NewLocation) {
  // The position texts always use a full stop; the user's separator comes
  // back on every way out, an error included.
  struct TSeparatorRestorer {
    // Captured when the restorer is built, before the next statement changes the separator, so the
    // user's own separator is what gets put back.
    char32_t Saved = FormatSettings.DecimalSeparator;
    ~TSeparatorRestorer() { FormatSettings.DecimalSeparator = Saved; }
  } restorer;
  FormatSettings.DecimalSeparator = U'.';

  // The labels are blanked before formatting, so if a later Format throws they stay empty instead
  // of showing the previous position.
  lblLongitude->SetText("");
  lblLatitude->SetText("");
  lblAltitude->SetText("");

  const double latitude = NewLocation.Latitude;
  // A latitude of -33.5 gives "33.50 Sud" and "33°30'00"0". Exactly 0 fails the > 0 test and is
  // labelled Sud, and a longitude of 0 is labelled Ouest.
  lblLatitude->SetText("Latitude :  " + Format("%2.2f", std::fabs(latitude)) + (latitude > 0 ? " Nord " : " Sud ") +
                       "\r\n" + "     en DMS : " + DecimalToDMS(latitude));

  const double longitude = NewLocation.Longitude;
  lblLongitude->SetText("Longitude :  " + Format("%2.2f", std::fabs(longitude)) + (longitude > 0 ? " Est" : " Ouest") +
                        "\r\n" + "     en DMS : " + DecimalToDMS(longitude));

  // The altitude comes from the sensor itself, because the event's coordinates carry only latitude
  // and longitude.
  const double altitude = LocationSensor->Sensor()->Altitude();
  lblAltitude->SetText("Altitude :  " + Format("%3.2f", altitude) + " m");
}

void TForm1::swGPSSwitch(TObject*) { LocationSensor->SetActive(swGPS->IsChecked()); }

// The fields are cleared and the manager is activated before any category is scanned, so the scan
// starts from no adopted sensors.
void TForm1::FormCreate(TObject*) {
  FSensorTemperature = nullptr;
  FSensorPression = nullptr;
  FSensorHumidite = nullptr;
  sensors::TSensorManager::Current().Activate();
  // Each ordinal below SensorCategoryCount is turned into a category, and it is scanned only when
  // its bit is set in the mask.
  for (int ordinal = 0; ordinal < sensors::SensorCategoryCount; ++ordinal) {
    const auto category = static_cast<TSensorCategory>(ordinal);
    if (ScannedSensorCategories & sensors::CategoryBit(category)) ScanSensorCategory(category);
  }
}

// Only sensors that were adopted are stopped. A quantity that no sensor reported stays null and is
// skipped.
void TForm1::FormDestroy(TObject*) {
  if (FSensorTemperature) FSensorTemperature->Stop();
  if (FSensorPression) FSensorPression->Stop();
  if (FSensorHumidite) FSensorHumidite->Stop();
}

void TForm1::Timer1Timer(TObject*) { RefreshMeteo(); }

// Readings refresh only on timer ticks, so turning the switch off leaves the labels showing their
// last values.
void TForm1::swMeteoSwitch(TObject*) { Timer1->SetEnabled(swMeteo->IsChecked()); }

// The window's own name for the text; the text itself is a free function
// that the tests reach without a window.
std::string TForm1::DecimalToDMS(double angle) { return DecimalToDMSText(angle); }

// The last environmental sensor in the manager's order that reports a
// quantity is the one kept for it; each adoption starts the sensor.
void TForm1::ScanSensorCategory(TSensorCategory category) {
  const sensors::TSensorArray sensorList = sensors::TSensorManager::Current().GetSensorsByCategory(category);
  for (sensors::TCustomSensor* sensor : sensorList) {
    // The category is checked before the cast, which skips most sensors cheaply. The cast then
    // rejects any sensor that is not of the environmental class.
    if (sensor->Category() != TSensorCategory::Environmental) continue;
    auto* environmental = dynamic_cast<TCustomEnvironmentalSensor*>(sensor);
    if (!environmental) continue;
    const TCustomEnvironmentalSensor::TProperties properties = environmental->AvailableProperties();
    // A sensor that reports several quantities fills several fields and gets Start once for each
    // of them.
    for (int ordinal = 0; ordinal < TCustomEnvironmentalSensor::PropertyCount; ++ordinal) {
      const auto property = static_cast<TCustomEnvironmentalSensor::TProperty>(ordinal);
      if (!properties.Contains(property)) continue;
      switch (property) {
        case TCustomEnvironmentalSensor::TProperty::Temperature:
          FSensorTemperature = sensor;
          sensor->Start();
          break;
        case TCustomEnvironmentalSensor::TProperty::Pressure:
          FSensorPression = sensor;
          sensor->Start();
          break;
        case TCustomEnvironmentalSensor::TProperty::Humidity:
          FSensorHumidite = sensor;
          sensor->Start();
          break;
        // Wind readings are listed so that the switch covers every property, but nothing on the
        // window shows them.
        case TCustomEnvironmentalSensor::TProperty::WindDirection:
        case TCustomEnvironmentalSensor::TProperty::WindSpeed:
          break;
      }
    }
  }
}

// Mirrored sequences: the camera is active before the lamp lights, and the
// lamp is out before the camera is released. A camera that cannot set its
// lamp is released before the error leaves, whichever way the switch went:
// left capturing, it would keep its privacy light on and stay held from
// every other program until Veloria ends.
void TForm1::SetTorch(bool on) {
  struct TReleaseOnError {
    media::TCameraComponent* Camera;
    // The count is taken at entry, so the destructor reacts only to an exception thrown inside
    // this call, even when SetTorch itself runs during unwinding.
    int Pending = std::uncaught_exceptions();
    ~TReleaseOnError() {
      // On a normal return the count is not above Pending, and the camera keeps the state the
      // sequence gave it.
      if (std::uncaught_exceptions() <= Pending) return;
      // The lamp's error is the one the user must read; a second one from
      // releasing the camera would end the process from this destructor.
      try {
        Camera->SetActive(false);
      } catch (...) {
      }
    }
  } releaseOnError{Camera};
  if (on) {
    Camera->SetActive(true);
    Camera->SetTorchMode(media::TTorchMode::ModeOn);
  } else {
    Camera->SetTorchMode(media::TTorchMode::ModeOff);
    Camera->SetActive(false);
  }
}

// Each label is rewritten only when a sensor was adopted for it. For example, 1013.25 shows as
// "Pression: 1013.25 hPa", because the width of 3 is a minimum and never cuts digits.
void TForm1::RefreshMeteo() {
  if (FSensorTemperature) {
    const double value = Environmental(FSensorTemperature).Temperature();
    lblTemperature->SetText("Température: " + Format("%3.2f", value) + " °C");
  }
  if (FSensorPression) {
    const double value = Environmental(FSensorPression).Pressure();
    lblPression->SetText("Pression: " + Format("%3.2f", value) + " hPa");
  }
  if (FSensorHumidite) {
    const double value = Environmental(FSensorHumidite).Humidity();
    lblHumidite->SetText("Humidité: " + Format("%3.2f", value) + "%");
  }
}

// ScanSensorCategory puts only environmental sensors in the three fields.
const TCustomEnvironmentalSensor& TForm1::Environmental(const sensors::TCustomSensor* sensor) {
  return static_cast<const TCustomEnvironmentalSensor&>(*sensor);
}

namespace {

using F = TForm1;
using sensors::TLocationChangedEvent;
using rtl::TNotifyEvent;

// The chain runs during this file's static initialisation. The comma expression discards the
// builder and stores true. Each name string must match the names in the form description, so
// renaming a member means changing its string here too.
const bool registered = (rtl::TRegisterClass<F>("TForm1", "TForm")
                             .RequireEveryField()
                             .Field("BackgroundRect", &F::BackgroundRect)
                             .Field("BackgroundImage", &F::BackgroundImage)
                             .Field("HeaderToolBar", &F::HeaderToolBar)
                             .Field("HeaderBackgroundRect", &F::HeaderBackgroundRect)
                             .Field("HeaderLabel", &F::HeaderLabel)
                             .Field("VertScrollBox1", &F::VertScrollBox1)
                             .Field("layTorche", &F::layTorche)
                             .Field("PrivacyLabel", &F::PrivacyLabel)
                             .Field("swTorche", &F::swTorche)
                             .Field("PrivacyImage", &F::PrivacyImage)
                             .Field("FillRGBEffect2", &F::FillRGBEffect2)
                             .Field("layActiveVeilleuse", &F::layActiveVeilleuse)
                             .Field("CloudLabel", &F::CloudLabel)
                             .Field("swVeilleuse", &F::swVeilleuse)
                             .Field("layActiveGPS", &F::layActiveGPS)
                             .Field("PremiumLabel", &F::PremiumLabel)
                             .Field("swGPS", &F::swGPS)
                             .Field("PremiumImage", &F::PremiumImage)
                             .Field("FillRGBEffect7", &F::FillRGBEffect7)
                             .Field("layActiveMeteo", &F::layActiveMeteo)
                             .Field("PaymentLabel", &F::PaymentLabel)
                             .Field("swMeteo", &F::swMeteo)
                             .Field("PaymentImage", &F::PaymentImage)
                             .Field("FillRGBEffect8", &F::FillRGBEffect8)
                             .Field("StyleBook1", &F::StyleBook1)
                             .Field("Camera", &F::Camera)
                             .Field("Image1", &F::Image1)
                             .Field("FillRGBEffect1", &F::FillRGBEffect1)
                             .Field("layInfosGPS", &F::layInfosGPS)
                             .Field("LocationSensor", &F::LocationSensor)
                             .Field("layInfosMeteo", &F::layInfosMeteo)
                             .Field("veilleuse", &F::veilleuse)
                             .Field("lblLongitude", &F::lblLongitude)
                             .Field("lblLatitude", &F::lblLatitude)
                             .Field("lblAltitude", &F::lblAltitude)
                             .Field("Timer1", &F::Timer1)
                             .Field("lblTemperature", &F::lblTemperature)
                             .Field("lblPression", &F::lblPression)
                             .Field("lblHumidite", &F::lblHumidite)
                             .Method<TNotifyEvent>("swVeilleuseSwitch", &F::swVeilleuseSwitch)
                             .Method<TNotifyEvent>("swTorcheSwitch", &F::swTorcheSwitch)
                             .Method<TLocationChangedEvent>("LocationSensorLocationChanged",
                                                            &F::LocationSensorLocationChanged)
                             .Method<TNotifyEvent>("swGPSSwitch", &F::swGPSSwitch)
                             .Method<TNotifyEvent>("FormCreate", &F::FormCreate)
                             .Method<TNotifyEvent>("FormDestroy", &F::FormDestroy)
                             .Method<TNotifyEvent>("Timer1Timer", &F::Timer1Timer)
                             .Method<TNotifyEvent>("swMeteoSwitch", &F::swMeteoSwitch),
                         true);

}  // namespace

}  // namespace ui
