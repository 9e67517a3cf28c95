#pragma once
// Joins the calling thread to COM. The user-interface thread of a Windows
// program is a single-threaded apartment; a thread that another part of the
// program has already joined keeps its apartment.

namespace wincom {

// True when COM can be used on this thread.
bool EnsureComApartment();

}  // namespace wincom
