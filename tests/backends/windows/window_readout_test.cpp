/*
 * Drives the program's main window through the Windows location, sensor and Media Foundation
 * adapters, and checks what its labels, switches and dialogs show. Each test registers sources or
 * capture providers with the process-wide managers through the fixture's Use methods, then calls
 * Run, whose body executes inside the application loop. Switches are flipped with Toggle, and the
 * fakes are driven directly to push reports or end readings. Each fake is reached through a raw
 * pointer kept beside the COM smart pointer that owns it. Checks placed after Run see what closing
 * the window released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/windows/location/location_api_source.h"
#include "backends/windows/mediafoundation/mf_capture_device.h"
#include "backends/windows/mediafoundation/mf_provider.h"
#include "backends/windows/sensorapi/sensor_api_source.h"
#include "fmx/forms.h"
#include "media/capture_device.h"
#include "rtl/format.h"
#include "rtl/program.h"
#include "sensors/sensor_manager.h"
#include "tests/backends/windows/fake_camera.h"
#include "tests/backends/windows/fake_location.h"
#include "tests/backends/windows/fake_sensors.h"
#include "tests/backends/windows/window_platform.h"
#include "ui/principale.h"

namespace {

// Short names for the three sensor data-type keys, used both as the fake sensor's supported types
// and as the keys of its readings.
const PROPERTYKEY& kTemperature = SENSOR_DATA_TYPE_TEMPERATURE_CELSIUS;
const PROPERTYKEY& kPressure = SENSOR_DATA_TYPE_ATMOSPHERIC_PRESSURE_BAR;
const PROPERTYKEY& kHumidity = SENSOR_DATA_TYPE_RELATIVE_HUMIDITY_PERCENT;

// The program's window over the Windows adapters, each handed fake COM
// objects (or, when none are given, the system's own services as wine has
// them). Switches are turned as a click would, through the loop's guard, so
// that an error ends in the application's dialog.
class WindowsWindow : public ::testing::Test {
protected:
  // Process state is reset on both sides of every test, because each Use method adds to managers
  // reached through Current() and shared by the whole process.
  void SetUp() override { rtl::ResetProcessState(); }
  void TearDown() override { rtl::ResetProcessState(); }

  void UseFakeLocation() {
    // Attach adopts the fake's first reference. FakeLocation is a typed view of that same object
    // for driving it, and it stays valid only while Location holds it.
    Location = wincom::TComPtr<ILocation>::Attach(new wintest::TFakeLocation);
    FakeLocation = static_cast<wintest::TFakeLocation*>(Location.Get());
    // The factory hands out the held object and AddRefs it, so each caller receives a reference of
    // its own, as a COM out-parameter requires.
    sensors::TSensorManager::Current().AddSource(
        std::make_unique<location_api::TLocationApiSource>([this](ILocation** out) {
          (*out = Location.Get())->AddRef();
          return S_OK;
        }));
  }
  void UseFakeSensors() {
    // Same pattern as UseFakeLocation: Sensors owns the fake manager, and FakeSensors lets tests
    // add sensors to it.
    Sensors = wincom::TComPtr<ISensorManager>::Attach(new wintest::TFakeSensorManager);
    FakeSensors = static_cast<wintest::TFakeSensorManager*>(Sensors.Get());
    sensors::TSensorManager::Current().AddSource(
        std::make_unique<sensor_api::TSensorApiSource>([this](ISensorManager** out) {
          (*out = Sensors.Get())->AddRef();
          return S_OK;
        }));
  }
  void UseSystemServices() {
    // Registers the adapters over the real system services; the last test uses this to check that
    // absent services keep every switch quiet.
    location_api::RegisterLocationApiSource();
    sensor_api::RegisterSensorApiSource();
    media_foundation::RegisterMediaFoundationCaptureDevices();
  }
  // opening: what activating the camera answers.
  void UseFakeCamera(bool torch, HRESULT opening = S_OK) {
    // torch decides whether the fake source exposes lamp control. CameraSource keeps the source so
    // tests can read LampOn and Shutdowns.
    CameraSource = wincom::TComPtr<IMFMediaSource>::Attach(new wintest::TFakeMediaSource(torch));
    // Each Enumerate builds a fresh device whose open lambda copies the smart pointer, so every
    // device keeps the fake source alive by itself.
    struct TProvider : media::ICaptureDeviceProvider {
      wincom::TComPtr<IMFMediaSource> Source;
      HRESULT Opening;
      std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override {
        std::vector<std::unique_ptr<media::TCaptureDevice>> devices;
        auto source = Source;
        devices.push_back(std::make_unique<media_foundation::TMfCaptureDevice>(
            "usb", "Caméra",
            [source, opening = Opening](IMFMediaSource** out) {
              // A failing opening is returned before any reference is handed out or counted, so
              // Opens counts only successful activations; under E_ACCESSDENIED it stays 0.
              if (FAILED(opening)) return opening;
              (*out = source.Get())->AddRef();
              ++WindowsWindow::Opens;
              return S_OK;
            },
            [](IMFMediaSource*, IMFSourceReaderCallback* callback, IMFSourceReader** reader) {
              *reader = new wintest::TFakeSourceReader(callback, -1);
              return S_OK;
            }));
        return devices;
      }
    };
    // The provider is moved into the capture-device manager, which owns it from here on.
    auto provider = std::make_unique<TProvider>();
    provider->Source = CameraSource;
    provider->Opening = opening;
    media::TCaptureDeviceManager::Current().AddProvider(std::move(provider));
  }

  // Creates the window, runs body as the loop would, then ends the program
  // as closing the window does: the exit procedures, the window's among
  // them, run after the loop.
  void Run(const std::function<void()>& body) {
    // app is declared outside the program lambda, so it is still alive when RunProgram runs the
    // exit procedures after the loop.
    fmx::TApplication app(nullptr);
    const int exitCode = rtl::RunProgram([&] {
      // The run-time has just read the separator from the user's locale.
      rtl::FormatSettings.DecimalSeparator = Separator;
      app.Initialize();
      app.CreateForm(Form);
      // The body is installed as the platform's run script, so it executes from inside app.Run,
      // with the loop active and the form created.
      Platform.SetRunScript(body);
      app.Run();
    });
    rtl::SetProgramEventsEnded(false);
    EXPECT_EQ(exitCode, 0);
  }
  // The flip goes through the same guard the loop puts around a click. An error raised by the
  // switch handler therefore reaches the platform's Dialogs list instead of escaping into the test
  // body.
  static void Toggle(fmx::TSwitch* sw) {
    rtl::RunGuarded([sw] { sw->SetIsChecked(!sw->IsChecked()); });
  }

  wintest::TWindowPlatform Platform;
  char32_t Separator = U'.';  // a French desktop sets a comma
  ui::TForm1* Form = nullptr;
  wincom::TComPtr<ILocation> Location;
  wintest::TFakeLocation* FakeLocation = nullptr;
  wincom::TComPtr<ISensorManager> Sensors;
  wintest::TFakeSensorManager* FakeSensors = nullptr;
  wincom::TComPtr<IMFMediaSource> CameraSource;
  // Static because the device's open lambda captures no fixture pointer; inline lets it be defined
  // in the class. Tests reset it themselves.
  static inline int Opens = 0;  // camera activations
};

TEST_F(WindowsWindow, PositionsFromTheLocationServiceFillTheThreeLabels) {
  UseFakeLocation();
  // A comma separator, as a French desktop sets. The expected location texts below still use a
  // point, unlike the ambient texts in the next test.
  Separator = U',';
  Run([&] {
    Toggle(Form->swGPS);
    FakeLocation->Status(REPORT_RUNNING);
    FakeLocation->Report(48.8566, 2.3522, 35);
    // The service's thread has returned, but only the loop writes labels.
    EXPECT_EQ(Form->lblLatitude->Text(), "");
    // ASSERT ends the body at once if the loop never delivers the report within WaitFor's limit.
    ASSERT_TRUE(Platform.Loop().WaitFor([&] { return !Form->lblLatitude->Text().empty(); }));
    // Worked example for 48.8566: the integer part gives 48 degrees. Then 0.8566 × 60 = 51.396
    // gives 51 minutes, and 0.396 × 60 = 23.76 seconds, shown with three digits as 23"760 beside
    // the rounded 48.86.
    EXPECT_EQ(Form->lblLatitude->Text(), "Latitude :  48.86 Nord \r\n     en DMS : 48°51'23\"760");
    EXPECT_EQ(Form->lblLongitude->Text(), "Longitude :  2.35 Est\r\n     en DMS : 2°21'07\"919");
    EXPECT_EQ(Form->lblAltitude->Text(), "Altitude :  35.00 m");

    // Negative coordinates show their magnitude with Sud and Ouest instead of Nord and Est, while
    // a negative altitude keeps its sign.
    FakeLocation->Report(-22.9068, -43.1729, -2.25);
    ASSERT_TRUE(Platform.Loop().WaitFor([&] { return Form->lblAltitude->Text() == "Altitude :  -2.25 m"; }));
    EXPECT_EQ(Form->lblLatitude->Text(), "Latitude :  22.91 Sud \r\n     en DMS : 22°54'24\"480");
    EXPECT_EQ(Form->lblLongitude->Text(), "Longitude :  43.17 Ouest\r\n     en DMS : 43°10'22\"439");

    // A report without altitude puts NAN in the altitude label while the coordinates still update.
    FakeLocation->Report(-33.8688, 151.2093, std::nullopt);
    ASSERT_TRUE(Platform.Loop().WaitFor([&] { return Form->lblAltitude->Text() == "Altitude :  NAN m"; }));
    EXPECT_EQ(Form->lblLatitude->Text(), "Latitude :  33.87 Sud \r\n     en DMS : 33°52'07\"680");

    // Access denied: no dialog, the last texts stay.
    FakeLocation->Status(REPORT_ACCESS_DENIED);
    // A predicate that never holds makes WaitFor just pump the loop for 50, giving any status
    // handler time to act.
    Platform.Loop().WaitFor([] { return false; }, 50);
    EXPECT_EQ(Form->lblAltitude->Text(), "Altitude :  NAN m");
    // Nothing in the program overwrote the separator set at start.
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, U',');
  });
  // Checked after Run: closing the window released the location sink even though the GPS switch
  // was still on.
  EXPECT_FALSE(FakeLocation->HasSink());  // closed with the GPS on
  EXPECT_TRUE(Platform.Dialogs.empty());
}

TEST_F(WindowsWindow, AmbientReadingsFromTheSensorServiceFillTheThreeLabels) {
  UseFakeSensors();
  // One environmental sensor with the three data types. Its initial readings become visible once
  // the meteo switch is on.
  wintest::TFakeSensor* bme280 = FakeSensors->Add(SENSOR_CATEGORY_ENVIRONMENTAL, {kTemperature, kPressure, kHumidity},
                                                  {{kTemperature, 21.5}, {kPressure, 1.01325}, {kHumidity, 45}});
  Separator = U',';
  Run([&] {
    EXPECT_TRUE(bme280->HasSink());  // started with the window
    Toggle(Form->swMeteo);
    // Labels are read only after the fake clock advances by 1000, which gives the window's refresh
    // time to run.
    Platform.Loop().AdvanceTime(1000);
    EXPECT_EQ(Form->lblTemperature->Text(), "Température: 21,50 °C");
    // Pressure arrives in bar and shows in hPa: 1.01325 × 1000 = 1013.25, written with the comma
    // separator.
    EXPECT_EQ(Form->lblPression->Text(), "Pression: 1013,25 hPa");
    EXPECT_EQ(Form->lblHumidite->Text(), "Humidité: 45,00%");

    bme280->Report({{kTemperature, -3.456}, {kPressure, 0.99}, {kHumidity, 7}});
    Platform.Loop().AdvanceTime(1000);
    // Two decimals, rounded: -3.456 shows as -3,46, and 0.99 bar shows as 990,00 hPa.
    EXPECT_EQ(Form->lblTemperature->Text(), "Température: -3,46 °C");
    EXPECT_EQ(Form->lblPression->Text(), "Pression: 990,00 hPa");
    EXPECT_EQ(Form->lblHumidite->Text(), "Humidité: 7,00%");

    // Once the sensor leaves, every ambient label falls back to NAN rather than keeping the last
    // reading.
    bme280->Leave();
    Platform.Loop().AdvanceTime(1000);
    EXPECT_EQ(Form->lblTemperature->Text(), "Température: NAN °C");
    EXPECT_EQ(Form->lblPression->Text(), "Pression: NAN hPa");
    EXPECT_EQ(Form->lblHumidite->Text(), "Humidité: NAN%");
  });
  EXPECT_FALSE(bme280->HasSink());  // given back when the window closed
  EXPECT_TRUE(Platform.Dialogs.empty());
}

TEST_F(WindowsWindow, TheTorchLightsTheCamerasLampWhereItHasTheControl) {
  UseFakeCamera(true);
  auto* source = static_cast<wintest::TFakeMediaSource*>(CameraSource.Get());
  Run([&] {
    // One toggle turns on both the camera and its lamp; the second toggle turns both off.
    Toggle(Form->swTorche);
    EXPECT_TRUE(Form->Camera->Active());
    EXPECT_TRUE(source->LampOn);
    Toggle(Form->swTorche);
    EXPECT_FALSE(source->LampOn);
    EXPECT_FALSE(Form->Camera->Active());
  });
  EXPECT_TRUE(Platform.Dialogs.empty());
}

// Whatever the torch raises, the switch keeps the position clicked, and
// every activation of the camera is matched by its shutdown.
TEST_F(WindowsWindow, ATorchErrorShowsItsDialogAndLeavesNoCaptureRunning) {
  struct TCase {
    const char* Name;
    HRESULT Opening;
    const char* Dialog;
  };
  // In the first case the camera opens but has no lamp control; in the second the opening itself
  // fails with access denied.
  const TCase cases[] = {
      {"no torch control", S_OK, "Flash n'existe pas sur ce périphérique."},
      {"camera privacy", E_ACCESSDENIED, "Accès à la caméra refusé."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetUp runs once per test, so each case resets process state, the dialogs and the static
    // counter itself before registering a fresh camera.
    rtl::ResetProcessState();
    Platform.Dialogs.clear();
    Opens = 0;
    UseFakeCamera(false, c.Opening);
    auto* source = static_cast<wintest::TFakeMediaSource*>(CameraSource.Get());
    Run([&] {
      // Three clicks, on, off, on. After each, the switch stays where clicked, no capture is left
      // active, and every successful opening has been shut down.
      for (bool on : {true, false, true}) {
        Toggle(Form->swTorche);
        EXPECT_EQ(Form->swTorche->IsChecked(), on);
        EXPECT_FALSE(Form->Camera->Active());
        EXPECT_EQ(source->Shutdowns, Opens);
      }
    });
    // Every click, including the one turning the torch off, produced the same dialog, three in
    // all.
    EXPECT_EQ(Platform.Dialogs, std::vector<std::string>(3, c.Dialog));
  }
}

// Under wine no sensor, location or camera class answers: every switch
// moves, nothing else happens, and no dialog opens.
TEST_F(WindowsWindow, WithTheSystemsAbsentServicesEverySwitchTogglesQuietly) {
  UseSystemServices();
  Run([&] {
    for (fmx::TSwitch* sw : {Form->swTorche, Form->swGPS, Form->swMeteo}) {
      Toggle(sw);
      EXPECT_TRUE(sw->IsChecked());
    }
    // Two thousand units of fake time give any timer-driven refresh the chance to write a label;
    // none does.
    Platform.Loop().AdvanceTime(2000);
    for (fmx::TLabel* label : {Form->lblLatitude, Form->lblLongitude, Form->lblAltitude, Form->lblTemperature,
                               Form->lblPression, Form->lblHumidite})
      EXPECT_EQ(label->Text(), "");
    // Switching everything off again must also raise no dialog.
    for (fmx::TSwitch* sw : {Form->swTorche, Form->swGPS, Form->swMeteo}) Toggle(sw);
  });
  EXPECT_TRUE(Platform.Dialogs.empty());
}

}  // namespace
