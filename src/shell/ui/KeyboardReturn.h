#pragma once

class QWidget;

// The main window takes the keyboard back whenever a window of the station that held it goes
// (a message box, the log-in box, a modal window closed), or a modal window still open takes
// it: a window manager hands the keyboard back to the window under it, a bare X server
// leaves it nowhere, and no key (menu keys, shortcuts) works until a click.
void ReturnKeyboardToMainWindow(QWidget* mainWindow);

// Gives the window the keyboard: activates it (where no window manager answers, the X server
// is asked directly) and puts the focus into it.
void GiveWindowTheKeyboard(QWidget* window);
