/*
 * Tells the user at each scan request that no scanner is available and that a document can be
 * loaded from a file instead; acquirePage always returns false.
 */
#include "documents/NoScanner.h"

#include "widgets/ErrorBox.h"

namespace {
void sayUnavailable(QWidget* owner)
{
    ErrorBox::message(ErrorBox::Icon::Information, ErrorBox::title(),
        QStringLiteral("Skener není k dispozici. Doklad lze načíst ze souboru: zaškrtněte „externí“."), owner);
}
}

void NoScanner::chooseDevice(QWidget* owner)
{
    sayUnavailable(owner);
}

bool NoScanner::acquirePage(const QString&, QWidget* owner)
{
    sayUnavailable(owner);
    return false;
}
