/*
 * Wraps one open SANE handle. Settings are found by walking option numbers from 1 up to the count
 * that option 0 holds, read through their descriptors into ScanOption values, and set by name.
 * Integer and fixed-point words are converted to and from doubles. The session pointer keeps SANE
 * initialised while the handle is open. The destructor cancels any unfinished page before closing.
 */
#include "documents/scan/ScanDevice.h"

#include "documents/scan/SaneError.h"
#include "documents/scan/SaneSession.h"

#include <QByteArray>

namespace {
// SANE_UNIT_NONE and any unlisted unit both map to None.
ScanOption::Unit unitOf(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return ScanOption::Unit::Pixel;
    case SANE_UNIT_BIT:
        return ScanOption::Unit::Bit;
    case SANE_UNIT_MM:
        return ScanOption::Unit::Millimetre;
    case SANE_UNIT_DPI:
        return ScanOption::Unit::Dpi;
    case SANE_UNIT_PERCENT:
        return ScanOption::Unit::Percent;
    case SANE_UNIT_MICROSECOND:
        return ScanOption::Unit::Microsecond;
    case SANE_UNIT_NONE:
        break;
    }
    return ScanOption::Unit::None;
}

// Fixed words carry 16 fractional bits, so 65536 reads as 1.0; integer words convert unchanged.
double toNumber(SANE_Value_Type type, SANE_Word word)
{
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

// Integer and boolean words are rounded to the nearest whole number, so 299.6 becomes 300. Fixed
// values keep their fraction to the precision of the 16-bit scale.
SANE_Word toWord(SANE_Value_Type type, double number)
{
    return type == SANE_TYPE_FIXED ? SANE_FIX(number) : SANE_Word(qRound(number));
}

QString settingText(const QString& name)
{
    return QStringLiteral("Skener nepřijal nastavení „%1“").arg(name);
}
}

ScanDevice::ScanDevice(std::shared_ptr<SaneSession> session, const QString& name)
    : m_session(std::move(session))
    , m_name(name)
{
    // If this throws, the destructor never runs, so an unopened handle is never cancelled or
    // closed.
    const SANE_Status status = sane_open(name.toUtf8().constData(), &m_handle);
    if (status != SANE_STATUS_GOOD)
        throw SaneError(QStringLiteral("Skener „%1“ nelze otevřít").arg(name), status);
}

ScanDevice::~ScanDevice()
{
    // Ends the last page, which the page reader leaves open.
    sane_cancel(m_handle);
    sane_close(m_handle);
}

std::optional<ScanOption> ScanDevice::read(int index) const
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, index);
    // Groups, buttons, arrays and inactive settings have no single value to show.
    if (!d || !d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap))
        return std::nullopt;
    // Only single-word numbers qualify. Word arrays are excluded by their size, and booleans,
    // buttons and groups by their type.
    const bool number = (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size == sizeof(SANE_Word);
    if (!number && d->type != SANE_TYPE_STRING)
        return std::nullopt;

    ScanOption option;
    option.name = QString::fromUtf8(d->name);
    // The option's name stands in when the backend gives no title.
    option.title = QString::fromUtf8(d->title ? d->title : d->name);
    option.isText = !number;
    option.unit = unitOf(d->unit);
    option.settable = SANE_OPTION_IS_SETTABLE(d->cap);
    switch (d->constraint_type) {
    case SANE_CONSTRAINT_STRING_LIST:
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            option.texts << QString::fromUtf8(*s);
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        // The first word is the count.
        for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
            option.numbers << toNumber(d->type, d->constraint.word_list[i]);
        break;
    case SANE_CONSTRAINT_RANGE:
        option.range = ScanOption::Range {toNumber(d->type, d->constraint.range->min),
            toNumber(d->type, d->constraint.range->max), toNumber(d->type, d->constraint.range->quant)};
        break;
    case SANE_CONSTRAINT_NONE:
        break;
    }

    // A number is read into one word. A text is read into a zero-filled buffer of the descriptor's
    // size (at least one byte), so a short value still ends with a terminator.
    if (number) {
        SANE_Word word = 0;
        if (sane_control_option(m_handle, index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        option.value = toNumber(d->type, word);
    } else {
        QByteArray text(qMax(d->size, 1), '\0');
        if (sane_control_option(m_handle, index, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        option.value = QString::fromUtf8(text.constData());
    }
    return option;
}

int ScanDevice::count() const
{
    // Option 0 holds how many options there are, itself included.
    SANE_Int count = 0;
    // A failed read counts as no options, so options() returns an empty list and indexOf returns
    // -1.
    if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return count;
}

int ScanDevice::indexOf(const QString& name) const
{
    const QByteArray wanted = name.toUtf8();
    const int n = count();
    // Starts at 1 to skip the count option itself. Unlike read, this also matches inactive
    // options, so setOption can address a setting that options() does not list.
    for (int index = 1; index < n; ++index) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, index);
        if (d && d->name && wanted == d->name)
            return index;
    }
    return -1;
}

QList<ScanOption> ScanDevice::options() const
{
    QList<ScanOption> options;
    const int n = count();
    for (int index = 1; index < n; ++index) {
        if (std::optional<ScanOption> option = read(index))
            options.append(std::move(*option));
    }
    return options;
}

std::optional<ScanOption> ScanDevice::option(const QString& name) const
{
    const int index = indexOf(name);
    return index < 0 ? std::nullopt : read(index);
}

void ScanDevice::setOption(const QString& name, const QVariant& value)
{
    const int index = indexOf(name);
    const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(m_handle, index);
    if (!d)
        throw SaneError(settingText(name), SANE_STATUS_UNSUPPORTED);
    SANE_Status status;
    if (d->type == SANE_TYPE_STRING) {
        QByteArray text = value.toString().toUtf8();
        // The buffer is the descriptor's size or the text plus its terminator, whichever is
        // longer. For example, "Gray" with a size of 32 becomes 32 bytes.
        text.resize(qMax(d->size, int(text.size()) + 1), '\0');
        status = sane_control_option(m_handle, index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
    } else if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL)
        && d->size == sizeof(SANE_Word)) {
        // Booleans are set here as the rounded number, even though read never shows them.
        SANE_Word word = toWord(d->type, value.toDouble());
        status = sane_control_option(m_handle, index, SANE_ACTION_SET_VALUE, &word, nullptr);
    } else {
        // Arrays and other types end up here and throw below, just as a device refusal would.
        status = SANE_STATUS_UNSUPPORTED;
    }
    if (status != SANE_STATUS_GOOD)
        throw SaneError(settingText(name), status);
}
