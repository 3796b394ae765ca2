/*
 * Main window of the orders program: an order grid, an edit panel, and buttons for documents,
 * history, the address book and the version check. The constructor only wires widgets. The first
 * showEvent centres the window and calls start, which reads the connection settings, may run the
 * daily version check, opens the order list, tries the workstation lock, starts the heartbeat and
 * sets up the panel. Many actions run inside guarded, and start uses its boolean result to decide
 * which later steps run. The order list, question dialog and partner picker share the window's
 * Connection and are created with this window as parent.
 */
#include "app/MainWindow.h"

#include "ui_MainWindow.h"

#include "common/AppDir.h"
#include "common/IniFile.h"
#include "db/ChangeHistoryStore.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/TableEngines.h"
#include "db/WorkstationHeartbeat.h"
#include "db/WorkstationLock.h"
#include "documents/DocumentRenumbering.h"
#include "documents/DocumentsWindow.h"
#include "documents/ScanRecoveryDialog.h"
#include "grid/DatasetGrid.h"
#include "orders/OrderEditPanel.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderPrintout.h"
#include "partners/AddressBook.h"
#include "partners/PartnerPicker.h"
#include "update/DailyGate.h"
#include "update/UpdateCheck.h"
#include "widgets/ChangeHistoryDialog.h"
#include "widgets/ErrorBox.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"
#include "widgets/ScreenPlacement.h"

#include <QCloseEvent>
#include <QDate>
#include <QTimer>

namespace {
// Form-state key for the panel's base folder, shared by restoreFormState and saveFormState.
const QString kBaseFolderKey = QStringLiteral("DirectoryEdit1_Text");
}

