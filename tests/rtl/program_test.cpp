/*
 * Runs a throwing body through rtl::RunProgram with the user text writer and the unhandled-error
 * box replaced by recorders. An EEnvironmentError must come out as one prefixed line on the error
 * stream, while any other error must take the box; the exit code is 1 either way.
 */
#include "rtl/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/user_text.h"

namespace {

// What reached the user: the plain lines and the unhandled-error boxes.
struct TUserView {
  std::vector<std::string> Lines;
  std::vector<std::string> Boxes;
};

// Both hooks capture view by reference, so they are cleared and the process state is reset before
// returning; otherwise later output would reach a destroyed local.
TUserView RunFailingWith(const std::function<void()>& body, int& exitCode) {
  TUserView view;
  rtl::SetUserTextWriter([&](rtl::TUserStream stream, const std::string& text) {
    EXPECT_EQ(stream, rtl::TUserStream::Error);
    view.Lines.push_back(text);
  });
  rtl::SetUnhandledErrorBox([&](const std::string& title, const std::string&) { view.Boxes.push_back(title); });
  exitCode = rtl::RunProgram(body);
  rtl::SetUserTextWriter(nullptr);
  rtl::SetUnhandledErrorBox(nullptr);
  rtl::ResetProcessState();
  return view;
}

TEST(Program, AnUnusableEnvironmentIsOnePlainLineNotACrash) {
  int exitCode = 0;
  const TUserView view =
      RunFailingWith([] { throw rtl::EEnvironmentError("impossible d'ouvrir l'affichage « :5 »"); }, exitCode);
  EXPECT_EQ(exitCode, 1);
  // The line carries the "veloria : " prefix and ends with a newline.
  EXPECT_EQ(view.Lines, std::vector<std::string>{"veloria : impossible d'ouvrir l'affichage « :5 »\n"});
  EXPECT_TRUE(view.Boxes.empty());
}

TEST(Program, AnyOtherErrorStillTakesTheUnhandledErrorBox) {
  int exitCode = 0;
  const TUserView view = RunFailingWith([] { throw rtl::EInvalidOperation("panne"); }, exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(view.Lines.empty());
  EXPECT_EQ(view.Boxes, std::vector<std::string>{"Erreur d'application"});
}

}  // namespace
