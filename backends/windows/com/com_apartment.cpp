#include "backends/windows/com/com_apartment.h"

#include <objbase.h>

namespace wincom {

bool EnsureComApartment() {
  // Each successful call would want its CoUninitialize; the apartment is
  // meant to last as long as the process, so the extra count is harmless.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
}

}  // namespace wincom
