#pragma once

// Registers the exam administration screens: the exam-administrator console,
// exam creation and exam management.
void RegisterExamScreens();
