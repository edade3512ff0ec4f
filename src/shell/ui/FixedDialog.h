#pragma once
#include <QString>

class QDialog;
class QLineEdit;
class QRect;
class MyButton;

// The station's small windows: modal, white, fixed size given in twips (15 a pixel),
// without minimise or maximise box, not in the task bar, centred on the screen. Holds the
// hidden default skin its buttons look up by name.
void SetUpFixedDialog(QDialog& dialog, const QString& name, const QString& caption,
                      int widthTwips, int heightTwips);

// Centres the window on the screen it is on (the primary screen before it is shown); the
// windows set up above do it themselves whenever they are shown.
void CentreOnScreen(QDialog& dialog);

// Shows the window modal and returns at once; the window is deleted when it closes. What its
// opener did once it closed goes to the window's `finished`. A loop of its own would hold its
// opener until it closes, and a data cycle too when a menu opened it while the cycle waited
// for a device or the share (window events run meanwhile): no probe measured, nothing
// recorded or published for as long as the operator keeps it open.
void ShowModalWithoutOwnLoop(QDialog& dialog);

// A password box that shows "*" for each character and selects its whole text whenever it
// gets the focus.
QLineEdit* NewPasswordBox(QDialog& dialog, const QString& name, int maxLength);

// The box selects its whole text whenever it gets the focus (after the click that gave the
// focus placed the cursor).
void SelectWholeTextOnFocus(QLineEdit* box);

// A skinned button with its name, caption and place on the window.
MyButton* NewDialogButton(QDialog& dialog, const QString& name, const QString& caption,
                          const QRect& place);
