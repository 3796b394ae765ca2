#pragma once

#include <functional>

class QString;
class QWidget;

// Runs a slow SANE call (starting SANE, listing devices, opening one: seconds with network
// scanners) on a worker thread, with the hourglass and, when it takes a while, a busy window over
// the owner. The windows go on repainting but take no input meanwhile: SANE must not be called
// twice at once. There is no cancel, because SANE cannot break off these calls.
namespace ScanBusy {
// Rethrows on the calling thread what the work threw.
void run(const QString& text, QWidget* owner, const std::function<void()>& work);
}
