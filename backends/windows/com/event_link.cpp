#include "backends/windows/com/event_link.h"

#include "rtl/main_thread.h"

namespace wincom {

void TEventLink::Post(std::function<void()> deliver) {
  std::lock_guard<std::mutex> lock(FMutex);
  if (FCut) return;
  rtl::MainThread().Queue([self = shared_from_this(), deliver = std::move(deliver)] {
    if (!self->IsCut()) deliver();
  });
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