MainWindow::MainWindow(Connection& connection, Scanner& scanner, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
    , m_connection(connection)
    , m_orders(new OrderList(connection, this))
    , m_question(new QuestionDialog(QStringLiteral("Tarmek05"), this))
    , m_scanner(scanner)
{
    // Builds the form's widgets. Every connect below reaches them through m_ui, so this must come
    // first.
    m_ui->setupUi(this);
    // After the form: the picker names its grid and panel as this window does, and a search by
    // name must find this window's own first.
    m_picker = new PartnerPicker(connection, this);
    m_question->setObjectName(QStringLiteral("dotaz"));
    m_ui->DBGrid1->setDatasetModel(&m_orders->model());

    OrderEditPanel* panel = m_ui->Panel1;
    connect(m_ui->Button2, &QPushButton::clicked, panel, &OrderEditPanel::addOrder);
    connect(m_ui->ButtonOpravit, &QPushButton::clicked, this, &MainWindow::correctCurrentOrder);
    connect(m_ui->DBGrid1, &DatasetGrid::rowDoubleClicked, this, &MainWindow::correctCurrentOrder);
    connect(panel, &OrderEditPanel::orderSaved, this, &MainWindow::showSavedOrder);
    connect(panel, &OrderEditPanel::editEnded, this, [this] { m_picker->partners().close(); });
    // An order missing under the panel triggers a list refresh, run under guarded like the other
    // database steps.
    connect(panel, &OrderEditPanel::orderMissing, this, [this] { guarded([this] { m_orders->refresh(); }); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &MainWindow::close);
    connect(m_ui->Opravdu1, &QAction::triggered, this, &MainWindow::close);
    connect(m_ui->showPdfButton, &QPushButton::clicked, this, &MainWindow::openDocumentsWindow);
    connect(m_ui->historyButton, &QPushButton::clicked, this, &MainWindow::openOrderHistory);
    connect(m_ui->suiButton5, &QPushButton::clicked, this, &MainWindow::openOrderDocument);
    connect(m_ui->suiButton6, &QPushButton::clicked, this, &MainWindow::addFileToOrder);
    connect(m_ui->Adresar1, &QAction::triggered, this, &MainWindow::openAddressBook);
    connect(m_ui->Kontrolaverze1, &QAction::triggered, this, &MainWindow::checkVersion);
    // Printing receives the program's command-line arguments.
    connect(m_ui->suiButton1, &QPushButton::clicked, this,
        [this] { OrderPrintout(*m_orders, this).run(QCoreApplication::arguments()); });
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event)
{
    // Centres only on the first show, so a window the user has moved stays where it is when shown
    // again.
    if (!m_centred) {
        m_centred = true;
        ScreenPlacement::centre(*this);
    }
    // start also returns early on a second call, so it runs once however it is reached.
    if (!m_started)
        start();
    QMainWindow::showEvent(event);
}

void MainWindow::start()
{
    if (m_started)
        return;
    m_started = true;

    guarded([this] { restoreFormState(); });
    m_connection.close();
    // Refused settings leave the list closed and the connection refusing: better no connection
    // than the wrong port, the default server or a scratch table shared with another workstation.
    bool configured = true;
    try {
        m_settings = ConnectionSettings::read(IniFile(AppDir::file(ConnectionSettings::fileName())));
        m_connection.setSettings(m_settings.server);
    } catch (const std::exception& e) {
        configured = false;
        // A default Settings carrying only the refusal text replaces the read ones, so the
        // connection refuses with that text.
        Connection::Settings refused;
        refused.refusal = QString::fromUtf8(e.what());
        m_connection.setSettings(refused);
        ErrorBox::show(refused.refusal);
    }

    // The daily check runs before the list is read; an error in it leaves the list closed. Refused
    // settings may hide a mode that forbids the check, so then it does not run.
    bool handedOver = false;
    // checked stays true when settings were refused or the mode is not "A". In mode "A" it is
    // guarded's result, and the check itself runs only when DailyGate::ranToday reports no run for
    // today's date.
    const bool checked
        = !configured || m_settings.versionCheckMode != QLatin1String("A") || guarded([this, &handedOver] {
              if (!DailyGate::ranToday(QStringLiteral("vorlany"), QDate::currentDate()))
                  handedOver = UpdateCheck::run(*m_question, this, UpdateCheck::Trigger::StartUp);
          });
    // Mode "X" also hides the menu's version-check action.
    if (m_settings.versionCheckMode == QLatin1String("X"))
        m_ui->Kontrolaverze1->setVisible(false);
    // The list opens only with accepted settings and a check that did not fail. The lock is tried
    // only after a successful open, and only a lock held by another workstation is reported.
    if (configured && checked && guarded([this] { m_orders->open(); })
        && WorkstationLock(m_connection, m_settings.workstation).take() == WorkstationLock::Result::HeldElsewhere) {
        ErrorBox::message(ErrorBox::Icon::Information, ErrorBox::title(),
            QStringLiteral("Číslo stanice CisloPC=%1 už používá jiná připojená stanice. Dokud ho používá, nelze "
                           "začít úpravu zakázky ani adresy; nastavte v souboru %2 každé stanici jiné číslo.")
                .arg(m_settings.workstation, m_settings.file),
            this);
    }
    // The heartbeat starts with accepted settings even if the list stayed closed.
    if (configured)
        m_heartbeat = std::make_unique<WorkstationHeartbeat>(m_connection, m_settings.workstation);
    if (m_orders->dataset().isOpen())
        guarded([this] {
            const QString warning = TableEngines::rollbackWarning(
                m_connection, {QStringLiteral("vorlany"), QStringLiteral("adresar"), QStringLiteral("dokladya")});
            if (!warning.isEmpty())
                ErrorBox::message(ErrorBox::Icon::Error, ErrorBox::title(), warning, this);
        });
    // The panel gets callbacks into this window for picking a partner and renumbering documents,
    // instead of the picker or the question dialog itself.
    m_ui->Panel1->setUp(
        m_connection, m_settings.workstation, [this] { return pickPartner(); },
        [this](const QString& from, const QString& to, bool fromShared) {
            return renumberDocuments(from, to, fromShared);
        });
    m_ui->Panel1->hide();
    // After a hand-over to the installer the program ends, and the recovery offer below is never
    // queued.
    if (handedOver) {
        endProgram();
        return;
    }
    // Once the window is up: the pages of a scan cut short by a crash wait for the user's word.
    if (m_orders->dataset().isOpen())
        QTimer::singleShot(0, this, [this] { guarded([this] { ScanRecoveryDialog::offer(m_connection, this); }); });
}

void MainWindow::checkVersion()
{
    guarded([this] {
        // A true result from the menu check means the same as at start-up: the installer took over
        // and the program ends.
        if (UpdateCheck::run(*m_question, this, UpdateCheck::Trigger::Menu))
            endProgram();
    });
}

void MainWindow::endProgram()
{
    // Queued, so that a start-up that handed over to the installer completes first.
    QTimer::singleShot(0, this, [this] {
        // close runs closeEvent first, then quit ends the event loop.
        close();
        QCoreApplication::quit();
    });
}

std::optional<OrderEditPanel::Partner> MainWindow::pickPartner()
{
    // Returns nullopt when the picker returns nothing; otherwise only the IČO and the name pass to
    // the panel.
    const std::optional<PartnerPicker::Choice> chosen = m_picker->pick();
    if (!chosen)
        return std::nullopt;
    return OrderEditPanel::Partner {chosen->ico, chosen->name};
}

void MainWindow::correctCurrentOrder()
{
    m_ui->Panel1->correctOrder(m_orders->currentId());
}

void MainWindow::showSavedOrder(qint64 id)
{
    guarded([this, id] {
        // Refreshes first, so a newly saved order is in the list before it is made current.
        m_orders->refresh();
        m_orders->makeCurrent(id);
    });
}

void MainWindow::openDocumentsWindow()
{
    guarded([this] {
        // With no current order, the window opens for an empty number.
        const QString number = currentOrderNumber().value_or(QString());
        DocumentsWindow window(m_connection, number, m_scanner, this);
        // The window is told how many orders share this number, e.g. 2 when two orders use it.
        window.setOrdersWithNumber(m_orders->countWithNumber(number));
        window.exec();
    });
}

void MainWindow::openOrderHistory()
{
    guarded([this] {
        ChangeHistoryStore store(m_connection, QStringLiteral("vorlany"));
        ChangeHistoryDialog dialog(store, QStringLiteral("Historie zakázky"), QStringLiteral("Zakázka č."), this);
        // Without a current order, the dialog opens with no record shown.
        if (const std::optional<qint64> id = m_orders->currentId())
            dialog.showRecord(*id, m_orders->currentOrderNumber());
        dialog.exec();
    });
}

std::function<void()> MainWindow::renumberDocuments(const QString& from, const QString& to, bool fromShared)
{
    // ask is true only when the user picks the go button, which maps to Ok; the keep button maps
    // to Cancel.
    const auto ask = [this](const QString& text, const QString& go, const QString& keep) {
        return m_question->ask(
                   text, QuestionDialog::Icon::Question, {{go, QuestionDialog::Ok}, {keep, QuestionDialog::Cancel}})
            == QuestionDialog::Ok;
    };
    // Returns whatever plan produces for this renumbering, handed back to the panel through the
    // callback set up in start.
    return DocumentRenumbering(m_connection, ask, [this](const QString& text) {
        inform(text);
    }).plan(from, to, fromShared);
}

void MainWindow::inform(const QString& text)
{
    m_question->ask(text, QuestionDialog::Icon::Information, {{QStringLiteral("OK"), QuestionDialog::Ok}});
}

void MainWindow::openAddressBook()
{
    // The address book is given the workstation number from the settings.
    AddressBook book(m_connection, m_settings.workstation, this);
    book.exec();
}

void MainWindow::restoreFormState()
{
    m_ui->Panel1->setBaseFolder(m_formState.restoreValue(kBaseFolderKey));
}

void MainWindow::saveFormState()
{
    m_formState.saveValues({{kBaseFolderKey, m_ui->Panel1->baseFolder()}});
}

void MainWindow::openOrderDocument()
{
    guarded([this] { m_folderActions.openDocument(m_ui->Panel1->baseFolder(), currentOrderNumber()); });
}

void MainWindow::addFileToOrder()
{
    guarded([this] { m_folderActions.addFile(m_ui->Panel1->baseFolder(), currentOrderNumber()); });
}

std::optional<QString> MainWindow::currentOrderNumber() const
{
    // nullopt without a current row, so callers can tell "no order" from an empty order number.
    if (!m_orders->currentId())
        return std::nullopt;
    return m_orders->currentOrderNumber();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // If the panel cannot settle its edit, the close is cancelled and the window stays open.
    if (!m_ui->Panel1->settleEdit()) {
        event->ignore();
        return;
    }
    // The close proceeds even if saving the form state fails.
    guarded([this] { saveFormState(); });
    event->accept();
}
