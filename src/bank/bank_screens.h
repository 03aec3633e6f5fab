#pragma once

// Registers the question bank's screens: the bank and the settings screen.
void RegisterBankScreens();
