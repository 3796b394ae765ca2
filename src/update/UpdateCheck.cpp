/*
 * Runs the version check behind a busy window that can cancel it, then turns the outcome into a
 * message in the question dialog or a started installer. The busy window and its Cancellation live
 * only for the check, so every dialog appears after the window is gone. The caller must end the
 * program when run returns true, because the installer, started without waiting, is to replace it.
 * Start-up and menu triggers differ only in what the user is told when there is no new version.
 */
#include "update/UpdateCheck.h"

#include "common/AppDir.h"
#include "common/Process.h"
#include "update/BusyWindow.h"
#include "update/Cancellation.h"
#include "update/VersionCheck.h"
#include "widgets/QuestionDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

namespace {
const QString kUpdateKey = QStringLiteral("obnovtar");
const QString kComparedProgram = QStringLiteral("sorbik.exe");

// What the user asked for from the menu learns when no new version comes of it.
QString notice(const VersionCheck::Outcome& outcome)
{
    using Download::Status;
    // Turns the failed transfer into a reason naming the file; Failed and any other status fall to
    // the default and read as a server out of reach.
    auto whyNot = [&outcome](const QString& file) {
        switch (outcome.transfer) {
        case Status::TimedOut:
            return QStringLiteral("Server aktualizací nedodal soubor %1 včas.").arg(file);
        case Status::TooLarge:
            return QStringLiteral("Soubor %1 na serveru aktualizací je větší, než je přípustné.").arg(file);
        case Status::NotWritable:
            return QStringLiteral("Soubor %1 nelze zapsat do složky programu %2.")
                .arg(file, QDir::toNativeSeparators(AppDir::path()));
        default:
            return QStringLiteral("Server aktualizací se nepodařilo zastihnout (%1).").arg(file);
        }
    };
    // NoNewVersion, and a NewVersion that never reaches this function, fall to the default
    // message.
    switch (outcome.result) {
    case VersionCheck::Result::VersionFileMissing:
        return whyNot(kUpdateKey + QStringLiteral(".ver"));
    case VersionCheck::Result::InstallerMissing:
        return QStringLiteral("Nová verze je k dispozici, ale nepodařilo se ji stáhnout. ")
            + whyNot(kUpdateKey + QStringLiteral(".exe"));
    case VersionCheck::Result::Cancelled:
        return QStringLiteral("Kontrola verze byla zrušena.");
    default:
        return QStringLiteral("Není nová verze.");
    }
}

void tell(QuestionDialog& question, const QString& text)
{
    question.ask(text, QuestionDialog::Icon::Information, {{QStringLiteral("OK"), QuestionDialog::Ok}});
}

// A downloaded file carries no execute permission; it gets it wherever it can be read.
void makeExecutable(const QString& path)
{
    // Owner and user execute are always added; group and others get execute only where they
    // already may read, e.g. rw-r----- becomes rwxr-x---.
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
    // For example a path a"b gives "a"""b", with the whole path kept as one quoted argument.
    return u'"' + path.replace(u'"', QLatin1String("\"\"\"")) + u'"';
}
}

bool UpdateCheck::run(QuestionDialog& question, QWidget* owner, Trigger trigger, const VersionCheck::Limits& limits)
{
    VersionCheck::Outcome outcome;
    {
        BusyWindow busy(owner);
        Cancellation cancel;
        QObject::connect(&busy, &BusyWindow::cancelRequested, &cancel, &Cancellation::cancel);
        busy.setText(QStringLiteral("Vorlany - kontrola nové verze"));
        busy.show();
        busy.raise();
        // Lets the busy window paint before the check starts, while clicks wait until the check's
        // own event loops run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        outcome = VersionCheck::run(kUpdateKey, kComparedProgram, true, limits, &cancel);
    }

    // At start-up the reason is never given: any outcome but a cancelled one reads only "Není nová
    // verze.", and a cancelled check says nothing.
    if (outcome.result != VersionCheck::Result::NewVersion) {
        if (trigger == Trigger::Menu)
            tell(question, notice(outcome));
        else if (outcome.result != VersionCheck::Result::Cancelled)
            tell(question, QStringLiteral("Není nová verze."));
        return false;
    }
    // The user must press OK before the installer starts.
    tell(question, QStringLiteral("Nyní bude aktualizován modul Vorlany.\nBude proveden restart programu!"));
    const QString installer = AppDir::file(kUpdateKey + QStringLiteral(".exe"));
    makeExecutable(installer);
    // Not waiting for the installer lets this program return true and end, so the installer can
    // replace it.
    if (Process::run(commandLineFor(installer), Process::Wait::No, Process::Window::Shown))
        return true;
    // Ending now would leave the user with no program at all.
    tell(question,
        QStringLiteral("Instalační program %1 se nepodařilo spustit. Program pokračuje v dosavadní verzi.")
            .arg(QDir::toNativeSeparators(installer)));
    return false;
}
