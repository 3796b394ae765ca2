/*
 * Turns a parsed template and its data sources into prepared pages, in two phases. First every
 * page's bands are compiled: objects get data-set and field indexes, font and image indexes, and
 * flags for being constant, row-dependent or page-dependent, while unknown names are collected as
 * errors that stop the run before layout. Then a Run walks each template page, placing titles and
 * headers, one master band per row, summaries and footers, and starting a new page when a band
 * does not fit. Memos that show page numbers are recorded as deferred and have their text rebuilt
 * once the page count is final.
 */
#include "report/engine/ReportEngine.h"

#include "report/engine/ExpressionText.h"
#include "report/engine/ItemFactory.h"
#include "report/engine/ReportDataSource.h"
#include "report/engine/ValueFormatter.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace ReportEngine {

namespace {

    using ExpressionText::Part;
    using ReportTemplate::BandKind;
    using ReportTemplate::pixels;

    // Bounds that keep a faulty template or an endless data set from filling the memory.
    constexpr int kMaxPages = 100'000;
    constexpr std::size_t kMaxItems = 5'000'000;
    // Beyond this many distinct errors, one closing line is appended and the rest are dropped.
    constexpr int kMaxErrors = 100;
    // The callback runs when the rows done are a multiple of this, so it sees 0, 256, 512 and so
    // on, counted across all master bands.
    constexpr int kProgressEvery = 256;
    // Rounding of millimetres to pixels must not push a row that exactly fills the page onto the next.
    constexpr qreal kFitTolerance = 0.01;
    // A page number stands in at its widest while the page is not yet known.
    const QString kPageNumberStandIn = QStringLiteral("99999");

    // An expression part with its data set and field resolved to indexes into m_sources and that
    // source's fields; -1 where a name was not found.
    struct BoundPart {
        Part::Kind kind = Part::Kind::Literal;
        QString text;
        int source = -1;
        int field = -1;
    };

    // A text whose page numbers are filled in once the page count is known.
    struct Segment {
        Part::Kind kind = Part::Kind::Literal;
        QString text;
    };

    // A template object prepared for repeated layout. The object pointer borrows from the
    // template, which must outlive the run.
    struct CompiledObject {
        const ReportTemplate::Object* object = nullptr;
        std::vector<BoundPart> parts;
        ValueFormatter formatter;
        int font = -1;
        int image = -1;
        bool pageDependent = false;
        // The text alone is one field: its value goes with the item as typed.
        bool singleField = false;
        // Neither rows nor pages change the text: laid out once.
        bool constant = false;
        // Cache for constant memos: filled on first layout and reused for every later row.
        bool constantDone = false;
        QString constantLines;
        int constantLineCount = 0;
        // The export format of the last typed value: a column keeps one format.
        QString lastExportFormat;
        // -1 forces a lookup even when the format equals the empty initial lastExportFormat. An
        // empty format also yields -1, so it is looked up again on each row, which only returns -1
        // again.
        int lastExportIndex = -1;
    };

    struct CompiledBand {
        const ReportTemplate::Band* band = nullptr;
        std::vector<CompiledObject> objects;
        // Index into m_sources of a master band's data set; -1 for other kinds and for a master
        // band without a data set name.
        int source = -1;
    };

    struct CompiledPage {
        const ReportTemplate::Page* page = nullptr;
        // Bands grouped by kind, each group in the order of the bands' Top in the template.
        std::vector<CompiledBand> titles, headers, masters, footers, summaries;
    };

    // A memo item whose text holds page numbers: the page index and item index it ended up at, and
    // the segments that rebuild its text.
    struct Deferred {
        int page = 0;
        std::size_t item = 0;
        const CompiledObject* object = nullptr;
        std::vector<Segment> segments;
    };

    class Run {
    public:
        // m_report is declared before m_items, so it already exists when the item factory is built
        // on it. m_currentRow starts every source on row 0.
        Run(const std::vector<ReportDataSource*>& sources, const QDateTime& now, const Progress& progress)
            : m_sources(sources)
            , m_now(now)
            , m_progress(progress)
            , m_items(m_report)
            , m_currentRow(sources.size(), 0)
        {
        }

