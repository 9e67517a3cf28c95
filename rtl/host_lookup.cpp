/*
 * Runs each host lookup on a detached thread and hands the answer to the loop through Queue. The
 * set of live ids sits in a shared block that the threads and queued calls also hold, so the block
 * outlives this object. A lookup's id leaves that set on delivery or on Cancel, whichever comes
 * first. Anything that finds the id gone delivers nothing.
 */
#include "rtl/host_lookup.h"

#include <mutex>
#include <set>
#include <thread>

namespace rtl {

struct THostLookups::TShared {
  std::mutex Lock;
  IMainThreadServices* Loop;
  std::set<TLoopSource> Live;
};

// The loop pointer is shared with every thread and queued call; only the destructor nulls it.
THostLookups::THostLookups(IMainThreadServices& loop, TBlockingResolver resolver)
    : FShared(std::make_shared<TShared>()), FResolver(std::move(resolver)) {
  FShared->Loop = &loop;
}

// Threads still blocked in their resolver find Loop null or their id gone, and end without
// queueing.
THostLookups::~THostLookups() {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  FShared->Loop = nullptr;
  FShared->Live.clear();
}

void THostLookups::Start(TLoopSource id, const std::string& host, const std::string& port,
                         std::function<void(THostAddresses)> onResolved) {
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    // The id goes in before the thread exists, so a Cancel right after Start still finds it.
    FShared->Live.insert(id);
  }
  // The resolver is copied into the thread, so a later SetResolver leaves running lookups alone.
  std::thread([shared = FShared, resolver = FResolver, id, host, port, onResolved = std::move(onResolved)]() mutable {
    THostAddresses addresses;
    try {
      if (resolver) addresses = resolver(host, port);
    } catch (...) {
      addresses.clear();  // a failed lookup finds nothing
    }
    std::lock_guard<std::mutex> lock(shared->Lock);
    if (!shared->Loop || !shared->Live.count(id)) return;
    // Checked again on the loop: Remove may come between this and the call.
    shared->Loop->Queue([shared, id, onResolved = std::move(onResolved), addresses = std::move(addresses)]() mutable {
      {
        std::lock_guard<std::mutex> relock(shared->Lock);
        // Erasing here is what ends the lookup for Pending and makes a later Cancel return false.
        if (!shared->Live.erase(id)) return;
      }
      // Called outside the lock, so onResolved may call Start or Cancel without blocking on the
      // non-recursive mutex.
      onResolved(std::move(addresses));
    });
  }).detach();
}

bool THostLookups::Cancel(TLoopSource id) {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Live.erase(id) != 0;
}

std::size_t THostLookups::Pending() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Live.size();
}

}  // namespace rtl
