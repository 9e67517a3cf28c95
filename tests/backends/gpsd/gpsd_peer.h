#pragma once
// A real gpsd for tests, run on free loopback ports and fed NMEA sentences
// through a TCP feed that the test owns.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace gpsd_test {

// One position as a receiver reports it; no altitude makes it a 2D fix.
struct TFix {
  double Latitude;
  double Longitude;
  std::optional<double> Altitude;
};

// GGA (+ GSA for a 2D fix) + RMC for the fix, at second `second` of the
// day, checksummed. Coordinates get four decimals of minutes, which carries
// a position of five decimal degrees exactly.
std::string NmeaFix(const TFix& fix, int second);

// A listening socket on a free loopback port (extraFlags such as
// SOCK_NONBLOCK); -1 when none could be made.
int ListenOnLoopback(int backlog, int extraFlags = 0);
// The port a listening socket took, as text.
std::string PortOf(int listener);

// A peer whose accept queue is full: a connection to it never completes the
// handshake, as with a stuck daemon.
class TStuckPeer {
public:
  TStuckPeer();
  ~TStuckPeer();
  TStuckPeer(const TStuckPeer&) = delete;
  TStuckPeer& operator=(const TStuckPeer&) = delete;
  bool Listening() const { return FListener >= 0; }
  const std::string& Port() const { return FPort; }

private:
  int FListener;
  std::vector<int> FFillers;
  std::string FPort;
};

class TGpsdPeer {
public:
  TGpsdPeer();
  ~TGpsdPeer();
  TGpsdPeer(const TGpsdPeer&) = delete;
  TGpsdPeer& operator=(const TGpsdPeer&) = delete;

  static bool Installed();
  // The port gpsd serves clients on, free when the peer was made.
  const std::string& Port() const { return FPort; }

  // Starts gpsd and waits until it has taken the feed and listens; the port
  // stays the same across restarts.
  bool Start();
  // Ends gpsd and waits for it; does nothing when it is not running.
  void Kill();
  bool Send(const std::string& data);

private:
  std::string FDirectory;
  std::string FPort;
  int FFeedListener = -1;
  int FFeed = -1;
  int FLifeline = -1;
  pid_t FPid = -1;  // the guardian that runs gpsd
};

}  // namespace gpsd_test
