/*
 * Runs a real gpsd for tests and writes the NMEA it is fed. TGpsdPeer forks a guardian process
 * that execs gpsd on a fixed client port. gpsd gets its control socket in a private temp directory
 * and a TCP feed URL that points back at a listener the test owns. Start waits until gpsd has
 * connected to that feed and its client port accepts; Send then writes raw NMEA into the feed. A
 * pipe acts as a lifeline: when Kill closes its write end, or the test dies, the guardian stops
 * gpsd.
 */
#include "tests/backends/gpsd/gpsd_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace gpsd_test {

namespace {

const char* const GpsdPath = "/usr/sbin/gpsd";

// NMEA checksum: the XOR of every byte between '$' and '*', written as two uppercase hex digits
// and then CRLF; tail has room for "*XX\r\n" and the NUL.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// Formats degrees as whole degrees, padded to degreeDigits, followed by minutes with four decimals
// and the hemisphere letter. For example, -43.1729 with 3 digits becomes minutes 0.1729*60 =
// 10.374, giving "04310.3740,W".
std::string Angle(double degrees, int degreeDigits, char positive, char negative) {
  const double magnitude = std::fabs(degrees);
  int whole = static_cast<int>(magnitude);
  double minutes = std::round((magnitude - whole) * 60 * 10000) / 10000;
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degreeDigits, whole, minutes, degrees < 0 ? negative : positive);
  return text;
}

