#pragma once
// The program's error hierarchy. Every error carries a user-facing message and
// the class name that error boxes print (such as "ECaptureDeviceException").

#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::string message);

  const std::string& Message() const { return FMessage; }
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return FMessage.c_str(); }
  // The code address the error was raised from, as error boxes print it.
  const void* ExceptAddr() const { return FAddress; }

private:
  std::string FMessage;
  const void* FAddress;
};

// Declares an error class with its own printed class name.
#define RTL_DECLARE_EXCEPTION(Name, Base)                          \
  class Name : public Base {                                       \
  public:                                                          \
    using Base::Base;                                              \
    const char* ClassName() const override { return #Name; }       \
  }

// An abort is a silent error: the loop drops it without a dialog.
RTL_DECLARE_EXCEPTION(EAbort, Exception);
// Malformed or unresolvable form descriptions.
RTL_DECLARE_EXCEPTION(EReadError, Exception);
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EArgumentException, Exception);
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
// The machine cannot run the program as it stands (no display to open): not
// a fault of the program, so the run-time tells it in one plain line rather
// than in the box for unhandled errors, which reads like a crash.
RTL_DECLARE_EXCEPTION(EEnvironmentError, Exception);

// The class name and message of any caught error, for the dialogs.
struct TErrorDescription {
  std::string ClassName;
  std::string Message;
  const void* Address = nullptr;
  bool IsAbort = false;
};
TErrorDescription DescribeError(std::exception_ptr error);

// How a message is ended for the user, the one place for both rules: the
// framework's error dialog appends a full stop when the last character
// sorts after it ("?" gets one, "!" or ")" none); the run-time's box for
// unhandled errors appends one to any message that is not empty and does
// not end in one already.
enum class TFullStopRule { WhenLastSortsAfter, UnlessPresent };
std::string MessageWithFullStop(const std::string& message,
                                TFullStopRule rule = TFullStopRule::WhenLastSortsAfter);

}  // namespace rtl
