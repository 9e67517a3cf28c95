/*
 * Holds the process's single platform integration in a file-local pointer; Platform() throws while
 * none is installed, and SetPlatform keeps the main-thread loop in step with it.
 */
#include "fmx/platform.h"

#include "rtl/exception.h"

namespace fmx {

namespace {
IPlatformIntegration* GPlatform = nullptr;
}

IPlatformIntegration& Platform() {
  if (!GPlatform) throw rtl::EInvalidOperation("aucune plateforme n'est en place");
  return *GPlatform;
}

bool HasPlatform() { return GPlatform != nullptr; }

void SetPlatform(IPlatformIntegration* platform) {
  GPlatform = platform;
  rtl::SetMainThread(platform ? &platform->Loop() : nullptr);
}

}  // namespace fmx
