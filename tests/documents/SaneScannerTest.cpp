#include "SaneTestConfig.h"

#include "common/MessageHook.h"
#include "documents/SaneScanner.h"
#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanBusy.h"
#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <stdexcept>

// The scanner as the documents window uses it: one device opening for all pages of a document,
// and SANE's slow calls off the user-interface thread.
class SaneScannerTest : public QObject {
    Q_OBJECT

private:
    // Whether SANE lets another opening of the test device happen, i.e. the scanner holds none.
    bool deviceFree()
    {
        try {
            ScanDevice probe(m_session, QStringLiteral("test:0"));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // The user presses "Skenovat" in each scan dialog, once it is there: the device is opened
    // first, while the windows go on.
    void scanWhenAsked()
    {
        auto* user = new QTimer(this);
        user->setInterval(5);
        connect(user, &QTimer::timeout, this, [user] {
            if (auto* dialog = qobject_cast<ScanDialog*>(QApplication::activeModalWidget())) {
                dialog->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
                user->deleteLater();
            }
        });
        user->start();
    }

    SaneTestConfig m_config;
    std::shared_ptr<SaneSession> m_session;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // SANE stays up until the process has ended, so that the leak check can name what its
        // test backend loses (support/lsan.supp).
        static const auto* const kept = new std::shared_ptr<SaneSession>(SaneSession::open());
        m_session = *kept;
        ScanDevice device(m_session, QStringLiteral("test:0"));
        device.setOption(QStringLiteral("resolution"), 50);
    }

    void theDeviceStaysOpenForTheDocumentsPages()
    {
        MessageHook hook;
        const QString page = m_dir.filePath(QStringLiteral("_str.bmp"));
        {
            SaneScanner scanner;
            for (int i = 0; i < 2; ++i) {
                scanWhenAsked();
                QVERIFY(scanner.acquirePage(page, nullptr));
                QVERIFY2(!deviceFree(), "the device was closed after a page");
            }
            scanner.endAcquisition();
            QVERIFY(deviceFree());

            scanWhenAsked();
            QVERIFY(scanner.acquirePage(page, nullptr));
            QVERIFY(!deviceFree());
        }
        // The scanner lets its device go when it goes.
        QVERIFY(deviceFree());
        QCOMPARE(hook.texts(), QStringList());
    }

    void busyWorkRunsOffTheUserInterfaceThread()
    {
        // The work waits for the user-interface thread: it can only end when that thread runs on.
        QSemaphore released;
        QTimer::singleShot(0, this, [&] { released.release(); });
        bool waited = false;
        QThread* ranOn = nullptr;
        ScanBusy::run(QStringLiteral("Hledají se skenery…"), nullptr, [&] {
            ranOn = QThread::currentThread();
            waited = released.tryAcquire(1, 20000);
        });
        QVERIFY(ranOn != QThread::currentThread());
        QVERIFY(waited);
    }

    void busyWorkFailureReachesTheCaller()
    {
        try {
            ScanBusy::run(QStringLiteral("Otevírá se skener…"), nullptr,
                [] { throw std::runtime_error("Skener „test:7“ nelze otevřít"); });
            QFAIL("nothing was thrown");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Skener „test:7“ nelze otevřít"));
        }
    }
};

QTEST_MAIN(SaneScannerTest)
#include "SaneScannerTest.moc"
