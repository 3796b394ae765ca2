#include "update/UpdateCheck.h"

#include "common/AppDir.h"
#include "common/Process.h"
#include "update/BusyWindow.h"
#include "update/VersionCheck.h"
#include "widgets/QuestionDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

namespace {
const QString kUpdateKey = QStringLiteral("obnovtar");
const QString kComparedProgram = QStringLiteral("sorbik.exe");

void tell(QuestionDialog& question, const QString& text)
{
    question.setButtonCount(1);
    question.setButton(0, QStringLiteral("OK"), QuestionDialog::Ok);
    question.setIcon(QuestionDialog::Icon::Information);
    question.setText(text);
    question.ask();
}

// A downloaded file carries no execute permission; it gets it wherever it can be read.
void makeExecutable(const QString& path)
{
    QFile::Permissions permissions = QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser;
    if (permissions & QFile::ReadGroup)
        permissions |= QFile::ExeGroup;
    if (permissions & QFile::ReadOther)
        permissions |= QFile::ExeOther;
    QFile::setPermissions(path, permissions);
}

// A command line naming the one program; a quote inside the path is written as three.
QString commandLineFor(QString path)
{
    return u'"' + path.replace(u'"', QLatin1String("\"\"\"")) + u'"';
}
}

bool UpdateCheck::run(QuestionDialog& question, QWidget* owner)
{
    VersionCheck::Result result;
    {
        BusyWindow busy(owner);
        busy.setText(QStringLiteral("Vorlany - kontrola nové verze"));
        busy.show();
        busy.raise();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        result = VersionCheck::run(kUpdateKey, kComparedProgram, true);
    }

    if (result == VersionCheck::Result::NoNewVersion) {
        tell(question, QStringLiteral("Není nová verze."));
        return false;
    }
    tell(question, QStringLiteral("Nyní bude aktualizován modul Vorlany.\nBude proveden restart programu!"));
    const QString installer = AppDir::file(kUpdateKey + QStringLiteral(".exe"));
    makeExecutable(installer);
    // Whether it started is not examined: the program makes way for the installer either way.
    Process::run(commandLineFor(installer), Process::Wait::No, Process::Window::Shown);
    return true;
}
