#pragma once
// Text for the person who started the program from a command line: the
// answer to --help or --version, a refused option, a start that cannot
// happen. Standard output or standard error by default; a system where a
// graphical program has no console of its own (Windows) installs a writer
// that finds one, or shows a box.

#include <functional>
#include <string>

namespace rtl {

enum class TUserStream { Output, Error };

void WriteUserText(TUserStream stream, const std::string& text);

using TUserTextWriter = std::function<void(TUserStream stream, const std::string& text)>;
// nullptr puts the default back.
void SetUserTextWriter(TUserTextWriter writer);

}  // namespace rtl
