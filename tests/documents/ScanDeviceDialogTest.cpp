/*
 * Runs against a SANE test configuration with two test devices, set up once in initTestCase, and a
 * fresh application folder per test from init(). The choice is kept in the form-state file under
 * Tsken / SkenerZarizeni, and stored() reads it back as a later run would. forScan must return the
 * first device until a choice exists, then the remembered one after ScanDeviceDialog::choose. It
 * must fall back to the first device when the remembered name is not among SANE's devices.
 */
#include "ModalAnswer.h"
#include "SaneTestConfig.h"
#include "TempAppDir.h"

#include "common/FormStateStore.h"
#include "common/IniFile.h"
#include "common/MessageHook.h"
#include "documents/scan/ScanDeviceChoice.h"
#include "documents/scan/ScanDeviceDialog.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Choosing the scanner among SANE's two test devices, and the choice kept between runs.
class ScanDeviceDialogTest : public QObject {
    Q_OBJECT

private:
    static QTreeWidget* devicesView(QWidget* dialog) { return dialog->findChild<QTreeWidget*>("devicesView"); }

    // What the form-state file holds, read as the next run of the program reads it.
    static QString stored()
    {
        return IniFile(FormStateStore(QStringLiteral("Tsken")).filePath())
            .readString(QStringLiteral("Tsken"), QStringLiteral("SkenerZarizeni"));
    }

    std::unique_ptr<SaneTestConfig> m_config;
    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void initTestCase() { m_config = std::make_unique<SaneTestConfig>(2); }

    void init() { m_appDir = std::make_unique<TempAppDir>(); }

    // Dropping the folder after each test removes the stored choice, so the next test starts with
    // none.
    void cleanup() { m_appDir.reset(); }

    void firstDeviceUntilOneIsChosen()
    {
        MessageHook hook;
        QCOMPARE(ScanDeviceChoice::forScan(nullptr), QStringLiteral("test:0"));
        // With nothing stored, taking the first device must not warn.
        QCOMPARE(hook.texts(), QStringList());
    }

    void chosenDeviceSurvivesARestart()
    {
        ModalAnswer answer([](QWidget* dialog) {
            QTreeWidget* view = devicesView(dialog);
            QCOMPARE(view->topLevelItemCount(), 2);
            // Column 2 holds the device name and column 1 the model. With nothing stored, the
            // first device is current.
            QCOMPARE(view->currentItem()->text(2), QStringLiteral("test:0"));
            QCOMPARE(view->topLevelItem(1)->text(1), QStringLiteral("frontend-tester"));
            view->setCurrentItem(view->topLevelItem(1));
            // chooseButton makes choose() return true and store the selected device. The second
            // answer's backButton makes it return false.
            dialog->findChild<QPushButton*>("chooseButton")->click();
        });
        QVERIFY(ScanDeviceDialog::choose(nullptr));
        QVERIFY(answer.succeeded());
        QCOMPARE(stored(), QStringLiteral("test:1"));
        QCOMPARE(ScanDeviceChoice::forScan(nullptr), QStringLiteral("test:1"));

        // The next time the chooser opens on the remembered device.
        ModalAnswer again([](QWidget* dialog) {
            QCOMPARE(devicesView(dialog)->currentItem()->text(2), QStringLiteral("test:1"));
            dialog->findChild<QPushButton*>("backButton")->click();
        });
        QVERIFY(!ScanDeviceDialog::choose(nullptr));
        QVERIFY(again.succeeded());
        // Leaving with backButton must neither clear nor change the stored choice.
        QCOMPARE(stored(), QStringLiteral("test:1"));
    }

    void rememberedDeviceGoneFallsBackToTheFirst()
    {
        // A device name that SANE's test configuration does not list.
        IniFile(FormStateStore(QStringLiteral("Tsken")).filePath())
            .writeString(
                QStringLiteral("Tsken"), QStringLiteral("SkenerZarizeni"), QStringLiteral("epson2:libusb:001:004"));
        // The stale name is not used; forScan returns the first listed device.
        QCOMPARE(ScanDeviceChoice::forScan(nullptr), QStringLiteral("test:0"));
    }
};

QTEST_MAIN(ScanDeviceDialogTest)
#include "ScanDeviceDialogTest.moc"
