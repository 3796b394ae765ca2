#pragma once

class QString;
class QWidget;

// The one box in which scanning tells what went wrong, SANE's own text included.
namespace ScanWarning {
void show(const QString& text, QWidget* owner);
}
