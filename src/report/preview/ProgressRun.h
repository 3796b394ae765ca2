#pragma once

#include "report/engine/ExportProgress.h"

#include <QString>

#include <functional>

class QWidget;

// Long work on the pages (export, print) runs on a worker thread while a window-modal progress
// dialog shows the pages done and offers a cancel that the work obeys after its current page.
namespace ProgressRun {

// The work's result: empty when done or cancelled, else the Czech reason. What the work throws
// becomes the reason.
QString run(QWidget* parent, const QString& label, const std::function<QString(const ExportProgress&)>& work);

}
