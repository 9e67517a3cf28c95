#pragma once
// Host-name lookups for a loop without an asynchronous resolver of its own:
// each lookup runs a blocking resolver on a thread of its own and hands the
// answer to the loop through Queue, unless cancelled first. A lookup still
// blocked when its loop goes away is abandoned rather than waited for (a
// name server may take half a minute to give up): its thread ends when the
// resolver returns, and delivers nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "rtl/main_thread.h"

namespace rtl {

using TBlockingResolver = std::function<THostAddresses(const std::string& host, const std::string& port)>;

class THostLookups {
public:
  // loop: the loop that owns these lookups and outlives nothing of them.
  THostLookups(IMainThreadServices& loop, TBlockingResolver resolver);
  ~THostLookups();
  THostLookups(const THostLookups&) = delete;
  THostLookups& operator=(const THostLookups&) = delete;

  // Used by the lookups started from now on.
  void SetResolver(TBlockingResolver resolver) { FResolver = std::move(resolver); }
  void Start(TLoopSource id, const std::string& host, const std::string& port,
             std::function<void(THostAddresses)> onResolved);
  // False when id names no lookup whose answer is still to come.
  bool Cancel(TLoopSource id);
  // Lookups started and neither answered nor cancelled.
  std::size_t Pending() const;

private:
  struct TShared;
  std::shared_ptr<TShared> FShared;
  TBlockingResolver FResolver;
};

}  // namespace rtl
