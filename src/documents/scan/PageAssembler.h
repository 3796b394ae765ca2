#pragma once

#include <sane/sane.h>

#include <QByteArray>
#include <QImage>
#include <QList>

// Puts the frames of one page, as a device delivers them, together into an image: one gray or
// RGB frame, or a red, a green and a blue frame. 1-bit gray is line art (a set bit is black) and
// stays 1-bit; 16-bit samples keep their high byte, which is all a page on paper needs.
class PageAssembler {
public:
    // The bytes of one frame, as many lines as arrived when the device did not know beforehand.
    // Throws std::runtime_error for a frame it cannot take.
    void addFrame(const SANE_Parameters& parameters, QByteArray data);
    // Gray: 8-bit indexed with a gray palette; line art: 1-bit (white, black); colour: 24-bit RGB.
    // Throws std::runtime_error when a colour channel is missing.
    QImage image() const;

private:
    struct Frame {
        SANE_Parameters parameters;
        QByteArray data;
        int lines;
    };

    QList<Frame> m_frames;
};
