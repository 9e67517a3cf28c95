#pragma once
// The bridge from a COM event sink, which the system calls on threads of its
// own, to an object that lives on the user-interface thread. The sink posts;
// the object cuts the link when it stops or goes, and from then on nothing
// that was posted reaches it, and no post is half done.

#include <functional>
#include <memory>
#include <mutex>

namespace wincom {

class TEventLink : public std::enable_shared_from_this<TEventLink> {
public:
  static std::shared_ptr<TEventLink> Create() { return std::shared_ptr<TEventLink>(new TEventLink); }

  // Any thread: runs deliver later on the user-interface thread, unless the
  // link is cut by then. Returns at once.
  void Post(std::function<void()> deliver);
  // User-interface thread. Waits only for a post under way on another
  // thread, which holds the lock for the time of a queue insertion.
  void Cut();
  bool IsCut() const;

private:
  TEventLink() = default;
  mutable std::mutex FMutex;
  bool FCut = false;
};

}  // namespace wincom