        // Compile errors end the run before any layout. The row total sums the rows of every
        // master band that has a source, so a source used by two master bands counts twice.
        Result prepare(const ReportTemplate::Report& report)
        {
            std::vector<CompiledPage> pages;
            for (const ReportTemplate::Page& page : report.pages)
                pages.push_back(compilePage(page));
            if (!m_errors.isEmpty())
                return {std::nullopt, m_errors, false};

            m_rowTotal = 0;
            for (const CompiledPage& page : pages) {
                for (const CompiledBand& master : page.masters)
                    m_rowTotal += master.source >= 0 ? m_sources[master.source]->rowCount() : 0;
            }
            // Any stop (page or item limit, or cancellation) ends the loop, and the remaining
            // template pages are not laid out.
            for (CompiledPage& page : pages) {
                layOutPage(page);
                if (m_stop)
                    break;
            }
            // A cancelled run is reported without its errors, even when some were collected.
            if (m_cancelled)
                return {std::nullopt, {}, true};
            if (!m_errors.isEmpty())
                return {std::nullopt, m_errors, false};
            // The page count is final only now, so deferred page-number texts are filled last.
            fillPageNumbers();
            return {std::move(m_report), {}, false};
        }

    private:
        // Errors are deduplicated by text. After kMaxErrors distinct messages one closing line is
        // added once, so the list holds at most kMaxErrors + 1 entries.
        void addError(const QString& error)
        {
            if (m_errorSet.contains(error))
                return;
            m_errorSet.insert(error);
            if (m_errors.size() < kMaxErrors)
                m_errors.append(error);
            else if (m_errors.size() == kMaxErrors)
                m_errors.append(QStringLiteral("… a další chyby."));
        }

        // Records the error and sets m_stop, which the layout loops check so they end early.
        void fail(const QString& error)
        {
            addError(error);
            m_stop = true;
        }

        // Case-insensitive, and the first match wins.
        int sourceNamed(const QString& name) const
        {
            for (std::size_t i = 0; i < m_sources.size(); ++i) {
                if (m_sources[i]->name().compare(name, Qt::CaseInsensitive) == 0)
                    return int(i);
            }
            return -1;
        }

