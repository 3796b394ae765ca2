#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// One setting of a device as the device describes it: a number (whole or fixed-point) or a text,
// the values it offers, and its current value.
struct ScanOption {
    enum class Unit { None, Pixel, Bit, Millimetre, Dpi, Percent, Microsecond };
    struct Range {
        double min = 0;
        double max = 0;
        double step = 0; // 0: any value between
    };

    QString name; // SANE's well-known name, e.g. "resolution"
    QString title;
    bool isText = false;
    Unit unit = Unit::None;
    bool settable = false;
    QStringList texts; // the texts it accepts, when it is a text with a list
    QList<double> numbers; // the numbers it accepts, when it is a number with a list
    std::optional<Range> range; // when it is a number with a range
    QVariant value; // QString or double
};
