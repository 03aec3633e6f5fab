#pragma once

// Registers paper management and paper composition with the screen loop.
void RegisterPaperScreens();
