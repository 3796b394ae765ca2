/*
 * Loads the result of one query into memory and serves it by position. fetch() streams rows and
 * packs each into one block carved from large chunks. m_rows indexes the blocks by bookmark,
 * m_order maps positions to bookmarks and m_position maps them back; sorting and removal rewrite
 * only those two, so bookmarks stay valid. open() clears, fetches and applies the sort field
 * again, and refresh() and sortBy() then find the current row again by values or by bookmark. Each
 * change is announced by a pair of signals, aboutToReset/reset or aboutToRemoveRow/rowRemoved,
 * followed by currentRowChanged.
 */
#include "db/Dataset.h"

#include "common/Cp1250.h"
#include "db/ClientHandles.h"
#include "db/Connection.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>

// A row is stored as one block: for each field a 32-bit end offset of its bytes (the top bit marks
// NULL), then the bytes of all fields one after another, exactly as the server sent them.
namespace {
// Masked off with ~kNullBit wherever an offset is used, which leaves 31 bits for a row's value
// bytes.
constexpr std::uint32_t kNullBit = 0x80000000u;
// A row larger than this gets a chunk of exactly its own size instead.
constexpr std::size_t kChunkSize = 1 << 20;

// Returns the header word as stored, NULL bit included.
std::uint32_t endOf(const char* row, int field)
{
    std::uint32_t end;
    std::memcpy(&end, row + std::size_t(field) * sizeof end, sizeof end);
    return end;
}

bool nullAt(const char* row, int field)
{
    return endOf(row, field) & kNullBit;
}

// Orders two numbers in the server's plain text form ("-12", "3.50") by value, of any length.
int compareDecimalText(std::string_view a, std::string_view b)
{
    // Example: "-12" against "-3.5": the signs agree, the whole parts "12" and "3" differ in
    // length, so the order is 1, and negating it gives -1, putting -12 first.
    const bool negativeA = !a.empty() && a.front() == '-';
    const bool negativeB = !b.empty() && b.front() == '-';
    if (negativeA != negativeB)
        return negativeA ? -1 : 1;
    auto split = [](std::string_view s) {
        if (!s.empty() && (s.front() == '-' || s.front() == '+'))
            s.remove_prefix(1);
        const std::size_t dot = s.find('.');
        std::string_view whole = s.substr(0, dot);
        std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
        // Keeps one digit, so "0.5" still has the whole part "0"; trailing fraction zeros go, so
        // "3.50" ties with "3.5".
        while (whole.size() > 1 && whole.front() == '0')
            whole.remove_prefix(1);
        while (!fraction.empty() && fraction.back() == '0')
            fraction.remove_suffix(1);
        return std::pair {whole, fraction};
    };
    const auto [wholeA, fractionA] = split(a);
    const auto [wholeB, fractionB] = split(b);
    // Once leading zeros are stripped, a longer whole part is the larger number; equal lengths
    // compare digit by digit.
    int order = wholeA.size() != wholeB.size() ? (wholeA.size() < wholeB.size() ? -1 : 1) : wholeA.compare(wholeB);
    if (order == 0)
        order = fractionA.compare(fractionB);
    order = order < 0 ? -1 : order > 0 ? 1 : 0;
    return negativeA ? -order : order;
}

// A NULL field adds no bytes, so its end equals the previous end; masking the bit keeps the next
// field's start right.
std::string_view rawAt(const char* row, std::size_t fieldCount, int field)
{
    const char* data = row + fieldCount * sizeof(std::uint32_t);
    const std::uint32_t begin = field == 0 ? 0 : endOf(row, field - 1) & ~kNullBit;
    const std::uint32_t end = endOf(row, field) & ~kNullBit;
    return {data + begin, end - begin};
}
}

