#pragma once
// The program's entry: the application's one-line main calls lumdex::mfc::applicationMain.

// Runs InitInstance, Run and ExitInstance on the global application object; its exit code.
int AfxWinMain();

namespace lumdex::mfc {

// Builds the QApplication (QT_QPA_PLATFORM chooses xcb, wayland or offscreen), sets LC_NUMERIC
// back to "C" at once (the one setlocale call of the program: Qt sets the user's locale for every
// category), loads Qt's Chinese translation, installs the widget binding, hands the arguments
// (UTF-8, made UTF-16) to the application object and runs AfxWinMain. $LUMDEX_GRAB names a PNG
// file: after the first idle pass (and $LUMDEX_GRAB_DELAY_MS more) the main window is saved to it
// and the program quits with 0.
int applicationMain(int argc, char** argv);

// Hook of the first idle pass (the picture of LUMDEX_GRAB); called once.
void setAfterFirstIdle(void (*hook)());

} // namespace lumdex::mfc
