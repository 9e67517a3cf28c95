#include "backends/linux/gpsd/gpsd_location_sensor.h"

#include <gps.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <vector>

#if GPSD_API_MAJOR_VERSION < 7
#error "libgps of gpsd 3.17 or later is needed"
#endif

namespace gpsd {

namespace {

struct TAddress {
  sockaddr_storage Storage;
  socklen_t Length;
};

std::vector<TAddress> Resolve(const std::string& host, const std::string& port) {
  // "localhost" is this machine's loopback, whatever /etc/hosts and the
  // name service say (a minimal system may have neither): asking them could
  // block on DNS or find nothing.
  if (host == "localhost") {
    std::vector<TAddress> loopback;
    for (const char* numeric : {"127.0.0.1", "::1"}) {
      std::vector<TAddress> one = Resolve(numeric, port);
      loopback.insert(loopback.end(), one.begin(), one.end());
    }
    return loopback;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  if (host.find_first_not_of("0123456789.:abcdefABCDEF") == std::string::npos) hints.ai_flags |= AI_NUMERICHOST;
  addrinfo* list = nullptr;
  std::vector<TAddress> addresses;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return addresses;
  for (addrinfo* a = list; a; a = a->ai_next) {
    TAddress address{};
    std::copy_n(reinterpret_cast<const unsigned char*>(a->ai_addr), a->ai_addrlen,
                reinterpret_cast<unsigned char*>(&address.Storage));
    address.Length = a->ai_addrlen;
    addresses.push_back(address);
  }
  freeaddrinfo(list);
  return addresses;
}

double FixAltitude(const gps_fix_t& fix) {
  if (fix.mode != MODE_3D) return std::numeric_limits<double>::quiet_NaN();
#if GPSD_API_MAJOR_VERSION >= 9
  return fix.altMSL;
#else
  return fix.altitude;
#endif
}

}  // namespace

// gps_open connects with a blocking connect(), which can hang for minutes on
// a peer that does not answer. So a connection of our own goes first; gpsd
// greets every client at once, and that greeting makes it readable.
struct TGpsdLocationSensor::TProbe {
  std::vector<TAddress> Addresses;
  std::size_t Next = 0;
  int Descriptor = -1;
  rtl::TLoopSource Watch = 0;
};

TGpsdLocationSensor::TGpsdLocationSensor(std::string host, std::string port)
    : FHost(std::move(host)), FPort(std::move(port)) {}

TGpsdLocationSensor::~TGpsdLocationSensor() {
  if (FProbe || FGps || FRetry) DoStop();
}

sensors::TSensorState TGpsdLocationSensor::State() const {
  if (FStreaming) return sensors::TSensorState::Ready;
  return Started() ? sensors::TSensorState::NoData : sensors::TSensorState::Ready;
}

void TGpsdLocationSensor::DoStart() {
  ForgetLocation();
  FRetryMs = FirstRetryMs;
  Connect();
}

void TGpsdLocationSensor::DoStop() {
  CancelRetry();
  CloseProbe();
  CloseStream();
}

void TGpsdLocationSensor::Connect() {
  FProbe = std::make_unique<TProbe>();
  FProbe->Addresses = Resolve(FHost, FPort);
  ProbeNextAddress();
}

void TGpsdLocationSensor::ProbeNextAddress() {
  for (; FProbe->Next < FProbe->Addresses.size(); ++FProbe->Next) {
    const TAddress& address = FProbe->Addresses[FProbe->Next];
    int fd = socket(address.Storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) == 0 ||
        errno == EINPROGRESS) {
      FProbe->Descriptor = fd;
      FProbe->Watch = rtl::MainThread().WatchDescriptor(fd, [this] { OnProbeReady(); });
      return;
    }
    close(fd);
  }
  CloseProbe();
  ScheduleRetry();
}

void TGpsdLocationSensor::OnProbeReady() {
  char first;
  const ssize_t n = recv(FProbe->Descriptor, &first, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  rtl::MainThread().Remove(FProbe->Watch);
  FProbe->Watch = 0;
  close(FProbe->Descriptor);
  FProbe->Descriptor = -1;
  if (n <= 0) {
    ++FProbe->Next;
    ProbeNextAddress();
    return;
  }
  // Reconnect to the very address that answered, by number, so libgps needs
  // no name lookup and tries nothing that might not answer.
  const TAddress& address = FProbe->Addresses[FProbe->Next];
  char host[NI_MAXHOST], port[NI_MAXSERV];
  const bool named = getnameinfo(reinterpret_cast<const sockaddr*>(&address.Storage), address.Length, host,
                                 sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) == 0;
  CloseProbe();
  if (named)
    OpenStream(host, port);
  else
    ScheduleRetry();
}

void TGpsdLocationSensor::CloseProbe() {
  if (!FProbe) return;
  if (FProbe->Watch) rtl::MainThread().Remove(FProbe->Watch);
  if (FProbe->Descriptor >= 0) close(FProbe->Descriptor);
  FProbe.reset();
}

void TGpsdLocationSensor::OpenStream(const std::string& host, const std::string& port) {
  FGps = std::make_unique<gps_data_t>();
  if (gps_open(host.c_str(), port.c_str(), FGps.get()) != 0) {
    FGps.reset();
    ScheduleRetry();
    return;
  }
  if (gps_stream(FGps.get(), WATCH_ENABLE | WATCH_JSON, nullptr) != 0) {
    CloseStream();
    ScheduleRetry();
    return;
  }
  FStreamWatch = rtl::MainThread().WatchDescriptor(FGps->gps_fd, [this] { OnStreamReady(); });
}

// libgps keeps what one recv brought beyond the first line; gps_waiting tells
// whether more is buffered, since the descriptor will not signal it again.
// A partial line also counts as waiting, hence the stop when a read brings
// no complete message.
void TGpsdLocationSensor::OnStreamReady() {
  const unsigned session = FSession;
  for (;;) {
    FGps->set = 0;
    const int status = gps_read(FGps.get(), nullptr, 0);
    if (status < 0) {
      CloseStream();
      ScheduleRetry();
      return;
    }
    if (status == 0) return;
    HandleMessage();
    if (session != FSession || !gps_waiting(FGps.get(), 0)) return;
  }
}

// Only a report with a fix carries a position; without one gpsd still sends
// reports, with the coordinates missing.
void TGpsdLocationSensor::HandleMessage() {
  if ((FGps->set & POLICY_SET) && !FStreaming) {
    FStreaming = true;
    FRetryMs = FirstRetryMs;
  }
  if (!(FGps->set & MODE_SET)) return;
  const gps_fix_t& fix = FGps->fix;
  if (fix.mode != MODE_2D && fix.mode != MODE_3D) return;
  if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude)) return;
  ReportLocation(fix.latitude, fix.longitude, FixAltitude(fix));
}

void TGpsdLocationSensor::CloseStream() {
  if (!FGps) return;
  ++FSession;
  FStreaming = false;
  if (FStreamWatch) rtl::MainThread().Remove(FStreamWatch);
  FStreamWatch = 0;
  gps_close(FGps.get());
  FGps.reset();
}

void TGpsdLocationSensor::ScheduleRetry() {
  CancelRetry();
  FRetry = rtl::MainThread().AddTimeout(FRetryMs, [this] {
    CancelRetry();
    Connect();
  });
  FRetryMs = std::min(FRetryMs * 2, LongestRetryMs);
}

void TGpsdLocationSensor::CancelRetry() {
  if (FRetry) rtl::MainThread().Remove(FRetry);
  FRetry = 0;
}

}  // namespace gpsd
