#pragma once

#include "update/VersionCheck.h"

class QuestionDialog;
class QWidget;

// The command "Kontrola verze": checks for a newer release under a busy window, tells the user
// the outcome in the window's question dialog and, when there is one, starts the downloaded
// installer. Ending the program afterwards is the caller's part.
namespace UpdateCheck {
// The daily check at start-up keeps quiet about a server out of reach and a check given up;
// asked from the menu, the user learns why there is no answer.
enum class Trigger { StartUp, Menu };

// True when the installer has been started and the program must end so that it can replace it.
// When it cannot be started the user is told and the program goes on. Throws what the check
// throws; the busy window is gone by then.
bool run(QuestionDialog& question, QWidget* owner, Trigger trigger, const VersionCheck::Limits& limits = {});
}
