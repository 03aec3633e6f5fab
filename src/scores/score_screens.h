#pragma once

// Registers the score query and the score sheet.
void RegisterScoreScreens();
