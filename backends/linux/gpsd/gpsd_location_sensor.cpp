#include "backends/linux/gpsd/gpsd_location_sensor.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backends/linux/gpsd/gpsd_report.h"

namespace gpsd {

namespace {

// VELORIA_TRACE_GPSD=1 prints the connection's steps on stderr.
void Trace(const char* step, long value = 0) {
  static const bool on = [] {
    const char* v = std::getenv("VELORIA_TRACE_GPSD");
    return v && *v && *v != '0';
  }();
  if (on) std::fprintf(stderr, "veloria-gpsd %s %ld\n", step, value);
}

struct TAddress {
  sockaddr_storage Storage;
  socklen_t Length;
};

std::vector<TAddress> ToAddresses(const rtl::THostAddresses& found) {
  std::vector<TAddress> addresses;
  for (const rtl::THostAddress& bytes : found) {
    TAddress address{};
    if (bytes.empty() || bytes.size() > sizeof address.Storage) continue;
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<unsigned char*>(&address.Storage));
    address.Length = static_cast<socklen_t>(bytes.size());
    addresses.push_back(address);
  }
  return addresses;
}

// The addresses of a host written as numbers, found without asking any name
// service (so never blocking); false for a name. "localhost" is this
// machine's loopback, whatever /etc/hosts and the name service say (a
// minimal system may have neither).
bool NumericAddresses(const std::string& host, const std::string& port, std::vector<TAddress>& addresses) {
  if (host == "localhost") {
    for (const char* numeric : {"127.0.0.1", "::1"}) NumericAddresses(numeric, port, addresses);
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return false;
  rtl::THostAddresses found;
  for (addrinfo* a = list; a; a = a->ai_next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    found.emplace_back(bytes, bytes + a->ai_addrlen);
  }
  freeaddrinfo(list);
  const std::vector<TAddress> more = ToAddresses(found);
  addresses.insert(addresses.end(), more.begin(), more.end());
  return true;
}

}  // namespace

// The addresses of the host, tried in turn until one answers.
struct TGpsdLocationSensor::TAttempt {
  std::vector<TAddress> Addresses;
  std::size_t Next = 0;
};

TGpsdLocationSensor::TGpsdLocationSensor(std::string host, std::string port)
    : FHost(std::move(host)), FPort(std::move(port)) {}

TGpsdLocationSensor::~TGpsdLocationSensor() {
  if (FDescriptor >= 0 || FRetry || FAnswerWait || FLookup) DoStop();
}

sensors::TSensorState TGpsdLocationSensor::State() const {
  if (!Started()) return sensors::TSensorState::Ready;
  return FStreaming ? sensors::TSensorState::Ready : sensors::TSensorState::NoData;
}

void TGpsdLocationSensor::DoStart() {
  ForgetLocation();
  FRetryMs = FirstRetryMs;
  Connect();
}

void TGpsdLocationSensor::DoStop() {
  CancelRetry();
  Disconnect();
}

// A name is looked up off the loop, as a name server may take seconds to
// answer or give up.
void TGpsdLocationSensor::Connect() {
  FAttempt = std::make_unique<TAttempt>();
  if (NumericAddresses(FHost, FPort, FAttempt->Addresses)) {
    Attempt();
    return;
  }
  Trace("lookup");
  FLookup = rtl::MainThread().ResolveHost(FHost, FPort, [this](rtl::THostAddresses found) {
    FLookup = 0;
    FAttempt->Addresses = ToAddresses(found);
    Attempt();
  });
}

void TGpsdLocationSensor::Attempt() {
  Trace("connect", long(FAttempt->Addresses.size()));
  CancelAnswerWait();
  FAnswerWait = rtl::MainThread().AddOneShot(AnswerTimeoutMs, [this] {
    FAnswerWait = 0;
    Trace("no-answer");
    Disconnect();
    ScheduleRetry();
  });
  TryNextAddress();
}

// A blocking connect() can hang for minutes on a peer that does not answer,
// so the connection completes in the loop: gpsd greets every client at once,
// and that greeting (or the refusal) makes the socket readable.
void TGpsdLocationSensor::TryNextAddress() {
  for (; FAttempt->Next < FAttempt->Addresses.size(); ++FAttempt->Next) {
    const TAddress& address = FAttempt->Addresses[FAttempt->Next];
    const int fd = socket(address.Storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) == 0 ||
        errno == EINPROGRESS) {
      FDescriptor = fd;
      FGreeted = false;
      FWatch = rtl::MainThread().WatchDescriptor(fd, [this] { OnReadable(); });
      return;
    }
    close(fd);
  }
  FAttempt.reset();
  CancelAnswerWait();
  ScheduleRetry();
}

