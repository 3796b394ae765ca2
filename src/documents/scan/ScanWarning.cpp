/*
 * Shows a scanning error in the application's standard error box over the owner.
 */
#include "documents/scan/ScanWarning.h"

#include "widgets/ErrorBox.h"

void ScanWarning::show(const QString& text, QWidget* owner)
{
    ErrorBox::message(ErrorBox::Icon::Error, ErrorBox::title(), ErrorBox::textFor(text), owner);
}