Dataset::Dataset(Connection& connection, QString sql, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_sql(std::move(sql))
{
}

Dataset::~Dataset() = default;

int Dataset::fieldIndex(QStringView name) const
{
    return Field::indexIn(m_fields, name);
}

bool Dataset::isNull(int row, int field) const
{
    return nullAt(this->row(row), field);
}

std::string_view Dataset::raw(int row, int field) const
{
    return rawAt(this->row(row), m_fields.size(), field);
}

QVariant Dataset::value(int row, int field) const
{
    if (isNull(row, field))
        return {};
    return Field::fromText(m_fields[std::size_t(field)].type, raw(row, field));
}

QVariant Dataset::currentValue(QStringView fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (m_current < 0 || f < 0)
        return {};
    return value(m_current, f);
}

void Dataset::setCurrentRow(int row)
{
    // With 5 rows, 9 becomes 4 and -3 becomes 0; an empty list gives -1. A signal goes out only on
    // a real change.
    row = rowCount() == 0 ? -1 : std::clamp(row, 0, rowCount() - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void Dataset::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool wasCurrent = row == m_current;
    // Taken as bookmarks before the erase, because every position after the row shifts down by
    // one.
    const Bookmark current = m_current >= 0 ? bookmark(m_current) : -1;
    const Bookmark removed = bookmark(row);
    // A view may move its current row while the removal is announced; the dataset decides after.
    emit aboutToRemoveRow(row);
    m_order.erase(m_order.begin() + row);
    // The block stays in m_rows; a position of -1 makes rowOf() return -1 and applySort() skip the
    // row.
    m_position[std::size_t(removed)] = -1;
    // Positions before the removed row are unchanged, so only the tail is renumbered.
    for (std::size_t p = std::size_t(row); p < m_order.size(); ++p)
        m_position[std::size_t(m_order[p])] = int(p);
    // Example: removing the current row 4 of 5 leaves 4 rows, so row 3 becomes current; otherwise
    // the old current row is found again by its bookmark.
    m_current = wasCurrent ? std::min(row, rowCount() - 1) : rowOf(current);
    emit rowRemoved(row);
    emit currentRowChanged(m_current);
}

int Dataset::rowOf(Bookmark bookmark) const
{
    if (bookmark < 0 || std::size_t(bookmark) >= m_position.size())
        return -1;
    return m_position[std::size_t(bookmark)];
}

char* Dataset::allocate(std::size_t size)
{
    // Row headers are read with memcpy, so no alignment is needed.
    if (size > m_chunkFree) {
        // The unused rest of the previous chunk is abandoned. m_chunkBytes counts whole chunks, so
        // memoryUsed() includes that slack.
        const std::size_t chunk = std::max(size, kChunkSize);
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(chunk));
        m_chunkNext = m_chunks.back().get();
        m_chunkFree = chunk;
        m_chunkBytes += chunk;
    }
    char* block = m_chunkNext;
    m_chunkNext += size;
    m_chunkFree -= size;
    return block;
}

// Freeing the chunks frees every row block, so m_rows must be cleared with them. No signal is
// emitted here; callers emit the signals.
void Dataset::clearRows()
{
    m_chunks.clear();
    m_chunkFree = 0;
    m_chunkNext = nullptr;
    m_chunkBytes = 0;
    m_valueBytes = 0;
    m_rows.clear();
    m_order.clear();
    m_position.clear();
    m_fields.clear();
    m_current = -1;
}

void Dataset::fetch()
{
    const QByteArray text = Cp1250::encode(m_sql);
    MYSQL* mysql = m_connection.handle();
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0)
        m_connection.fail(m_sql);
    // Rows are streamed from the server, not stored by the library, so each is copied into its own
    // block before the next fetch.
    const ResultHandle guard(mysql_use_result(mysql));
    if (!guard)
        m_connection.fail(m_sql);
    MYSQL_RES* result = guard.get();

    const unsigned count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    for (unsigned i = 0; i < count; ++i) {
        m_fields.push_back(Field::describe(QString::fromLatin1(fields[i].name, qsizetype(fields[i].name_length)),
            fields[i].type, fields[i].charsetnr, fields[i].length));
    }
    // Example: 3 fields give a 12-byte header ahead of the value bytes.
    const std::size_t header = count * sizeof(std::uint32_t);
    while (MYSQL_ROW values = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        std::size_t size = 0;
        for (unsigned i = 0; i < count; ++i)
            size += lengths[i];
        char* block = allocate(header + size);
        char* data = block + header;
        std::uint32_t end = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (values[i]) {
                std::memcpy(data + end, values[i], lengths[i]);
                end += std::uint32_t(lengths[i]);
            }
            // Example: "ab", NULL, "xyz" store the ends 2, 2 with the NULL bit, and 5, followed by
            // the bytes "abxyz".
            const std::uint32_t mark = values[i] ? end : (end | kNullBit);
            std::memcpy(block + i * sizeof mark, &mark, sizeof mark);
        }
        m_valueBytes += size;
        m_rows.push_back(block);
    }
    // mysql_fetch_row returns null both at the end and on an error; only the error number tells
    // the two apart.
    if (mysql_errno(mysql) != 0)
        m_connection.fail(m_sql);

    m_rows.shrink_to_fit();
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // Unsorted, each position equals its bookmark.
    m_position = m_order;
}

