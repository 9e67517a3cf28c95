#pragma once
// The program's one COM apartment. The user-interface thread joins a
// single-threaded apartment once, when the platform starts, and leaves it at
// process exit. Leaving comes after every object of static lifetime made
// later has let go of its COM objects (the WIC factory, the capture devices
// that the device manager destroys at exit), because the apartment itself
// is such an object, made before them.

namespace wincom {

// From the user-interface thread: joins on the first call, then answers
// what that call found. True when COM can be used on this thread (joined
// here, or already in an apartment that another part of the process made).
bool JoinComApartment();

}  // namespace wincom