sockaddr_in Loopback(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The port the kernel gave the socket; the result of getsockname is not checked.
unsigned short BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A blocking connect that succeeds only once something listens on the port; Start polls with it
// until gpsd is ready.
bool Accepts(unsigned short port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Runs in a child of the test: starts gpsd and ends it as soon as the
// lifeline closes, which the kernel also does when the test dies. gpsd drops
// root, which clears a parent-death signal, so that alone would not do.
[[noreturn]] void RunGuardian(int lifeline, const std::string& port, const std::string& control,
                              const std::string& feed) {
  // The test's sockets must close when the test closes them, not live on here.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != lifeline) close(fd);
  // gpsd runs as the guardian's child with stdout and stderr sent to /dev/null: -N keeps it in the
  // foreground, -n makes it poll the feed without waiting for a client, -S sets the client port
  // and -F the control socket. _exit(127) follows a failed exec.
  const pid_t daemon = fork();
  if (daemon == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(GpsdPath, GpsdPath, "-N", "-n", "-S", port.c_str(), "-F", control.c_str(), feed.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  char byte;
  // read returns 0 at end of file once the test's write end is closed; only EINTR repeats the
  // read. The pipe is close-on-exec, so gpsd never holds it.
  while (read(lifeline, &byte, 1) < 0 && errno == EINTR) {
  }
  if (daemon > 0) {
    kill(daemon, SIGTERM);
    // Polls up to 200 times at 10 ms intervals, about 2 s, for gpsd to exit after SIGTERM; SIGKILL
    // and a blocking waitpid then make sure it is reaped.
    for (int i = 0; i < 200 && waitpid(daemon, nullptr, WNOHANG) != daemon; ++i) usleep(10000);
    kill(daemon, SIGKILL);
    waitpid(daemon, nullptr, 0);
  }
  _exit(0);
}

}  // namespace

int ListenOnLoopback(int backlog, int extraFlags) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | extraFlags, 0);
  sockaddr_in address = Loopback(0);
  // Port 0 lets the kernel choose a free port. Any failure returns -1, and a socket that was
  // already made is closed first.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

std::string PortOf(int listener) { return std::to_string(BoundPort(listener)); }

TStuckPeer::TStuckPeer() : FListener(ListenOnLoopback(0)), FPort(FListener >= 0 ? PortOf(FListener) : "") {
  if (FListener < 0) return;
  // A backlog of 0 still lets a connection or two in: fill past it.
  sockaddr_in address = Loopback(BoundPort(FListener));
  // Four non-blocking connects are left in progress to fill the queue; they stay open in FFillers
  // until destruction.
  for (int i = 0; i < 4; ++i) {
    FFillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    connect(FFillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
}

TStuckPeer::~TStuckPeer() {
  for (int fd : FFillers) close(fd);
  if (FListener >= 0) close(FListener);
}

std::string NmeaFix(const TFix& fix, int second) {
  char time[16];
  // Hour fixed at 12 with minutes and seconds from `second`. For example, 75 gives "120115.00";
  // minutes wrap at 60, so second 3600 repeats "120000.00".
  std::snprintf(time, sizeof time, "12%02d%02d.00", second / 60 % 60, second % 60);
  const std::string where = Angle(fix.Latitude, 2, 'N', 'S') + "," + Angle(fix.Longitude, 3, 'E', 'W');
  std::string altitude;
  if (fix.Altitude) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *fix.Altitude);
    altitude = text;
  }
  // GGA reports fix quality 1, 8 satellites and HDOP 0.9; the altitude field stays empty for a 2D
  // fix.
  std::string nmea = Sentence("GPGGA," + std::string(time) + "," + where + ",1,08,0.9," + altitude + ",M,0.0,M,,");
  if (!fix.Altitude) nmea += Sentence("GPGSA,A,2,04,05,09,12,,,,,,,,,2.5,1.3,2.1");
  nmea += Sentence("GPRMC," + std::string(time) + ",A," + where + ",0.0,0.0,010124,,,A");
  return nmea;
}

// The directory keeps gpsd's control socket apart from other runs. The client port comes from a
// probe socket that is bound and then closed, so the port is only known to be free at that moment;
// it is "0" if no probe could be made.
TGpsdPeer::TGpsdPeer() {
  char directory[] = "/tmp/veloria-gpsd-XXXXXX";
  if (mkdtemp(directory)) {
    FDirectory = directory;
    chmod(directory, 0755);  // gpsd may drop root before making its socket
  }
  FFeedListener = ListenOnLoopback(4);
  int probe = ListenOnLoopback(4);
  FPort = std::to_string(probe >= 0 ? BoundPort(probe) : 0);
  if (probe >= 0) close(probe);
}

TGpsdPeer::~TGpsdPeer() {
  // gpsd is stopped before its control socket and directory are removed.
  Kill();
  if (FFeedListener >= 0) close(FFeedListener);
  if (!FDirectory.empty()) {
    unlink((FDirectory + "/control").c_str());
    rmdir(FDirectory.c_str());
  }
}

bool TGpsdPeer::Installed() { return access(GpsdPath, X_OK) == 0; }

bool TGpsdPeer::Start() {
  // Refuses when gpsd is already running, or when the constructor failed to make the feed listener
  // or the directory.
  if (FPid > 0 || FFeedListener < 0 || FDirectory.empty()) return false;
  const std::string control = FDirectory + "/control";
  // A control socket left by an earlier run is removed first.
  unlink(control.c_str());
  const std::string feed = "tcp://127.0.0.1:" + std::to_string(BoundPort(FFeedListener));
  int lifeline[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) return false;
  FPid = fork();
  if (FPid == 0) {
    // The child closes the write end, so the parent holds the only copy and closing it reaches the
    // guardian.
    close(lifeline[1]);
    RunGuardian(lifeline[0], FPort, control, feed);
  }
  close(lifeline[0]);
  FLifeline = lifeline[1];
  if (FPid < 0) return false;
  pollfd waiting{FFeedListener, POLLIN, 0};
  // Waits up to 5 s for gpsd to dial into the feed, then up to 5 s more, in 5 ms steps, for the
  // client port to accept.
  if (poll(&waiting, 1, 5000) != 1) return false;
  FFeed = accept4(FFeedListener, nullptr, nullptr, SOCK_CLOEXEC);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const auto port = static_cast<unsigned short>(std::stoi(FPort));
  while (!Accepts(port)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FFeed >= 0;
}

void TGpsdPeer::Kill() {
  // Closing the feed and the lifeline makes the guardian stop gpsd; waiting on the guardian also
  // covers gpsd, which the guardian reaps. Calling it again does nothing.
  if (FFeed >= 0) close(FFeed);
  FFeed = -1;
  if (FLifeline >= 0) close(FLifeline);
  FLifeline = -1;
  if (FPid > 0) waitpid(FPid, nullptr, 0);
  FPid = -1;
}

bool TGpsdPeer::Send(const std::string& data) {
  // True only if the whole buffer goes out in one send; MSG_NOSIGNAL turns a closed feed into a
  // false result instead of SIGPIPE.
  return FFeed >= 0 && send(FFeed, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
}

}  // namespace gpsd_test
