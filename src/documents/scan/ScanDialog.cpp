/*
 * Drives the scan of one page. The dialog mirrors the device's mode, source, scan area and
 * resolution into widgets, sends each change the user makes to the device, and then reloads every
 * setting, because one setting can change others. Reading is done by a PageReader, whose progress
 * and finished signals move the bar and decide whether the dialog accepts, stays open or rejects.
 * acquirePage() removes an old bitmap, runs the dialog modally and maps how it ended to Written,
 * Closed or Failed. done() and the destructor stop the reader, so no page is left being read.
 */
#include "documents/scan/ScanDialog.h"

#include "ui_ScanDialog.h"

#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanWarning.h"
#include "widgets/Guarded.h"

#include <sane/saneopts.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {
// Resolutions offered when the device takes any value of a range.
constexpr std::array kCommonResolutions {75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0, 2400.0};

// Device numbers can be fixed-point doubles, so 300.004 and 300 count as the same value.
bool same(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

// The well-known values in Czech; anything else as the device names it.
QString shownText(const QString& value)
{
    static const QHash<QString, QString> czech {
        {QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR), QStringLiteral("Barevně")},
        {QStringLiteral(SANE_VALUE_SCAN_MODE_GRAY), QStringLiteral("Odstíny šedi")},
        {QStringLiteral(SANE_VALUE_SCAN_MODE_LINEART), QStringLiteral("Černobíle")},
        {QStringLiteral(SANE_VALUE_SCAN_MODE_HALFTONE), QStringLiteral("Polotóny")},
        {QStringLiteral("Flatbed"), QStringLiteral("Deska skeneru")},
        {QStringLiteral("ADF"), QStringLiteral("Podavač")},
        {QStringLiteral("Automatic Document Feeder"), QStringLiteral("Podavač")},
        {QStringLiteral("ADF Duplex"), QStringLiteral("Podavač oboustranně")},
    };
    // The second argument is the fallback, so a value not in the table shows exactly as the device
    // names it.
    return czech.value(value, value);
}

QString numberText(double value)
{
    // Whole values show without decimals, so 300 shows as "300". Others keep one decimal, so 72.5
    // shows as "72,5" or "72.5" depending on the locale.
    return QLocale().toString(value, 'f', same(value, std::round(value)) ? 0 : 1);
}

bool withinRange(const ScanOption& option, double value)
{
    // The range is widened by the same 0.01 tolerance as same(). An option without a range is
    // never within range, so a listed resolution is never added on this test.
    return option.range && value >= option.range->min - 0.01 && value <= option.range->max + 0.01;
}

// What a resolution setting lets the user choose: its list, or the common values its range can take.
QList<double> offeredResolutions(const ScanOption& option)
{
    if (!option.range)
        return option.numbers;
    QList<double> offered;
    const ScanOption::Range& r = *option.range;
    for (const double dpi : kCommonResolutions) {
        // A value must lie a whole number of steps from min. With min 50 and step 25, 75 leaves
        // remainder 0 and is offered. With step 100, 75 leaves remainder 25 and is skipped.
        const bool onStep = r.step <= 0 || same(std::remainder(dpi - r.min, r.step), 0);
        if (withinRange(option, dpi) && onStep)
            offered << dpi;
    }
    // A range that no common value fits, such as 50 to 60, still offers its two ends.
    if (offered.isEmpty())
        offered << r.min << r.max;
    return offered;
}
}

// m_device is declared before m_reader, so the reference is already bound when the reader is built
// from it.
ScanDialog::ScanDialog(ScanDevice& device, const QString& bitmapPath, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ScanDialog>())
    , m_device(device)
    , m_reader(std::make_unique<PageReader>(m_device))
    , m_bitmapPath(bitmapPath)
{
    m_ui->setupUi(this);
    m_ui->deviceEdit->setText(m_device.name());

    // activated is emitted only on a choice the user makes, so filling a box in the load functions
    // does not write back to the device.
    const auto onChoice = [this](QComboBox* box, const char* name) {
        connect(box, &QComboBox::activated, this,
            [this, box, name](int index) { applySetting(name, box->itemData(index)); });
    };
    onChoice(m_ui->modeBox, SANE_NAME_SCAN_MODE);
    onChoice(m_ui->resolutionBox, SANE_NAME_SCAN_RESOLUTION);
    onChoice(m_ui->sourceBox, SANE_NAME_SCAN_SOURCE);
    const auto onArea = [this](QDoubleSpinBox* spin, const char* name) {
        // valueChanged also fires on setValue. loadArea therefore blocks the spin box's signals
        // while it fills it, so loading does not loop back into applySetting.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name](double value) { applySetting(name, value); });
    };
    onArea(m_ui->areaLeftSpin, SANE_NAME_SCAN_TL_X);
    onArea(m_ui->areaTopSpin, SANE_NAME_SCAN_TL_Y);
    onArea(m_ui->areaRightSpin, SANE_NAME_SCAN_BR_X);
    onArea(m_ui->areaBottomSpin, SANE_NAME_SCAN_BR_Y);

    connect(m_ui->scanButton, &QPushButton::clicked, this, &ScanDialog::scanPage);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &ScanDialog::cancelPage);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_reader.get(), &PageReader::progress, this, &ScanDialog::showProgress);
    connect(m_reader.get(), &PageReader::finished, this, &ScanDialog::pageRead);

    loadSettings();
    updateActions();
}

