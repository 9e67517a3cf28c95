// Apart from the loop: Winsock's headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "backends/windows/win32/win32_loop.h"

namespace win32 {

// Each call starts and ends Winsock around one blocking getaddrinfo; a failed start or lookup
// gives an empty list.
rtl::THostAddresses ResolveWithSystem(const std::string& host, const std::string& port) {
  rtl::THostAddresses addresses;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return addresses;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port must be digits; a service name fails the lookup.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) == 0) {
    for (addrinfo* a = list; a; a = a->ai_next) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
      // Each result is kept as the raw bytes of its sockaddr, ai_addrlen long.
      addresses.emplace_back(bytes, bytes + a->ai_addrlen);
    }
    freeaddrinfo(list);
  }
  WSACleanup();
  return addresses;
}

}  // namespace win32
