/*
 * Carries out the two folder commands for the list's current order. Each command first resolves
 * the order's folder through existingFolder, which shows a message and stops when there is no
 * order or no such directory. openDocument lets the user choose a file inside that folder and
 * hands it to the desktop. addFile starts the chooser in the folder remembered in Vorlany.ini,
 * records the chosen file's folder there, asks before replacing a file of the same name, and
 * copies while keeping the file date. The form-state store is pointed at the ini file only for the
 * length of each read or write.
 */
#include "orders/OrderFolderActions.h"

#include "common/AppDir.h"
#include "common/FileCopy.h"
#include "common/FormStateStore.h"
#include "orders/OrderFolder.h"
#include "widgets/ErrorBox.h"
#include "widgets/ShellOpen.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace {
// Key of the remembered folder, in section TForm1 of Vorlany.ini.
const QString kRememberedFolderKey = QStringLiteral("OpenDialog1InitialDir");

// Points the store at "Vorlany.ini" for one access and back at the form-state file after it,
// also when the access throws.
template <typename Access> auto inRememberedFolderFile(FormStateStore& store, Access&& access)
{
    store.setFile(AppDir::file(QStringLiteral("Vorlany.ini")));
    store.setSection(QStringLiteral("TForm1"));
    // The guard runs on return and on exception, so a throwing read or write still leaves the
    // store reset to its usual file and section.
    const auto reset = qScopeGuard([&store] {
        store.setFile({});
        store.setSection({});
    });
    return access();
}

// Relative names elsewhere (working files, the once-a-day marker) rely on it.
void returnToApplicationDirectory()
{
    QDir::setCurrent(AppDir::path());
}
}

OrderFolderActions::OrderFolderActions(FormStateStore& formState, QWidget* parent, FileChooser chooseFile)
    : m_formState(formState)
    , m_parent(parent)
    , m_chooseFile(std::move(chooseFile))
{
}

// The chooser starts inside the order's folder itself. An empty result ends the command quietly,
// before the current directory is touched.
void OrderFolderActions::openDocument(const QString& baseFolder, const std::optional<QString>& orderNumber) const
{
    const std::optional<QString> folder = existingFolder(baseFolder, orderNumber);
    if (!folder)
        return;
    const QString file = chooseFile(*folder);
    if (file.isEmpty())
        return;
    // A viewer that does not start is the desktop's business; nothing to report here.
    ShellOpen::open(file);
    returnToApplicationDirectory();
}

void OrderFolderActions::addFile(const QString& baseFolder, const std::optional<QString>& orderNumber) const
{
    const std::optional<QString> folder = existingFolder(baseFolder, orderNumber);
    if (!folder)
        return;
    // Read through the helper, so the store is reset afterwards whether or not a folder was ever
    // remembered.
    const QString startFolder
        = inRememberedFolderFile(m_formState, [this] { return m_formState.readString(kRememberedFolderKey); });
    const QString file = chooseFile(startFolder);
    if (file.isEmpty())
        return;
    returnToApplicationDirectory();
    // Remembered before the copy, so that the next time starts there even when this copy fails.
    const QFileInfo source(file);
    inRememberedFolderFile(m_formState, [&] { m_formState.writeString(kRememberedFolderKey, source.absolutePath()); });
    // The target keeps the source's file name inside the order's folder, e.g. source
    // /home/u/plan.pdf and folder /data/123 give /data/123/plan.pdf.
    const QString target = AppDir::appendSeparator(*folder) + source.fileName();
    const QFileInfo existing(target);
    // A symbolic link of that name counts as an existing file too. Declining ends the command
    // before anything is copied, although the remembered folder has already been written.
    if ((existing.isFile() || existing.isSymLink())
        && !ErrorBox::confirm(ErrorBox::title(),
            QStringLiteral("V adresáři zakázky už je soubor „%1“. Nahradit ho vybraným souborem?")
                .arg(source.fileName()),
            m_parent))
        return;
    // On failure the copy's error text is shown and the success message is skipped.
    if (const FileCopy::Result copied = FileCopy::copyKeepingDate(file, target); !copied) {
        ErrorBox::show(copied.error, m_parent);
        return;
    }
    ErrorBox::message(ErrorBox::Icon::Information, ErrorBox::title(), QStringLiteral("soubor přenesen"), m_parent);
}

// A missing order number, a path that OrderFolder::path cannot form, and a path that is not an
// existing directory all end in the same message.
std::optional<QString> OrderFolderActions::existingFolder(
    const QString& baseFolder, const std::optional<QString>& orderNumber) const
{
    if (orderNumber) {
        const std::optional<QString> folder = OrderFolder::path(baseFolder, *orderNumber);
        if (folder && QFileInfo(*folder).isDir())
            return folder;
    }
    ErrorBox::message(
        ErrorBox::Icon::Error, ErrorBox::title(), QStringLiteral("pro tuto zakázku není adresář"), m_parent);
    return std::nullopt;
}

// An injected chooser, when set, takes the place of the file dialog entirely.
QString OrderFolderActions::chooseFile(const QString& startFolder) const
{
    if (m_chooseFile)
        return m_chooseFile(startFolder);
    return QFileDialog::getOpenFileName(m_parent, QString(), startFolder);
}
