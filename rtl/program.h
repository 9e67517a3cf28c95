#pragma once
// The run-time's frame around the main module: runs its body inside the
// handler for unhandled errors, then the exit procedures, and gives the
// process's exit code.

#include <functional>
#include <string>

#include "rtl/exception.h"

namespace rtl {

// 0 after a normal end; 1 when an error escaped the body or an exit
// procedure, after the unhandled-error box has been shown, or after one
// plain line "veloria : <message>" (rtl/user_text.h) for an
// EEnvironmentError.
int RunProgram(const std::function<void()>& body);

// Exit procedures run after the body, the last added first. The owner tag
// lets an object that goes away first take its procedures back.
void AddExitProc(std::function<void()> procedure, const void* owner = nullptr);
void RemoveExitProcs(const void* owner);

// Shows the box for an unhandled error; the default writes to stderr.
using TUnhandledErrorBox = std::function<void(const std::string& title, const std::string& text)>;
void SetUnhandledErrorBox(TUnhandledErrorBox box);
void SetModuleName(const std::string& moduleName);

// The box's text: "Exception %s dans le module %s en %p." with the class
// name, the module's file name and the code address, a line break, the
// message with a full stop unless it is empty or ends in one, a line break.
std::string UnhandledErrorText(const TErrorDescription& error, const std::string& moduleName);
extern const char* const UnhandledErrorTitle;
// The command's name, as the lines for the user start with it.
extern const char* const ProgramName;

// Set once the message loop has ended: no handler of the program may run
// afterwards, so timers and sensor events check it before calling out.
bool ProgramEventsEnded();
void SetProgramEventsEnded(bool ended);

// For tests, one call for a fresh process: puts back what the process keeps
// for its whole life as it was at start: the run-time's own (the program's
// events, the decimal separator), then what each layer above registered
// (the sensor manager, the capture devices), in the order registered.
void ResetProcessState();
// Registers a layer's part of ResetProcessState, from its static
// initialisation.
bool AddProcessStateReset(std::function<void()> reset);

}  // namespace rtl
