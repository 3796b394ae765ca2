#include "SaneTestConfig.h"
#include "TempAppDir.h"

#include "common/MessageHook.h"
#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDeviceChoice.h"
#include "documents/scan/ScanDeviceDialog.h"

#include <QtTest>

#include <memory>

// SANE without any device (a configuration that loads no backend): choosing a scanner and
// scanning say so and leave nothing behind. A process of its own, because SANE reads its
// configuration once per process.
class SaneSessionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SaneTestConfig> m_config;

private slots:
    void initTestCase() { m_config = std::make_unique<SaneTestConfig>(0); }

    void listsNoDevice() { QCOMPARE(SaneSession::open()->devices().size(), 0); }

    void everyWayInWarns()
    {
        TempAppDir appDir;
        MessageHook hook;
        QVERIFY(!ScanDeviceDialog::choose(nullptr));
        QCOMPARE(ScanDeviceChoice::forScan(nullptr), QString());
        QCOMPARE(hook.texts(),
            QStringList(
                {QStringLiteral("Nebyl nalezen žádný skener."), QStringLiteral("Nebyl nalezen žádný skener.")}));
        QCOMPARE(QDir(appDir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(SaneSessionTest)
#include "SaneSessionTest.moc"