void TGpsdLocationSensor::OnReadable() {
  if (FGreeted || Greet()) ReadReports();
}

// Sends the watch request once the peer has spoken; false when there is
// nothing to read yet or the connection failed (the next address or a
// retry is then under way).
bool TGpsdLocationSensor::Greet() {
  char first;
  const ssize_t n = recv(FDescriptor, &first, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n <= 0) {
    rtl::MainThread().Remove(FWatch);
    FWatch = 0;
    close(FDescriptor);
    FDescriptor = -1;
    ++FAttempt->Next;
    TryNextAddress();
    return false;
  }
  FAttempt.reset();
  FGreeted = true;
  Trace("greeted", FDescriptor);
  // The request is far smaller than any socket buffer: a short send means
  // a broken connection.
  if (send(FDescriptor, WatchRequest.data(), WatchRequest.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
      static_cast<ssize_t>(WatchRequest.size())) {
    Disconnect();
    ScheduleRetry();
    return false;
  }
  return true;
}

// Only the last fix of a read reaches the sensor: a peer that sends
// thousands of reports in a frame moves the readout once, to where the last
// one says. Position reports are read from the last one back, so a flood
// costs one parse a read rather than thousands.
void TGpsdLocationSensor::ReadReports() {
  FPositionLines.clear();
  ReadLines();
  for (auto line = FPositionLines.rbegin(); line != FPositionLines.rend(); ++line) {
    const TGpsdReport report = ReadGpsdLine(*line);
    if (report.Kind != TGpsdReport::TKind::Fix) continue;
    FPositionLines.clear();
    ReportLocation(report.Latitude, report.Longitude, report.Altitude);
    return;
  }
}

// Reads at most ReadBudget bytes, then lets the loop go on: the descriptor
// stays readable, so the rest comes at the next call, after the window has
// had its turn.
void TGpsdLocationSensor::ReadLines() {
  const unsigned session = FSession;
  std::string line;
  for (std::size_t budget = ReadBudget; budget > 0;) {
    const ssize_t n = recv(FDescriptor, FChunk.data(), std::min(FChunk.size(), budget), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      Trace("lost", long(n));
      Disconnect();
      ScheduleRetry();
      return;
    }
    budget -= static_cast<std::size_t>(n);
    FFramer.Append({FChunk.data(), static_cast<std::size_t>(n)});
    while (FFramer.Next(line)) {
      // The same plain test as the report reader's: a line that names
      // neither class tells nothing.
      if (line.find("\"WATCH\"") != std::string::npos) {
        HandleWatchLine(line);
        if (session != FSession) return;
      } else if (line.find("\"TPV\"") != std::string::npos) {
        FPositionLines.push_back(std::move(line));
      }
    }
  }
}

void TGpsdLocationSensor::HandleWatchLine(const std::string& line) {
  if (ReadGpsdLine(line).Kind != TGpsdReport::TKind::WatchAccepted) return;
  Trace("watching");
  CancelAnswerWait();
  if (!FStreaming) {
    FStreaming = true;
    FRetryMs = FirstRetryMs;
  }
}

void TGpsdLocationSensor::Disconnect() {
  Trace("disconnect", FDescriptor);
  CancelAnswerWait();
  if (FLookup) rtl::MainThread().Remove(FLookup);
  FLookup = 0;
  ++FSession;
  FStreaming = false;
  FGreeted = false;
  FAttempt.reset();
  FFramer.Clear();
  if (FWatch) rtl::MainThread().Remove(FWatch);
  FWatch = 0;
  if (FDescriptor >= 0) close(FDescriptor);
  FDescriptor = -1;
}

void TGpsdLocationSensor::ScheduleRetry() {
  Trace("retry-in-ms", long(FRetryMs));
  CancelRetry();
  FRetry = rtl::MainThread().AddOneShot(FRetryMs, [this] {
    FRetry = 0;
    Connect();
  });
  FRetryMs = std::min(FRetryMs * 2, LongestRetryMs);
}

void TGpsdLocationSensor::CancelRetry() {
  if (FRetry) rtl::MainThread().Remove(FRetry);
  FRetry = 0;
}

void TGpsdLocationSensor::CancelAnswerWait() {
  if (FAnswerWait) rtl::MainThread().Remove(FAnswerWait);
  FAnswerWait = 0;
}

}  // namespace gpsd
