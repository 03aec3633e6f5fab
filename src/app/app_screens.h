#pragma once

// Registers the screens of the application shell (login and the
// system-administrator console) with the screen loop.
void RegisterAppScreens();

// Registers every screen of the program: the shell's and each subsystem's.
void RegisterAllScreens();
