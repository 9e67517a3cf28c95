#include "backends/windows/com/com_apartment.h"

#include <objbase.h>

namespace wincom {

namespace {

class TApartment {
public:
  TApartment() : FJoin(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  // S_FALSE (already joined) counts too: every successful join is left once.
  ~TApartment() {
    if (SUCCEEDED(FJoin)) CoUninitialize();
  }
  TApartment(const TApartment&) = delete;
  TApartment& operator=(const TApartment&) = delete;

  // A thread that someone else joined to the multi-threaded apartment
  // (RPC_E_CHANGED_MODE) can still use COM.
  bool Usable() const { return SUCCEEDED(FJoin) || FJoin == RPC_E_CHANGED_MODE; }

private:
  HRESULT FJoin;
};

}  // namespace

bool JoinComApartment() {
  static const TApartment apartment;
  return apartment.Usable();
}

}  // namespace wincom
