#include "backends/windows/com/event_link.h"

#include "rtl/main_thread.h"

namespace wincom {

// Runs inside COM calls: nothing may be thrown across them, so an event
// that cannot be queued (no loop left, no memory) is dropped.
void TEventLink::Post(std::function<void()> deliver) {
  std::lock_guard<std::mutex> lock(FMutex);
  if (FCut || !rtl::HasMainThread()) return;
  try {
    rtl::MainThread().Queue([self = shared_from_this(), deliver = std::move(deliver)] {
      if (!self->IsCut()) deliver();
    });
  } catch (...) {
  }
}

void TEventLink::Cut() {
  std::lock_guard<std::mutex> lock(FMutex);
  FCut = true;
}

bool TEventLink::IsCut() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FCut;
}

}  // namespace wincom