void Dataset::open()
{
    emit aboutToReset();
    clearRows();
    m_open = false;
    // On failure the rows are cleared and reset is still emitted, matching the aboutToReset
    // already sent; m_open stays false and the error is rethrown.
    try {
        fetch();
    } catch (...) {
        clearRows();
        emit reset();
        emit currentRowChanged(-1);
        throw;
    }
    m_open = true;
    // The sort field survives between queries and is applied only when the new result still has a
    // field of that name.
    if (!m_sortField.isEmpty() && fieldIndex(m_sortField) >= 0)
        applySort();
    m_current = m_rows.empty() ? -1 : 0;
    emit reset();
    emit currentRowChanged(m_current);
}

void Dataset::close()
{
    if (!m_open)
        return;
    emit aboutToReset();
    clearRows();
    m_open = false;
    emit reset();
    emit currentRowChanged(-1);
}

void Dataset::refresh()
{
    // The ordinary fields of the current row, by name, as the server sent them.
    std::vector<std::pair<QString, std::optional<std::string>>> previous;
    if (m_current >= 0) {
        for (int f = 0; f < fieldCount(); ++f) {
            if (m_fields[std::size_t(f)].isLarge())
                continue;
            std::optional<std::string> bytes;
            if (!isNull(m_current, f))
                bytes = std::string(raw(m_current, f));
            previous.emplace_back(m_fields[std::size_t(f)].name, std::move(bytes));
        }
    }
    open();
    if (previous.empty())
        return;

    std::vector<int> fields;
    for (const auto& [name, bytes] : previous)
        fields.push_back(fieldIndex(name));
    // The first row wins where every remembered field matches byte for byte and NULL matches only
    // NULL. A field gone after the query matches nothing. When no row matches, open() has already
    // made row 0 current.
    for (int row = 0; row < rowCount(); ++row) {
        bool same = true;
        for (std::size_t i = 0; i < fields.size() && same; ++i) {
            const auto& bytes = previous[i].second;
            same = fields[i] >= 0
                && (bytes ? !isNull(row, fields[i]) && raw(row, fields[i]) == *bytes : isNull(row, fields[i]));
        }
        if (same) {
            setCurrentRow(row);
            return;
        }
    }
}

bool Dataset::sortBy(const QString& fieldName)
{
    const int f = fieldIndex(fieldName);
    // The field is recorded even while the dataset is closed, and open() applies it later.
    if (f < 0 || m_fields[std::size_t(f)].isNamed(m_sortField))
        return false;
    m_sortField = m_fields[std::size_t(f)].name;
    if (!m_open)
        return true;
    const Bookmark current = m_current >= 0 ? bookmark(m_current) : -1;
    emit aboutToReset();
    applySort();
    // The current row follows its bookmark to its new position.
    m_current = current >= 0 ? rowOf(current) : m_current;
    emit reset();
    emit currentRowChanged(m_current);
    return true;
}

