#pragma once

class QuestionDialog;
class QWidget;

// The command "Kontrola verze": checks for a newer release under a busy window, tells the user
// the outcome in the window's question dialog and, when there is one, starts the downloaded
// installer. Ending the program afterwards is the caller's part.
namespace UpdateCheck {
// True when the installer has been started and the program must end so that it can replace it.
// Throws what the check throws; the busy window is gone by then.
bool run(QuestionDialog& question, QWidget* owner);
}
