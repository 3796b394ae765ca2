#include "ModalAnswer.h"
#include "PdfFacts.h"
#include "SaneTestConfig.h"

#include "common/MessageHook.h"
#include "documents/pagepdf/PagePdf.h"
#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Device settings made before the dialog opens, in order.
using Options = QList<std::pair<QString, QVariant>>;

// The scan dialog over SANE's test device: pages of every kind written as BMP files, and every
// way of not getting a page leaving no file.
class ScanDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScanDialog> dialog(const Options& options = {}, QWidget* parent = nullptr)
    {
        // The test device opens only once at a time.
        m_device.reset();
        m_device = std::make_unique<ScanDevice>(m_session, QStringLiteral("test:0"));
        for (const auto& [name, value] : options)
            m_device->setOption(name, value);
        auto d = std::make_unique<ScanDialog>(*m_device, m_page, parent);
        d->show();
        return d;
    }

    ScanDevice& openDevice(const Options& options = {})
    {
        // The test device opens only once at a time.
        m_device.reset();
        m_device = std::make_unique<ScanDevice>(m_session, QStringLiteral("test:0"));
        for (const auto& [name, value] : options)
            m_device->setOption(name, value);
        return *m_device;
    }

    // A combo box set as the user sets it, through the keyboard.
    static void choose(QComboBox* box, const QVariant& value)
    {
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(value.toString()));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }

    static QPushButton* button(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QPushButton*>(QLatin1String(name));
    }

    // The user presses "Skenovat" in the scan dialog that acquirePage shows and waits for the
    // page: the answer would close a dialog still open.
    static void pressScan(QWidget* modal)
    {
        QVERIFY(qobject_cast<ScanDialog*>(modal));
        button(modal, "scanButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!modal->isVisible(), 60000);
    }

    // Slowed down (an A4 page in some seven seconds) so that a test can act while it is being read.
    static Options slowPage() { return {{"read-delay", true}, {"read-delay-duration", 200000}}; }

    static QByteArray bmpHeader(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(54) : QByteArray();
    }

    std::unique_ptr<SaneTestConfig> m_config;
    std::shared_ptr<SaneSession> m_session;
    QTemporaryDir m_dir;
    QString m_page;
    std::unique_ptr<MessageHook> m_hook;
    std::unique_ptr<ScanDevice> m_device;

private slots:
    void initTestCase()
    {
        m_config = std::make_unique<SaneTestConfig>();
        // SANE stays up until the process has ended: the test backend loses buffers, and the leak
        // check at the end can name them (for support/lsan.supp) only while it is loaded.
        static const auto* const kept = new std::shared_ptr<SaneSession>(SaneSession::open());
        m_session = *kept;
        m_page = m_dir.filePath(QStringLiteral("_str.bmp"));
    }

    void init()
    {
        // The test device keeps its settings from one opening to the next.
        ScanDevice device(m_session, QStringLiteral("test:0"));
        const Options defaults {{"mode", "Color"}, {"three-pass", false}, {"mode", "Gray"}, {"depth", 8},
            {"resolution", 150}, {"tl-x", 0}, {"tl-y", 0}, {"br-x", 210}, {"br-y", 297},
            {"test-picture", "Solid black"}, {"read-delay", false}, {"read-return-value", "Default"}};
        for (const auto& [name, value] : defaults)
            device.setOption(name, value);
        QFile::remove(m_page);
        m_hook = std::make_unique<MessageHook>();
    }

    void cleanup()
    {
        m_hook.reset();
        m_device.reset();
    }

    void showsTheDevicesSettings()
    {
        const QList<ScanDeviceInfo> devices = m_session->devices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().name, QStringLiteral("test:0"));
        QCOMPARE(devices.first().model, QStringLiteral("frontend-tester"));

        const auto d = dialog();
        QCOMPARE(d->findChild<QLineEdit*>("deviceEdit")->text(), QStringLiteral("test:0"));
        const auto* mode = d->findChild<QComboBox*>("modeBox");
        QCOMPARE(mode->currentText(), QStringLiteral("Odstíny šedi"));
        QCOMPARE(mode->count(), 2);
        QCOMPARE(d->findChild<QComboBox*>("resolutionBox")->currentData().toDouble(), 150.0);
        QCOMPARE(d->findChild<QComboBox*>("sourceBox")->currentText(), QStringLiteral("Deska skeneru"));
        const auto* bottom = d->findChild<QDoubleSpinBox*>("areaBottomSpin");
        QCOMPARE(bottom->value(), 297.0);
        QCOMPARE(bottom->maximum(), 297.0);
        // Every input is announced by its label.
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (label->objectName() != QLatin1String("statusLabel"))
                QVERIFY2(label->buddy(), qPrintable(label->objectName()));
        }
    }

    void writesThePage_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QColor>("colour");

        const Options white {{"test-picture", "Solid white"}};
        QTest::newRow("gray") << "Gray" << Options {{"test-picture", "Solid black"}} << 8 << QColor(Qt::black);
        QTest::newRow("gray 16-bit") << "Gray" << (Options {{"depth", 16}} + white) << 8 << QColor(Qt::white);
        QTest::newRow("colour") << "Color" << white << 24 << QColor(Qt::white);
        QTest::newRow("colour three frames")
            << "Color" << (Options {{"mode", "Color"}, {"three-pass", true}} + white) << 24 << QColor(Qt::white);
        // SANE's line art has 1 for black, where a BMP palette index 1 may be anything.
        QTest::newRow("line art black") << "Gray" << Options {{"depth", 1}, {"test-picture", "Solid black"}} << 1
                                        << QColor(Qt::black);
        QTest::newRow("line art white") << "Gray" << (Options {{"depth", 1}} + white) << 1 << QColor(Qt::white);
    }

    void writesThePage()
    {
        QFETCH(QString, mode);
        QFETCH(Options, options);
        QFETCH(int, bits);
        QFETCH(QColor, colour);

        // The page from an earlier scan is replaced.
        QImage(10, 10, QImage::Format_RGB32).save(m_page, "BMP");
        auto d = dialog(options);
        choose(d->findChild<QComboBox*>("modeBox"), mode);
        choose(d->findChild<QComboBox*>("resolutionBox"), 100.0);
        d->findChild<QDoubleSpinBox*>("areaRightSpin")->setValue(127);
        d->findChild<QDoubleSpinBox*>("areaBottomSpin")->setValue(127);
        QSignalSpy accepted(d.get(), &QDialog::accepted);
        button(d.get(), "scanButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 20000);
        QVERIFY(!d->isVisible());
        QCOMPARE(m_hook->texts(), QStringList());

        const QByteArray header = bmpHeader(m_page);
        QVERIFY(header.startsWith("BM"));
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 28), bits);
        const QImage page(m_page, "BMP");
        QCOMPARE(page.size(), QSize(500, 500)); // 127 mm = 5 in at 100 dpi
        QCOMPARE(page.pixelColor(250, 250), colour);
    }

    // Line art, 16-bit samples and three frames must give the picture that one 8-bit frame gives.
    void everyKindOfFrameGivesOnePicture_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<Options>("reference");
        QTest::newRow("colour in three frames")
            << Options {{"mode", "Color"}, {"three-pass", true}} << Options {{"mode", "Color"}};
        QTest::newRow("colour in 16 bits") << Options {{"mode", "Color"}, {"depth", 16}} << Options {{"mode", "Color"}};
        QTest::newRow("gray in 16 bits") << Options {{"depth", 16}} << Options {};
        QTest::newRow("grid as line art")
            << Options {{"depth", 1}, {"test-picture", "Grid"}} << Options {{"test-picture", "Grid"}};
    }

    void everyKindOfFrameGivesOnePicture()
    {
        QFETCH(Options, options);
        QFETCH(Options, reference);
        const auto scan = [this](Options options) {
            options.prepend({"test-picture", "Color pattern"});
            options << Options {{"resolution", 50}, {"br-x", 100}, {"br-y", 60}};
            auto d = dialog(options);
            QSignalSpy accepted(d.get(), &QDialog::accepted);
            button(d.get(), "scanButton")->click();
            if (!QTest::qWaitFor([&] { return accepted.count() == 1; }, 20000))
                return QImage();
            return QImage(m_page, "BMP").convertToFormat(QImage::Format_RGB32);
        };
        const QImage page = scan(options);
        QVERIFY(!page.isNull());
        const QImage expected = scan(reference);
        QCOMPARE(page.size(), expected.size());
        QVERIFY(page == expected);
    }

    void closingWithoutScanningLeavesNoPage_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Zavřít") << false;
        QTest::newRow("Esc") << true;
    }

    void closingWithoutScanningLeavesNoPage()
    {
        QFETCH(bool, escape);
        // A page left by an earlier scan is not this one.
        QImage(10, 10, QImage::Format_RGB32).save(m_page, "BMP");
        const ModalAnswer answer([escape](QWidget* modal) {
            QVERIFY(qobject_cast<ScanDialog*>(modal));
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                button(modal, "closeButton")->click();
        });
        QCOMPARE(ScanDialog::acquirePage(openDevice(), m_page, nullptr), ScanDialog::Page::Closed);
        QVERIFY(answer.succeeded());
        QVERIFY(!QFile::exists(m_page));
        QCOMPARE(m_hook->texts(), QStringList());
    }

    void acquiresAPage()
    {
        const ModalAnswer answer(pressScan);
        QCOMPARE(ScanDialog::acquirePage(openDevice(), m_page, nullptr), ScanDialog::Page::Written);
        QVERIFY(answer.succeeded());
        // A4 at 150 dpi; the test device drops the part-line at the bottom.
        QCOMPARE(QImage(m_page, "BMP").size(), QSize(1240, 1753));
    }

    // Qt's image reader refuses pictures above its allocation limit (128 MB), and the page was
    // held several times over on its way; a 600 dpi colour page must still reach its PDF.
    void aLargeColourPageReachesItsPdf()
    {
        ScanDevice& device = openDevice({{"mode", "Color"}, {"resolution", 600}, {"test-picture", "Color pattern"}});
        const ModalAnswer answer(pressScan);
        QCOMPARE(ScanDialog::acquirePage(device, m_page, nullptr), ScanDialog::Page::Written);
        QVERIFY(answer.succeeded());
        QCOMPARE(m_hook->texts(), QStringList());
        const QString pdf = m_dir.filePath(QStringLiteral("_str.pdf"));
        QVERIFY(PagePdf::write(m_page, pdf));
        const PdfFacts facts = PdfFacts::read(pdf);
        QVERIFY2(facts.valid, qPrintable(facts.error));
        QCOMPARE(facts.pages.size(), 1);
        QCOMPARE(facts.pages.first().imageWidth, 4960); // 210 mm at 600 dpi
        QCOMPARE(facts.pages.first().imageHeight, 7015);
        QCOMPARE(facts.pages.first().filter, u"/DCTDecode");
        QCOMPARE(facts.pages.first().colourSpace, u"/DeviceRGB");
    }

    void failureShowsSanesTextAndLeavesNoPage_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("jammed") << "SANE_STATUS_JAMMED"
                                << "Document feeder jammed";
        QTest::newRow("I/O error") << "SANE_STATUS_IO_ERROR"
                                   << "Error during device I/O";
        QTest::newRow("no paper") << "SANE_STATUS_NO_DOCS"
                                  << "Document feeder out of documents";
    }

    void failureShowsSanesTextAndLeavesNoPage()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        // A page that fits into the test device's pipe: its reader thread ends by itself, rather
        // than being cancelled asynchronously, which the test backend does not always survive.
        auto d = dialog({{"read-return-value", status}, {"br-x", 10}, {"br-y", 10}});
        QSignalSpy rejected(d.get(), &QDialog::rejected);
        button(d.get(), "scanButton")->click();
        QTRY_COMPARE(rejected.count(), 1);
        QCOMPARE(m_hook->texts(), QStringList {QStringLiteral("Skenování se nezdařilo: ") + text + u'.'});
        QVERIFY(!QFile::exists(m_page));
    }

    void cancelledPageCanBeScannedAgain()
    {
        auto d = dialog(slowPage());
        auto* progress = d->findChild<QProgressBar*>("progressBar");
        button(d.get(), "scanButton")->click();
        QTRY_VERIFY(progress->value() > 0);
        QVERIFY(!button(d.get(), "scanButton")->isEnabled());
        button(d.get(), "cancelButton")->click();
        QTRY_VERIFY(!d->isReading());
        QVERIFY(d->isVisible());
        QCOMPARE(d->findChild<QLabel*>("statusLabel")->text(), QStringLiteral("Skenování přerušeno."));
        QVERIFY(!QFile::exists(m_page));

        d->device().setOption(QStringLiteral("read-delay"), false);
        QSignalSpy accepted(d.get(), &QDialog::accepted);
        button(d.get(), "scanButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 20000);
        QVERIFY(QImage(m_page, "BMP").width() > 0);
    }

    void closingWhileReadingCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Zavřít") << "close";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("owner closes") << "owner";
    }

    void closingWhileReadingCancels()
    {
        QFETCH(QString, how);
        auto owner = std::make_unique<QWidget>();
        owner->show();
        QPointer<ScanDialog> d = dialog(slowPage(), owner.get()).release();
        button(d, "scanButton")->click();
        QTRY_VERIFY(d->findChild<QProgressBar*>("progressBar")->value() > 0);
        if (how == QLatin1String("close")) {
            button(d, "closeButton")->click();
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(d, Qt::Key_Escape);
        } else {
            owner.reset();
            QVERIFY(!d);
        }
        if (d) {
            QVERIFY(!d->isVisible());
            QVERIFY(!d->isReading());
            QCOMPARE(d->result(), int(QDialog::Rejected));
        }
        // Closing returns once the reading thread has ended: a page read to its end instead of
        // cancelled would be in its file, and nothing may arrive late from the ended page.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(m_page));
        QCOMPARE(m_hook->texts(), QStringList());
    }
};

QTEST_MAIN(ScanDialogTest)
#include "ScanDialogTest.moc"