void Dataset::applySort()
{
    // Rank the distinct values once (few per column as a rule), then place the rows by rank.
    const int f = fieldIndex(m_sortField);
    const Field& field = m_fields[std::size_t(f)];
    const std::size_t n = m_rows.size();

    std::unordered_map<std::string_view, int> idOf;
    std::vector<std::string_view> distinct;
    // Stays -1 for NULL values and for removed rows; both go to bucket 0 below, or are skipped.
    std::vector<int> valueId(n, -1);
    // A removed row keeps its bookmark but has no position; it is left out.
    auto listed = [&](std::size_t b) { return m_position[b] >= 0; };
    for (std::size_t b = 0; b < n; ++b) {
        if (!listed(b) || nullAt(m_rows[b], f))
            continue;
        const std::string_view bytes = rawAt(m_rows[b], m_fields.size(), f);
        // The keys are views into the row blocks, which live for the whole call.
        const auto [it, added] = idOf.try_emplace(bytes, int(distinct.size()));
        if (added)
            distinct.push_back(bytes);
        valueId[b] = it->second;
    }

    std::vector<int> byValue(distinct.size());
    std::iota(byValue.begin(), byValue.end(), 0);
    if (field.type == FieldType::Integer || field.type == FieldType::Decimal) {
        // Exactly, as text: through a double, integers above 2^53 and long decimals would tie.
        std::sort(byValue.begin(), byValue.end(),
            [&](int a, int b) { return compareDecimalText(distinct[std::size_t(a)], distinct[std::size_t(b)]) < 0; });
    } else if (field.type == FieldType::Float) {
        std::vector<double> numbers(distinct.size());
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            const std::string_view s = distinct[i];
            // A text from_chars cannot parse leaves its slot at 0.0, from the vector's
            // initialization.
            std::from_chars(s.data(), s.data() + s.size(), numbers[i]);
        }
        std::sort(byValue.begin(), byValue.end(),
            [&](int a, int b) { return numbers[std::size_t(a)] < numbers[std::size_t(b)]; });
    } else if (field.isDate() || field.type == FieldType::Time) {
        // The server's "YYYY-MM-DD hh:mm:ss" text orders as the values do.
        std::sort(byValue.begin(), byValue.end(),
            [&](int a, int b) { return distinct[std::size_t(a)] < distinct[std::size_t(b)]; });
    } else {
        // Sort keys are built once per distinct value, from the text decoded out of Windows-1250.
        QCollator collator {QLocale()};
        collator.setCaseSensitivity(Qt::CaseSensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(distinct.size());
        for (const std::string_view s : distinct)
            keys.push_back(collator.sortKey(Cp1250::decode(s.data(), qsizetype(s.size()))));
        std::sort(byValue.begin(), byValue.end(),
            [&](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });
    }
    // Inverts byValue: rank[id] is the place of that value in sorted order.
    std::vector<int> rank(distinct.size());
    for (std::size_t i = 0; i < byValue.size(); ++i)
        rank[std::size_t(byValue[i])] = int(i);

    // Counting sort: null first (bucket 0), then by rank.
    auto bucketOf = [&](std::size_t b) { return std::size_t(valueId[b] < 0 ? 0 : rank[std::size_t(valueId[b])] + 1); };
    // Slot 0 stays zero so the prefix sums become start offsets. Example: 2 NULL rows, 1 row of
    // rank 0 and 2 rows of rank 1 give counts 0,2,1,2 and starts 0,2,3,5.
    std::vector<int> start(distinct.size() + 2, 0);
    for (std::size_t b = 0; b < n; ++b) {
        if (listed(b))
            ++start[bucketOf(b) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    // Filling in bookmark order keeps rows with equal values in bookmark order.
    for (std::size_t b = 0; b < n; ++b) {
        if (listed(b))
            m_order[std::size_t(start[bucketOf(b)]++)] = int(b);
    }
    // m_order holds only listed rows, so removed bookmarks keep their -1.
    for (std::size_t p = 0; p < m_order.size(); ++p)
        m_position[std::size_t(m_order[p])] = int(p);
}

std::size_t Dataset::memoryUsed() const
{
    // Counts whole chunks and each vector's capacity, but not the field descriptions.
    return m_chunkBytes + m_rows.capacity() * sizeof(const char*)
        + (m_order.capacity() + m_position.capacity()) * sizeof(int);
}

int Dataset::rowOfId(qint64 id) const
{
    // Compared as the server sends the id, so a long list is walked without a conversion per row.
    const QByteArray wanted = QByteArray::number(id);
    const std::string_view text(wanted.constData(), std::size_t(wanted.size()));
    // A linear walk in the current order that returns the first matching row.
    const int field = fieldIndex(u"id");
    if (field < 0)
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        if (!isNull(row, field) && raw(row, field) == text)
            return row;
    }
    return -1;
}

bool Dataset::makeCurrent(qint64 id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}
