#pragma once
// One window per user session on Linux desktops, through GTK's application
// uniqueness (GtkApplication on the session bus): the first process owns the program's id on the session bus;
// a later one asks it to bring its window forward and ends. Without a
// session bus (a bare X server, a service account) every start opens its
// own window, as a program without uniqueness does.

namespace linux_gtk {

class TSessionInstance {
public:
  TSessionInstance() = default;
  ~TSessionInstance();
  TSessionInstance(const TSessionInstance&) = delete;
  TSessionInstance& operator=(const TSessionInstance&) = delete;

  // True when another process of this session holds the program's id: it
  // has been asked to present its windows. False when this process now
  // holds it, or when there is no session bus to hold it on.
  bool HandOver();

private:
  // A GtkApplication, kept for as long as this process holds the id.
  void* FApplication = nullptr;
};

}  // namespace linux_gtk
