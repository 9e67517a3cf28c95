/*
 * THostilePeer plays a scripted gpsd over one loopback connection from a background thread. It
 * accepts one client, sends a VERSION greeting and reads the client's first line as its request.
 * It then answers with a device list and a WATCH acknowledgement, and sends each script step after
 * that step's pause. The test thread shares FStopping and FClient with it, and the destructor
 * shuts down both sockets so any blocking poll, send or recv returns before the join.
 */
#include "tests/backends/gpsd/hostile_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/backends/gpsd/gpsd_peer.h"

namespace gpsd_test {

namespace {

constexpr int WaitMs = 10000;

// Repeats partial sends until every byte is out; returns false when stopping is seen before a send
// or when a send returns 0 or less.
bool SendAll(int fd, const std::string& bytes, const std::atomic<bool>& stopping) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    if (stopping) return false;
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

THostilePeer::THostilePeer() : FListener(ListenOnLoopback(4)), FPort(FListener >= 0 ? PortOf(FListener) : "") {}

THostilePeer::~THostilePeer() {
  FStopping = true;
  // Wakes a send blocked on a full buffer and the wait after the script.
  const int client = FClient.load();
  if (client >= 0) shutdown(client, SHUT_RDWR);
  if (FListener >= 0) shutdown(FListener, SHUT_RDWR);
  if (FThread.joinable()) FThread.join();
  if (FClient >= 0) close(FClient);
  if (FListener >= 0) close(FListener);
}

void THostilePeer::Play(std::vector<TPeerStep> script) {
  FThread = std::thread([this, script = std::move(script)]() mutable { Serve(std::move(script)); });
}

// Empty until Serve has stored the request line.
std::string THostilePeer::Request() const { return FRequestRead ? FRequest : std::string(); }

void THostilePeer::Serve(std::vector<TPeerStep> script) {
  pollfd waiting{FListener, POLLIN, 0};
  if (poll(&waiting, 1, WaitMs) != 1 || FStopping) return;
  const int client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  FClient = client;
  // Checked again because the destructor may have read FClient before it was set, in which case
  // its shutdown missed this socket.
  if (FStopping) return;
  const std::string greeting =
      R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})" "\r\n";
  if (!SendAll(client, greeting, FStopping)) return;
  std::string request;
  // Reads one byte at a time so nothing past the first newline is taken; each byte may wait up to
  // WaitMs.
  for (char c; request.find('\n') == std::string::npos;) {
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, WaitMs) != 1 || recv(client, &c, 1, 0) != 1) return;
    request += c;
  }
  // Stored without the newline; a CR before it stays.
  FRequest = request.substr(0, request.find('\n'));
  FRequestRead = true;
  const std::string answer =
      R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"tcp://127.0.0.1:1","activated":"2024-01-01T12:00:00.000Z"}]})"
      "\r\n"
      R"({"class":"WATCH","enable":true,"json":true,"nmea":false,"raw":0,"scaled":false,"timing":false,"split24":false,"pps":false})"
      "\r\n";
  if (!SendAll(client, answer, FStopping)) return;
  for (const TPeerStep& step : script) {
    if (step.PauseMsBefore > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.PauseMsBefore));
    if (!SendAll(client, step.Bytes, FStopping)) return;
  }
  FFinished = true;
  // Stays connected, reading and dropping what the client sends, until the
  // peer is destroyed (the shutdown ends the wait).
  for (char sink[256]; !FStopping && recv(client, sink, sizeof sink, 0) > 0;) {
  }
}

}  // namespace gpsd_test
