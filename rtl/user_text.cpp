/*
 * Sends user text to the installed writer when one is set, else to stdout or stderr.
 */
#include "rtl/user_text.h"

#include <cstdio>

namespace rtl {

namespace {

TUserTextWriter& Writer() {
  static TUserTextWriter writer;
  return writer;
}

}  // namespace

void WriteUserText(TUserStream stream, const std::string& text) {
  if (Writer()) {
    Writer()(stream, text);
    return;
  }
  std::FILE* file = stream == TUserStream::Output ? stdout : stderr;
  std::fputs(text.c_str(), file);
  // Flushed at once, so each message shows before the program goes on or exits.
  std::fflush(file);
}

void SetUserTextWriter(TUserTextWriter writer) { Writer() = std::move(writer); }

}  // namespace rtl
