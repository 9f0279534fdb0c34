// Quit requests from the operating system (SIGINT, SIGTERM) as a flag the app loop polls.
#pragma once

namespace knead {

// Makes SIGINT and SIGTERM set the quit flag instead of ending the process, so the loop can
// save and shut down. A second signal while a quit is already pending ends the process the
// usual way, so a stuck app can still be stopped. Install after any library (such as SDL) that
// sets handlers of its own, or tell that library to leave signals alone.
void InstallQuitSignalHandlers();

// True once a quit was requested by a signal (or by RequestQuit()).
bool QuitRequested();

void RequestQuit();
// Clears the flag (tests, or an app that asked "really quit?" and was told no).
void ClearQuitRequest();

}  // namespace knead
