#include "rtl/exception.h"

#include <new>
#include <typeinfo>

namespace rtl {

// noinline keeps the return address that of the raising code.
[[gnu::noinline]] Exception::Exception(std::string message)
    : FMessage(std::move(message)), FAddress(__builtin_return_address(0)) {}

TErrorDescription DescribeError(std::exception_ptr error) {
  TErrorDescription d;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort& e) {
    d = {e.ClassName(), e.Message(), e.ExceptAddr(), true};
  } catch (const Exception& e) {
    d = {e.ClassName(), e.Message(), e.ExceptAddr(), false};
  } catch (const std::bad_alloc&) {
    d = {"EOutOfMemory", "Mémoire insuffisante", nullptr, false};
  } catch (const std::exception& e) {
    d = {"Exception", e.what(), nullptr, false};
  } catch (...) {
    d = {"Exception", "Erreur inconnue", nullptr, false};
  }
  return d;
}

std::string MessageWithFullStop(const std::string& message, TFullStopRule rule) {
  if (message.empty()) return message;
  // Byte comparison: every byte of a multi-byte UTF-8 character sorts after '.'
  // just as the character itself does.
  const unsigned char last = static_cast<unsigned char>(message.back());
  const bool append = rule == TFullStopRule::WhenLastSortsAfter ? last > '.' : last != '.';
  return append ? message + "." : message;
}

}  // namespace rtl
