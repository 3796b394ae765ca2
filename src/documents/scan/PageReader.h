#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class ScanDevice;

// Reads one page from an open device on a thread of its own, so that the windows go on
// repainting, and writes it as a Windows BMP file while it arrives. A page is ended (sane_cancel)
// before the next one starts and when the device closes. The file is replaced only when the whole
// page has been read; a failure, a cancel or a page refused for its size leaves the path as it
// was. Progress and the outcome arrive as signals on the thread that owns the reader.
class PageReader : public QObject {
    Q_OBJECT

public:
    // Refused: the page would not fit in memory or on disk; nothing was read.
    enum class Outcome { Written, Cancelled, Refused, Failed };
    Q_ENUM(Outcome)

    explicit PageReader(ScanDevice& device);
    // Cancels a page still being read and waits for the thread.
    ~PageReader() override;

    // Starts reading the page for bitmapPath; ignored while a page is being read.
    void start(const QString& bitmapPath);
    bool isReading() const { return m_thread.joinable(); }
    // Asks the device to stop; finished(Cancelled) follows unless the page was complete already.
    void cancel();
    // Cancels and waits until the thread has ended; no finished() comes for this page.
    void stop();

signals:
    // bytesExpected is -1 while the device does not know how long the page is.
    void progress(qint64 bytesRead, qint64 bytesExpected);
    // error is the text for the user when the outcome is Refused or Failed.
    void finished(PageReader::Outcome outcome, const QString& error);

private:
    void read(const QString& bitmapPath, quint64 page);
    void report(quint64 page, qint64 bytesRead, qint64 bytesExpected);
    void finish(quint64 page, Outcome outcome, const QString& error);

    ScanDevice& m_device;
    std::thread m_thread;
    std::atomic_bool m_cancelled = false;
    // Which page a queued report belongs to, so that one from a stopped page is dropped.
    quint64 m_page = 0;
};