ScanDialog::~ScanDialog()
{
    // This covers destruction without done(), for example by the owner, while a page is being
    // read.
    m_reader->stop();
}

ScanDialog::Page ScanDialog::acquirePage(ScanDevice& device, const QString& bitmapPath, QWidget* owner)
{
    // Whatever lies at the path now is not this page.
    if (QFile::exists(bitmapPath) && !QFile::remove(bitmapPath)) {
        ScanWarning::show(QStringLiteral("Soubor „%1“ nelze smazat").arg(QDir::toNativeSeparators(bitmapPath)), owner);
        return Page::Failed;
    }
    // The owner may close while the dialog is open and take the dialog with it.
    QPointer<ScanDialog> dialog = new ScanDialog(device, bitmapPath, owner);
    // As in the device chooser, the QPointer becomes null if the owner deleted the dialog during
    // exec(). Both results then read false, which gives Closed.
    const bool written = dialog->exec() == QDialog::Accepted && dialog;
    // m_failed must be read before the delete. It is true only when pageRead saw Outcome::Failed.
    const bool failed = dialog && dialog->m_failed;
    delete dialog.data();
    // Written takes precedence over Failed. A dialog the user rejected without a failure gives
    // Closed.
    return written ? Page::Written : failed ? Page::Failed : Page::Closed;
}

bool ScanDialog::isReading() const
{
    return m_reader->isReading();
}

void ScanDialog::loadSettings()
{
    const QList<ScanOption> options = m_device.options();
    // The returned pointer points into the local copy options, so it is valid only inside
    // loadSettings.
    const auto find = [&options](const char* name) -> const ScanOption* {
        const auto it = std::find_if(
            options.begin(), options.end(), [name](const ScanOption& o) { return o.name == QLatin1String(name); });
        return it == options.end() ? nullptr : &*it;
    };
    loadChoice(m_ui->modeBox, find(SANE_NAME_SCAN_MODE));
    loadChoice(m_ui->sourceBox, find(SANE_NAME_SCAN_SOURCE));
    loadArea(m_ui->areaLeftSpin, find(SANE_NAME_SCAN_TL_X));
    loadArea(m_ui->areaTopSpin, find(SANE_NAME_SCAN_TL_Y));
    loadArea(m_ui->areaRightSpin, find(SANE_NAME_SCAN_BR_X));
    loadArea(m_ui->areaBottomSpin, find(SANE_NAME_SCAN_BR_Y));
    // Last: it may set the device, which loads everything again.
    loadResolution(find(SANE_NAME_SCAN_RESOLUTION));
}

void ScanDialog::loadChoice(QComboBox* box, const ScanOption* option)
{
    // A missing option, or one that is a number, hides the row and leaves the box untouched.
    m_ui->settingsLayout->setRowVisible(box, option && option->isText);
    if (!option || !option->isText)
        return;
    const QSignalBlocker blocker(box);
    box->clear();
    const QString current = option->value.toString();
    // A text option without a list still shows its current value as the only item.
    const QStringList texts = option->texts.isEmpty() ? QStringList {current} : option->texts;
    for (const QString& text : texts)
        box->addItem(shownText(text), text);
    // When the current value is not among the texts, findData gives -1 and the box shows no
    // selection.
    box->setCurrentIndex(box->findData(current));
    box->setEnabled(option->settable);
}

void ScanDialog::loadResolution(const ScanOption* option)
{
    QComboBox* box = m_ui->resolutionBox;
    m_ui->settingsLayout->setRowVisible(box, option && !option->isText);
    if (!option || option->isText)
        return;
    QList<double> offered = offeredResolutions(*option);
    const double current = option->value.toDouble();
    const bool listed = std::any_of(offered.begin(), offered.end(), [current](double v) { return same(v, current); });
    // A current value inside the range but not among the common values is added and sorted in. For
    // example, 250 in a 50 to 600 range sits between 200 and 300.
    if (!listed && withinRange(*option, current)) {
        offered << current;
        std::sort(offered.begin(), offered.end());
    } else if (!listed && option->settable && !offered.isEmpty()) {
        // A device whose own value lies outside what it offers gets the nearest offered one, so
        // that the window shows what will be scanned.
        const double nearest = *std::min_element(offered.begin(), offered.end(),
            [current](double a, double b) { return std::abs(a - current) < std::abs(b - current); });
        // applySetting reloads everything and so re-enters this function. The flag, shared by all
        // instances and reset by the rollback, lets that nested call only fill the box instead of
        // correcting again when the device still reports a value outside the list.
        static bool correcting = false;
        if (!correcting) {
            const QScopedValueRollback<bool> once(correcting, true);
            applySetting(SANE_NAME_SCAN_RESOLUTION, nearest);
            // The nested call through applySetting has already filled the box with the device's
            // new value.
            return;
        }
    }
    const QSignalBlocker blocker(box);
    box->clear();
    for (const double dpi : offered)
        box->addItem(numberText(dpi), dpi);
    const auto at = std::find_if(offered.begin(), offered.end(), [current](double v) { return same(v, current); });
    // When the device's value matches nothing offered, for example after a correction it refused,
    // the box is left with no selection.
    box->setCurrentIndex(at == offered.end() ? -1 : int(at - offered.begin()));
    box->setEnabled(option->settable);
}

