#pragma once

#include <sane/sane.h>

#include <QByteArray>
#include <QtGlobal>

#include <array>

class QIODevice;

// Writes the frames of one page, as a device delivers them, into a Windows BMP line by line, so
// that a page is never held whole in memory: one gray or RGB frame goes straight through; of a
// red, a green and a blue frame only the samples are kept until the last one arrives. 1-bit gray
// is line art (a set bit is black) and stays 1-bit; gray is 8-bit with a gray palette; colour is
// 24-bit. 16-bit samples keep their high byte, which is all a page on paper needs. The bitmap is
// stored top-down (a negative height), as it arrives.
class PageAssembler {
public:
    // The device must be open for writing and able to seek (the height of a page of unknown length
    // is written at the end).
    explicit PageAssembler(QIODevice& bitmap);

    // Throws std::runtime_error for a frame it cannot take.
    void beginFrame(const SANE_Parameters& parameters);
    // Bytes of the current frame as they arrive; throws std::runtime_error when they cannot be written.
    void addData(const uchar* data, qsizetype length);
    // After the last frame. Throws std::runtime_error when no line came, a colour channel is
    // missing, or the bitmap cannot be written.
    void finish();

    // Bytes the bitmap file of a page takes, and the memory the assembler holds for it, from the
    // parameters of its first frame (lines known).
    static qint64 fileBytes(const SANE_Parameters& parameters);
    static qint64 memoryBytes(const SANE_Parameters& parameters);

private:
    bool threeFrames() const;
    void takeLine(const uchar* line);
    void writeHeader(int height);
    void write(const char* data, qint64 length);

    QIODevice& m_out;
    SANE_Parameters m_first {};
    SANE_Parameters m_frame {};
    int m_frames = 0;
    bool m_skipFrame = false;
    QByteArray m_partial;
    QByteArray m_row;
    int m_lines = 0;
    // Three frames: one 8-bit plane per colour, in red, green, blue order.
    std::array<QByteArray, 3> m_planes;
};
