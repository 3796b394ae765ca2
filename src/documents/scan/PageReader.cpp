#include "documents/scan/PageReader.h"

#include "common/FreeMemory.h"
#include "documents/scan/PageAssembler.h"
#include "documents/scan/PageBudget.h"
#include "documents/scan/SaneError.h"
#include "documents/scan/ScanDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <vector>

namespace {
constexpr int kReadSize = 64 * 1024;
constexpr qint64 kReportEveryMs = 100;
}

PageReader::PageReader(ScanDevice& device)
    : m_device(device)
{
}

PageReader::~PageReader()
{
    stop();
}

void PageReader::start(const QString& bitmapPath)
{
    if (isReading())
        return;
    // SANE wants a cancel after every page, a complete or failed one too, before the next start
    // or the close. It is made here and by the device as it closes, not as soon as the page
    // ends: backends stop their own reader threads asynchronously, and SANE's test backend
    // deadlocks when that lands while its thread still allocates or frees memory.
    sane_cancel(m_device.handle());
    m_cancelled = false;
    const quint64 page = ++m_page;
    m_thread = std::thread([this, bitmapPath, page] { read(bitmapPath, page); });
}

void PageReader::cancel()
{
    if (!isReading())
        return;
    // The worker looks at the flag after every call, so a cancel that comes just before
    // sane_start is not lost; sane_cancel itself may be called from any thread.
    m_cancelled = true;
    sane_cancel(m_device.handle());
}

void PageReader::stop()
{
    if (!isReading())
        return;
    cancel();
    m_thread.join();
    ++m_page;
}

void PageReader::report(quint64 page, qint64 bytesRead, qint64 bytesExpected)
{
    QMetaObject::invokeMethod(
        this,
        [this, page, bytesRead, bytesExpected] {
            if (page == m_page && isReading())
                emit progress(bytesRead, bytesExpected);
        },
        Qt::QueuedConnection);
}

void PageReader::finish(quint64 page, Outcome outcome, const QString& error)
{
    QMetaObject::invokeMethod(
        this,
        [this, page, outcome, error] {
            if (page != m_page || !isReading())
                return;
            m_thread.join();
            emit finished(outcome, error);
        },
        Qt::QueuedConnection);
}

// Runs on the reader's own thread.
void PageReader::read(const QString& bitmapPath, quint64 page)
{
    const SANE_Handle handle = m_device.handle();
    std::vector<SANE_Byte> buffer(kReadSize);
    const auto cancelled = std::make_pair(Outcome::Cancelled, QString());
    const auto failed = [](const QString& text) { return std::make_pair(Outcome::Failed, text); };

    QSaveFile file(bitmapPath);
    const auto notSaved = [&] {
        return failed(QStringLiteral("Stránku nelze uložit do souboru „%1“: %2")
                          .arg(QDir::toNativeSeparators(bitmapPath), file.errorString()));
    };

    const auto readPage = [&]() -> std::pair<Outcome, QString> {
        if (!file.open(QIODevice::WriteOnly))
            return notSaved();
        PageAssembler assembler(file);
        qint64 bytesRead = 0;
        int lastPermille = -1;
        QElapsedTimer sinceReport;
        sinceReport.start();
        for (bool first = true;; first = false) {
            if (m_cancelled)
                return cancelled;
            SANE_Status status = sane_start(handle);
            if (m_cancelled || status == SANE_STATUS_CANCELLED)
                return cancelled;
            if (status != SANE_STATUS_GOOD)
                return failed(QString::fromUtf8(SaneError(QStringLiteral("Skenování nelze zahájit"), status).what()));
            SANE_Parameters parameters {};
            status = sane_get_parameters(handle, &parameters);
            if (status != SANE_STATUS_GOOD)
                return failed(
                    QString::fromUtf8(SaneError(QStringLiteral("Skener neudal rozměry stránky"), status).what()));
            const bool oneOfThree = parameters.format >= SANE_FRAME_RED && parameters.format <= SANE_FRAME_BLUE;
            const qint64 frameBytes = parameters.lines > 0 ? qint64(parameters.bytes_per_line) * parameters.lines : -1;
            const qint64 expected = frameBytes < 0 ? -1 : frameBytes * (oneOfThree ? 3 : 1);
            if (first && parameters.lines > 0) {
                // Said before the user waits for a page that cannot be kept anyway.
                const QString folder = QFileInfo(bitmapPath).absolutePath();
                const QString refusal = PageBudget::refusal(
                    {parameters.pixels_per_line, parameters.lines, PageAssembler::memoryBytes(parameters),
                        PageAssembler::fileBytes(parameters)},
                    FreeMemory::available(), QStorageInfo(folder).bytesAvailable(), folder);
                if (!refusal.isEmpty())
                    return {Outcome::Refused, refusal};
            }
            assembler.beginFrame(parameters);
            for (;;) {
                SANE_Int length = 0;
                status = sane_read(handle, buffer.data(), kReadSize, &length);
                if (m_cancelled || status == SANE_STATUS_CANCELLED)
                    return cancelled;
                if (status == SANE_STATUS_EOF)
                    break;
                if (status != SANE_STATUS_GOOD)
                    return failed(
                        QString::fromUtf8(SaneError(QStringLiteral("Skenování se nezdařilo"), status).what()));
                assembler.addData(buffer.data(), length);
                bytesRead += length;
                // Few enough reports that the user-interface thread is not flooded with them.
                const int permille = expected > 0 ? int(std::min<qint64>(1000, bytesRead * 1000 / expected)) : -1;
                if (expected > 0 ? permille != lastPermille : sinceReport.elapsed() >= kReportEveryMs) {
                    lastPermille = permille;
                    sinceReport.restart();
                    report(page, bytesRead, expected);
                }
            }
            if (parameters.last_frame)
                break;
        }
        assembler.finish();
        if (!file.commit())
            return notSaved();
        return {Outcome::Written, QString()};
    };

    std::pair<Outcome, QString> result;
    try {
        result = readPage();
    } catch (const std::exception& e) {
        // A bitmap that could not be written says so by its file; anything else the assembler refused.
        result = file.error() != QFileDevice::NoError ? notSaved() : failed(QString::fromUtf8(e.what()));
    }
    finish(page, result.first, result.second);
}