        static int fieldNamed(const ReportDataSource& source, const QString& name)
        {
            for (int i = 0; i < source.fieldCount(); ++i) {
                if (source.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        }

        // Interns a format string into PreparedReport::exportFormats, so repeated formats share
        // one index. An empty format means general: it gets -1 and is not stored.
        int exportFormatIndex(const QString& format)
        {
            if (format.isEmpty())
                return -1;
            const auto found = m_exportFormatIndex.constFind(format);
            if (found != m_exportFormatIndex.constEnd())
                return *found;
            const int index = int(m_report.exportFormats.size());
            m_report.exportFormats.push_back(format);
            m_exportFormatIndex.insert(format, index);
            return index;
        }

        // Pictures get only an image index and lines nothing. Memos get a formatter, a font index
        // and bound parts. A memo stays constant unless it has a field, line-number or page part;
        // date and time parts keep it constant because now is fixed for the run. Example: "Page
        // [Page#]" is page-dependent but not row-dependent.
        CompiledObject compileObject(const ReportTemplate::Object& object)
        {
            CompiledObject compiled;
            compiled.object = &object;
            if (object.kind == ReportTemplate::Object::Kind::Picture) {
                compiled.image = m_items.image(object.picture);
                return compiled;
            }
            if (object.kind != ReportTemplate::Object::Kind::Memo)
                return compiled;

            compiled.formatter = ValueFormatter(object.displayFormat);
            compiled.font = m_items.font(object.font);
            bool rowDependent = false;
            for (Part& part : ExpressionText::parse(object.text, object.allowExpressions)) {
                BoundPart bound {part.kind, std::move(part.text)};
                switch (part.kind) {
                case Part::Kind::Field:
                    rowDependent = true;
                    bound.source = sourceNamed(part.dataSet);
                    // The part is kept even when unresolved, with field -1. The recorded error
                    // stops the run before layout, so fieldValue never sees these indexes.
                    if (bound.source < 0) {
                        addError(QStringLiteral("„%1“: neznámá datová sada „%2“ ve výrazu %3")
                                     .arg(object.name, part.dataSet, bound.text));
                        break;
                    }
                    bound.field = fieldNamed(*m_sources[bound.source], part.field);
                    if (bound.field < 0)
                        addError(QStringLiteral("„%1“: datová sada „%2“ nemá pole „%3“ (výraz %4)")
                                     .arg(object.name, part.dataSet, part.field, bound.text));
                    break;
                case Part::Kind::Page:
                case Part::Kind::TotalPages:
                    compiled.pageDependent = true;
                    break;
                case Part::Kind::Line:
                    rowDependent = true;
                    break;
                case Part::Kind::Unknown:
                    addError(QStringLiteral("„%1“: neznámý výraz %2").arg(object.name, bound.text));
                    break;
                default:
                    break;
                }
                compiled.parts.push_back(std::move(bound));
            }
            // Only a text that is exactly one field part counts; a literal before or after it, as
            // in "Sum: [a.\"b\"]", makes it false.
            compiled.singleField = compiled.parts.size() == 1 && compiled.parts.front().kind == Part::Kind::Field;
            compiled.constant = !rowDependent && !compiled.pageDependent;
            return compiled;
        }

        CompiledBand compileBand(const ReportTemplate::Band& band)
        {
            CompiledBand compiled;
            compiled.band = &band;
            // Only master bands bind a data set. One with no name keeps source -1 and is skipped
            // during layout without an error.
            if (band.kind == BandKind::MasterData && !band.dataSetName.isEmpty()) {
                compiled.source = sourceNamed(band.dataSetName);
                if (compiled.source < 0)
                    addError(QStringLiteral("Pás „%1“: neznámá datová sada „%2“").arg(band.name, band.dataSetName));
            }
            compiled.objects.reserve(band.objects.size());
            for (const ReportTemplate::Object& object : band.objects)
                compiled.objects.push_back(compileObject(object));
            return compiled;
        }

        CompiledPage compilePage(const ReportTemplate::Page& page)
        {
            CompiledPage compiled;
            compiled.page = &page;
            std::vector<const ReportTemplate::Band*> bands;
            for (const ReportTemplate::Band& band : page.bands)
                bands.push_back(&band);
            // stable_sort keeps the file order among bands with equal Top.
            std::stable_sort(bands.begin(), bands.end(), [](auto* a, auto* b) { return a->top < b->top; });
            for (const ReportTemplate::Band* band : bands) {
                switch (band->kind) {
                case BandKind::ReportTitle:
                    compiled.titles.push_back(compileBand(*band));
                    break;
                case BandKind::PageHeader:
                    compiled.headers.push_back(compileBand(*band));
                    break;
                case BandKind::MasterData:
                    compiled.masters.push_back(compileBand(*band));
                    break;
                case BandKind::PageFooter:
                    compiled.footers.push_back(compileBand(*band));
                    break;
                case BandKind::ReportSummary:
                    compiled.summaries.push_back(compileBand(*band));
                    break;
                }
            }
            return compiled;
        }

        // A row out of range gives a null QVariant. This happens for a source with no rows, whose
        // current row stays 0.
        QVariant fieldValue(const BoundPart& part) const
        {
            const ReportDataSource& source = *m_sources[part.source];
            const int row = m_currentRow[part.source];
            if (row < 0 || row >= source.rowCount())
                return {};
            return source.value(row, part.field);
        }

        // The memo's text for the current row; its page-dependent form in segments when it has one.
        QString memoText(const CompiledObject& memo, QVariant& single, std::vector<Segment>* segments) const
        {
            QString text;
            auto add = [&](const QString& piece) {
                text += piece;
                if (segments) {
                    // Consecutive literal pieces merge into one segment; a new one starts only
                    // after a page marker.
                    if (segments->empty() || segments->back().kind != Part::Kind::Literal)
                        segments->push_back({Part::Kind::Literal, {}});
                    segments->back().text += piece;
                }
            };
            for (const BoundPart& part : memo.parts) {
                switch (part.kind) {
                case Part::Kind::Literal:
                    add(part.text);
                    break;
                case Part::Kind::Field: {
                    const QVariant value = fieldValue(part);
                    add(memo.formatter.format(value));
                    // single receives the raw field value only for single-field memos, and stays
                    // null otherwise.
                    if (memo.singleField)
                        single = value;
                    break;
                }
                case Part::Kind::Date:
                    add(memo.formatter.format(m_now.date()));
                    break;
                case Part::Kind::Time:
                    add(memo.formatter.format(m_now.time()));
                    break;
                case Part::Kind::Line:
                    // The 1-based row number of the master band being placed.
                    add(memo.formatter.format(qint64(m_line)));
                    break;
                case Part::Kind::Page:
                case Part::Kind::TotalPages:
                    text += kPageNumberStandIn;
                    if (segments)
                        segments->push_back({part.kind, {}});
                    break;
                // Adds nothing; compileObject has already reported it.
                case Part::Kind::Unknown:
                    break;
                }
            }
            return text;
        }

        // The band's items for the current row, relative to the band; returns the band's height.
        qreal layOutBand(CompiledBand& band)
        {
            m_bandItems.clear();
            m_bandDeferred.clear();
            m_stretchToBand.clear();
            qreal height = std::max<qreal>(0, band.band->height);
            for (CompiledObject& compiled : band.objects) {
                const ReportTemplate::Object& object = *compiled.object;
                if (object.kind == ReportTemplate::Object::Kind::Line) {
                    m_bandItems.push_back(ItemFactory::line(object));
                    continue;
                }
                if (object.kind == ReportTemplate::Object::Kind::Picture) {
                    if (auto item = ItemFactory::picture(object, compiled.image))
                        m_bandItems.push_back(std::move(*item));
                    continue;
                }

                QVariant single;
                std::vector<Segment> segments;
                QString text;
                int lineCount = 0;
                // A constant memo is broken into lines once, and those lines are reused for every
                // row.
                if (compiled.constant && compiled.constantDone) {
                    text = compiled.constantLines;
                    lineCount = compiled.constantLineCount;
                } else {
                    // Segments are collected only for page-dependent memos.
                    text = m_items.memoLines(object, compiled.font,
                        memoText(compiled, single, compiled.pageDependent ? &segments : nullptr), lineCount);
                    if (compiled.constant) {
                        compiled.constantLines = text;
                        compiled.constantLineCount = lineCount;
                        compiled.constantDone = true;
                    }
                }
                std::optional<PreparedItem> made = m_items.memo(object, compiled.font, std::move(text), lineCount);
                // When the factory makes no item, the memo adds nothing to the band.
                if (!made)
                    continue;
                PreparedItem& item = *made;
                // Only a memo grown past its template height raises the band; a memo that keeps
                // its height does not, even when it reaches lower.
                if (item.rect.height() > object.rect.height())
                    height = std::max(height, item.rect.bottom());
                // Typed values for export. Int is widened to LongLong so both export alike;
                // strings and nulls set no value.
                if (compiled.singleField) {
                    switch (single.typeId()) {
                    case QMetaType::Int:
                        single = QVariant(single.toLongLong());
                        [[fallthrough]];
                    case QMetaType::LongLong:
                    case QMetaType::Double:
                    case QMetaType::QDate:
                    case QMetaType::QDateTime:
                        item.value = single;
                        {
                            const QString format = compiled.formatter.exportFormat(single);
                            // The last index is reused while the format repeats, avoiding a hash
                            // lookup per row.
                            if (format != compiled.lastExportFormat || compiled.lastExportIndex < 0) {
                                compiled.lastExportFormat = format;
                                compiled.lastExportIndex = exportFormatIndex(format);
                            }
                            item.exportFormat = compiled.lastExportIndex;
                        }
                        break;
                    default:
                        break;
                    }
                }
                // The index the item will have once it is pushed below.
                if (object.stretchToBand)
                    m_stretchToBand.push_back(m_bandItems.size());
                // Entries record the item's index in the band in rising order; addBandItems relies
                // on that when it walks both lists together.
                if (compiled.pageDependent)
                    m_bandDeferred.push_back({0, m_bandItems.size(), &compiled, std::move(segments)});
                m_bandItems.push_back(std::move(item));
            }
            // Stretch-to-band memos are only lengthened to the final band height, never shortened.
            for (const std::size_t index : m_stretchToBand) {
                QRectF& rect = m_bandItems[index].rect;
                if (height > rect.bottom())
                    rect.setBottom(height);
            }
            return height;
        }

        // Opens a new page for m_page. It sets the left edge, cursor and content bottom from the
        // margins, then lowers m_limit by the total footer height to keep room for footers. The
        // title goes on the first page of this template page only; headers go on every page, and
        // neither may break. Example: 10 mm margins and a 40 px footer give a limit of paper
        // height minus pixels(10) minus 40.
        void startPage()
        {
            if (int(m_report.pages.size()) >= kMaxPages) {
                fail(QStringLiteral("Sestava by měla víc než %L1 stran.").arg(kMaxPages));
                return;
            }
            const ReportTemplate::Page& page = *m_page->page;
            PreparedPage prepared;
            prepared.size = QSizeF(pixels(page.paperMm.width()), pixels(page.paperMm.height()));
            // Pages of one list hold about as many items each.
            if (!m_report.pages.empty())
                prepared.items.reserve(m_report.pages.back().items.size());
            m_report.pages.push_back(std::move(prepared));

            const QMarginsF margins = page.marginsMm;
            m_left = pixels(margins.left());
            m_y = pixels(margins.top());
            m_contentBottom = m_report.pages.back().size.height() - pixels(margins.bottom());
            qreal footerHeight = 0;
            for (const CompiledBand& footer : m_page->footers)
                footerHeight += std::max<qreal>(0, footer.band->height);
            m_limit = m_contentBottom - footerHeight;

            // The title is placed once per template page; layOutPage resets the flag.
            if (!m_titleDone) {
                m_titleDone = true;
                for (CompiledBand& title : m_page->titles)
                    placeBand(title, false);
            }
            for (CompiledBand& header : m_page->headers)
                placeBand(header, false);
            // placeBand breaks a page only when something stands below this line. A band taller
            // than the body is therefore placed and clipped rather than breaking pages forever.
            m_bodyTop = m_y;
        }

        // Footers go into the room kept below m_limit: the cursor jumps to m_limit and the limit
        // opens to m_contentBottom, then both are restored, so the caller's place on the page is
        // unchanged.
        void finishPage()
        {
            const qreal y = std::exchange(m_y, m_limit);
            const qreal limit = std::exchange(m_limit, m_contentBottom);
            for (CompiledBand& footer : m_page->footers) {
                // A footer keeps its height: its room was kept free when the page began.
                layOutBand(footer);
                const qreal height = std::max<qreal>(0, footer.band->height);
                addBandItems(height);
                m_y += height;
            }
            m_y = y;
            m_limit = limit;
        }

        // Puts the band at the current place, or on a new page when it does not fit on this one and
        // the page holds more than its header.
        void placeBand(CompiledBand& band, bool mayBreak = true)
        {
            // The band is laid out before the fit test because stretched memos decide its height.
            const qreal height = layOutBand(band);
            // Example: with a limit of 1000 and the body starting at 100, a 50 px band at y 980
            // breaks, but the same band at y 100 does not, because the page holds only its
            // headers.
            if (mayBreak && m_y + height > m_limit + kFitTolerance && m_y > m_bodyTop + kFitTolerance) {
                finishPage();
                startPage();
                if (m_stop)
                    return;
                // The new page's header used the band scratch.
                layOutBand(band);
            }
            addBandItems(height);
            m_y += height;
        }

        // The band's items placed at the current height; what reaches below the limit is cut off,
        // so that a band taller than the page never runs into the footer.
        void addBandItems(qreal height)
        {
            PreparedPage& page = m_report.pages.back();
            const int pageIndex = int(m_report.pages.size()) - 1;
            // When the cursor is already below the limit, the cursor itself becomes the bottom, so
            // no further clipping happens there.
            const qreal bottom = std::max(m_limit, m_y);
            const bool clipped = m_y + height > bottom + kFitTolerance;
            std::size_t deferred = 0;
            for (std::size_t i = 0; i < m_bandItems.size(); ++i) {
                PreparedItem& item = m_bandItems[i];
                item.rect.translate(m_left, m_y);
                // Deferred entries are matched against item indexes in order.
                const bool isDeferred = deferred < m_bandDeferred.size() && m_bandDeferred[deferred].item == i;
                if (clipped && item.kind != PreparedItem::Kind::Line) {
                    if (item.rect.top() >= bottom) {
                        // A dropped deferred item still uses up its entry, so later entries stay
                        // aligned with their items.
                        deferred += isDeferred;
                        continue;
                    }
                    // Items crossing the bottom are cut at it; lines are never cut or dropped.
                    item.rect.setBottom(std::min(item.rect.bottom(), bottom));
                }
                if (isDeferred) {
                    Deferred& entry = m_bandDeferred[deferred++];
                    m_deferred.push_back({pageIndex, page.items.size(), entry.object, std::move(entry.segments)});
                }
                page.items.push_back(std::move(item));
            }
            // Dropped items count toward kMaxItems as well.
            m_itemCount += m_bandItems.size();
            if (m_itemCount > kMaxItems)
                fail(QStringLiteral("Sestava by měla víc než %L1 tiskových prvků.").arg(kMaxItems));
        }

        // Returns false after a stop of any kind. A false from the callback also marks the run
        // cancelled.
        bool reportProgress(int rowsDone)
        {
            if (m_progress && !m_progress(rowsDone, m_rowTotal)) {
                m_cancelled = true;
                m_stop = true;
            }
            return !m_stop;
        }

        // Each master band runs over all rows of its source, then the summaries follow, then the
        // last page's footers and a final progress report. Any stop returns without finishing the
        // page.
        void layOutPage(CompiledPage& page)
        {
            m_page = &page;
            m_titleDone = false;
            startPage();
            for (CompiledBand& master : page.masters) {
                if (m_stop)
                    return;
                if (master.source < 0)
                    continue;
                const int rows = m_sources[master.source]->rowCount();
                for (int row = 0; row < rows && !m_stop; ++row) {
                    // Checked before the row is placed, so the first call always reports 0 rows
                    // done.
                    if (m_rowsDone % kProgressEvery == 0 && !reportProgress(m_rowsDone))
                        return;
                    // After the loop the last row stays current, so this source's fields in a
                    // summary show the last row's values.
                    m_currentRow[master.source] = row;
                    m_line = row + 1;
                    placeBand(master);
                    ++m_rowsDone;
                }
            }
            for (CompiledBand& summary : page.summaries) {
                if (m_stop)
                    return;
                placeBand(summary);
            }
            if (m_stop)
                return;
            finishPage();
            reportProgress(m_rowsDone);
        }

        void fillPageNumbers()
        {
            for (const Deferred& entry : m_deferred) {
                QString text;
                for (const Segment& segment : entry.segments) {
                    if (segment.kind == Part::Kind::Page)
                        text += entry.object->formatter.format(qint64(entry.page + 1));
                    else if (segment.kind == Part::Kind::TotalPages)
                        text += entry.object->formatter.format(qint64(m_report.pages.size()));
                    else
                        text += segment.text;
                }
                int lineCount = 0;
                m_report.pages[entry.page].items[entry.item].text
                    = m_items.memoLines(*entry.object->object, entry.object->font, text, lineCount);
            }
        }

        // References to the caller's vector and callback; a Run must not outlive the prepare call
        // that made it.
        const std::vector<ReportDataSource*>& m_sources;
        const QDateTime m_now;
        const Progress& m_progress;

        PreparedReport m_report;
        ItemFactory m_items;
        QHash<QString, int> m_exportFormatIndex;

        QStringList m_errors;
        QSet<QString> m_errorSet;
        bool m_stop = false;
        bool m_cancelled = false;

        // The row each data source stands on, for fields outside its master band.
        std::vector<int> m_currentRow;
        // 1-based row number of the current master band, for line-number parts.
        int m_line = 0;
        int m_rowsDone = 0;
        int m_rowTotal = 0;
        std::size_t m_itemCount = 0;

        CompiledPage* m_page = nullptr;
        bool m_titleDone = false;
        qreal m_left = 0;
        // Cursor: the page y where the next band's top goes.
        qreal m_y = 0;
        qreal m_bodyTop = 0;
        // The lowest y bands may reach: content bottom minus footer room, except while finishPage
        // places the footers.
        qreal m_limit = 0;
        qreal m_contentBottom = 0;

        // Scratch of one band, kept to reuse its memory.
        std::vector<PreparedItem> m_bandItems;
        std::vector<Deferred> m_bandDeferred;
        std::vector<std::size_t> m_stretchToBand;
        // Every page-dependent item of the run, filled by addBandItems and consumed by
        // fillPageNumbers.
        std::vector<Deferred> m_deferred;
    };

}

// A fresh Run per call, so no state carries over from one report to the next.
Result prepare(const ReportTemplate::Report& report, const std::vector<ReportDataSource*>& sources,
    const QDateTime& now, const Progress& progress)
{
    return Run(sources, now, progress).prepare(report);
}

}