void ScanDialog::loadArea(QDoubleSpinBox* spin, const ScanOption* option)
{
    m_ui->settingsLayout->setRowVisible(spin, option && !option->isText);
    if (!option || option->isText)
        return;
    const QSignalBlocker blocker(spin);
    const bool pixels = option->unit == ScanOption::Unit::Pixel;
    spin->setSuffix(pixels                                 ? QStringLiteral(" px")
            : option->unit == ScanOption::Unit::Millimetre ? QStringLiteral(" mm")
                                                           : QString());
    spin->setDecimals(pixels ? 0 : 1);
    if (option->range) {
        spin->setRange(option->range->min, option->range->max);
        // A step of 0 means any value is allowed, so the arrows move by 1.
        spin->setSingleStep(option->range->step > 0 ? option->range->step : 1);
    } else if (!option->numbers.isEmpty()) {
        spin->setRange(*std::min_element(option->numbers.begin(), option->numbers.end()),
            *std::max_element(option->numbers.begin(), option->numbers.end()));
    }
    spin->setValue(option->value.toDouble());
    spin->setEnabled(option->settable);
}

void ScanDialog::applySetting(const char* name, const QVariant& value)
{
    guarded([&] { m_device.setOption(QString::fromLatin1(name), value); });
    // What the device made of it, and of the settings that follow from it.
    loadSettings();
}

void ScanDialog::scanPage()
{
    if (isReading())
        return;
    // A value typed but not yet confirmed is part of what the user asked for.
    for (QDoubleSpinBox* spin : {m_ui->areaLeftSpin, m_ui->areaTopSpin, m_ui->areaRightSpin, m_ui->areaBottomSpin})
        spin->interpretText();
    // The bar counts in tenths of a percent. showProgress may switch it to busy mode.
    m_ui->progressBar->setRange(0, 1000);
    m_ui->progressBar->setValue(0);
    m_ui->statusLabel->setText(QStringLiteral("Skenuje se…"));
    m_reader->start(m_bitmapPath);
    updateActions();
}

void ScanDialog::cancelPage()
{
    m_reader->cancel();
}

void ScanDialog::showProgress(qint64 bytesRead, qint64 bytesExpected)
{
    if (bytesExpected <= 0) {
        // A page of unknown length: the bar only shows that something happens.
        m_ui->progressBar->setRange(0, 0);
        return;
    }
    m_ui->progressBar->setRange(0, 1000);
    // Example: 1.5 MB read of 3 MB expected gives 500. min() keeps a device that sends more than
    // it announced at 1000.
    m_ui->progressBar->setValue(int(std::min<qint64>(1000, bytesRead * 1000 / bytesExpected)));
}

void ScanDialog::pageRead(PageReader::Outcome outcome, const QString& error)
{
    // The reader has finished, so the settings and the scan button come back before any warning
    // box opens or the dialog closes.
    updateActions();
    switch (outcome) {
    case PageReader::Outcome::Written:
        m_ui->progressBar->setRange(0, 1000);
        m_ui->progressBar->setValue(1000);
        accept();
        return;
    case PageReader::Outcome::Cancelled:
        m_ui->progressBar->setRange(0, 1000);
        m_ui->progressBar->setValue(0);
        m_ui->statusLabel->setText(QStringLiteral("Skenování přerušeno."));
        m_ui->scanButton->setFocus();
        return;
    case PageReader::Outcome::Refused:
        // The dialog stays, so that the user can choose a lower resolution right here.
        m_ui->progressBar->setRange(0, 1000);
        m_ui->progressBar->setValue(0);
        m_ui->statusLabel->setText(QStringLiteral("Stránka je příliš velká."));
        ScanWarning::show(error, this);
        m_ui->resolutionBox->setFocus();
        return;
    case PageReader::Outcome::Failed:
        m_ui->statusLabel->setText(QStringLiteral("Skenování se nezdařilo."));
        // This flag lets acquirePage tell this reject apart from the user closing the dialog.
        m_failed = true;
        ScanWarning::show(error, this);
        reject();
        return;
    }
}

void ScanDialog::updateActions()
{
    const bool reading = isReading();
    m_ui->settingsPanel->setEnabled(!reading);
    m_ui->scanButton->setEnabled(!reading);
    m_ui->cancelButton->setEnabled(reading);
}

void ScanDialog::done(int result)
{
    // Closing while a page is being read gives the page up; its file is not written.
    m_reader->stop();
    QDialog::done(result);
}
