#pragma once
// The main window: a torch, a red night light, the position readout and the
// ambient readout. Layout and look live in the form description
// (principale.fmx); behaviour lives in the handlers below.

#include <cstdint>
#include <string>

#include "fmx/forms.h"
#include "fmx/objects.h"
#include "fmx/scroll_box.h"
#include "fmx/shapes.h"
#include "fmx/std_ctrls.h"
#include "fmx/style_book.h"
#include "fmx/timer.h"
#include "media/camera_component.h"
#include "sensors/environmental_sensor.h"
#include "sensors/location_component.h"
#include "sensors/sensor.h"

namespace ui {

using rtl::TObject;
using sensors::TLocationCoord2D;
using sensors::TSensorCategory;

// Every sensor category is looked through when the window is created.
constexpr sensors::TSensorCategories ScannedSensorCategories = 0x01FF;

class TForm1 : public fmx::TForm {
public:  // published: bound by name from the form description
  fmx::TRectangle* BackgroundRect = nullptr;
  fmx::TImage* BackgroundImage = nullptr;
  fmx::TToolBar* HeaderToolBar = nullptr;
  fmx::TRectangle* HeaderBackgroundRect = nullptr;
  fmx::TLabel* HeaderLabel = nullptr;
  fmx::TVertScrollBox* VertScrollBox1 = nullptr;
  fmx::TLayout* layTorche = nullptr;
  fmx::TLabel* PrivacyLabel = nullptr;
  fmx::TSwitch* swTorche = nullptr;
  fmx::TImage* PrivacyImage = nullptr;
  fmx::TFillRGBEffect* FillRGBEffect2 = nullptr;
  fmx::TLayout* layActiveVeilleuse = nullptr;
  fmx::TLabel* CloudLabel = nullptr;
  fmx::TSwitch* swVeilleuse = nullptr;
  fmx::TLayout* layActiveGPS = nullptr;
  fmx::TLabel* PremiumLabel = nullptr;
  fmx::TSwitch* swGPS = nullptr;
  fmx::TImage* PremiumImage = nullptr;
  fmx::TFillRGBEffect* FillRGBEffect7 = nullptr;
  fmx::TLayout* layActiveMeteo = nullptr;
  fmx::TLabel* PaymentLabel = nullptr;
  fmx::TSwitch* swMeteo = nullptr;
  fmx::TImage* PaymentImage = nullptr;
  fmx::TFillRGBEffect* FillRGBEffect8 = nullptr;
  fmx::TStyleBook* StyleBook1 = nullptr;
  media::TCameraComponent* Camera = nullptr;
  fmx::TImage* Image1 = nullptr;
  fmx::TFillRGBEffect* FillRGBEffect1 = nullptr;
  fmx::TLayout* layInfosGPS = nullptr;
  sensors::TLocationSensor* LocationSensor = nullptr;
  fmx::TLayout* layInfosMeteo = nullptr;
  fmx::TRectangle* veilleuse = nullptr;
  fmx::TLabel* lblLongitude = nullptr;
  fmx::TLabel* lblLatitude = nullptr;
  fmx::TLabel* lblAltitude = nullptr;
  fmx::TTimer* Timer1 = nullptr;
  fmx::TLabel* lblTemperature = nullptr;
  fmx::TLabel* lblPression = nullptr;
  fmx::TLabel* lblHumidite = nullptr;

public:
  // The sensors chosen for each quantity; they belong to the sensor manager.
  // Each is an environmental sensor, read through Environmental.
  sensors::TCustomSensor* FSensorTemperature = nullptr;
  sensors::TCustomSensor* FSensorPression = nullptr;
  sensors::TCustomSensor* FSensorHumidite = nullptr;

public:  // published handlers
  void swVeilleuseSwitch(TObject* Sender);
  void swTorcheSwitch(TObject* Sender);
  void LocationSensorLocationChanged(TObject* Sender, const TLocationCoord2D& OldLocation,
                                     const TLocationCoord2D& NewLocation);
  void swGPSSwitch(TObject* Sender);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void swMeteoSwitch(TObject* Sender);

  explicit TForm1(rtl::TComponent* owner);

private:
  std::string DecimalToDMS(double angle);
  void ScanSensorCategory(TSensorCategory category);
  void SetTorch(bool on);
  void RefreshMeteo();
  static const sensors::TCustomEnvironmentalSensor& Environmental(const sensors::TCustomSensor* sensor);
};

extern TForm1* Form1;

}  // namespace ui
