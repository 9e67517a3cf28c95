#pragma once
// Whatever may answer on gpsd's port: a peer on a loopback port that greets
// its one client as gpsd does, waits for the watch request, acknowledges it
// and then sends a script of bytes, with pauses where the script says. It
// runs on a thread of its own, so it can send more than the socket buffers
// hold while the test's loop reads.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace gpsd_test {

struct TPeerStep {
  std::string Bytes;
  int PauseMsBefore = 0;
};

class THostilePeer {
public:
  THostilePeer();
  ~THostilePeer();
  THostilePeer(const THostilePeer&) = delete;
  THostilePeer& operator=(const THostilePeer&) = delete;

  bool Listening() const { return FListener >= 0; }
  const std::string& Port() const { return FPort; }
  // Starts serving one client with this script; the connection stays open
  // after the script until the peer is destroyed.
  void Play(std::vector<TPeerStep> script);
  // The first line the client sent, once the script has begun.
  std::string Request() const;
  // True once every byte of the script was sent.
  bool Finished() const { return FFinished; }

private:
  void Serve(std::vector<TPeerStep> script);

  int FListener = -1;
  std::string FPort;
  std::atomic<int> FClient{-1};
  std::atomic<bool> FStopping{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FRequestRead{false};
  std::string FRequest;
  std::thread FThread;
};

}  // namespace gpsd_test
