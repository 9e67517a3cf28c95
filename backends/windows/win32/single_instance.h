#pragma once
// One window per user session on Windows: a named mutex in the session's
// namespace tells a later start that the program runs already; that start
// brings the running program's window forward and ends.

namespace win32 {

class TSingleInstance {
public:
  TSingleInstance() = default;
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // True when another process of this session holds the mutex and its main
  // window has been brought forward. False when this process now holds it,
  // or when the other one shows no main window within a few seconds (it is
  // still starting, or stuck): then this start opens its own.
  bool HandOver();

private:
  void* FMutex = nullptr;
};

}  // namespace win32
