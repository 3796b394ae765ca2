/*
 * Holds a report template as an editable node tree beside the report the engine parses from it,
 * and routes each edit through an undo stack of commands that change the tree and then call
 * refresh. change, setGeometry, insert and remove check their input with the engine's part reader
 * before pushing a command. refresh re-reads only the outermost touched parts, or the whole tree
 * when it cannot place one. save writes the file and keeps a digest for changedOnDisk; while
 * unsaved edits exist, a timer writes a recovery copy beside the template, which is deleted later
 * only while its digest still matches.
 */
#include "report/designer/DesignDocument.h"

#include "report/designer/AttributeCommand.h"
#include "report/designer/InsertCommand.h"
#include "report/designer/RemoveCommand.h"
#include "report/designer/ReplaceCommand.h"
#include "report/engine/ItemFactory.h"
#include "report/engine/TemplateFile.h"
#include "report/engine/TemplateLoad.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

using ReportTemplate::BandKind;
using ReportTemplate::NodePath;

namespace {

// The data set name written into new reports and new master-data bands.
const QString kDataSet = QStringLiteral("frxDBDataset1");

// The element names treated as bands; nameUniquely and insert's grouping rely on this set and the
// object set below.
bool isBandElement(QStringView element)
{
    return element == u"TfrxReportTitle" || element == u"TfrxPageHeader" || element == u"TfrxMasterData"
        || element == u"TfrxPageFooter" || element == u"TfrxReportSummary";
}

bool isObjectElement(QStringView element)
{
    return element == u"TfrxMemoView" || element == u"TfrxLineView" || element == u"TfrxPictureView";
}

// Pixels as the files write them: at most two decimals, no trailing zeros.
QString pixelText(qreal value)
{
    // Round to hundredths, then trim: 12.346 gives "12.35", 10.5 gives "10.50" then "10.5", 3
    // gives "3.00" then "3". A rounded zero is replaced by 0, so -0.001 prints "0" rather than
    // "-0".
    const qreal rounded = std::round(value * 100) / 100;
    QString text = QString::number(rounded == 0 ? 0 : rounded, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

TemplateNode element(const QString& name, QList<std::pair<QString, QString>> attributes)
{
    TemplateNode node;
    node.name = name;
    node.attributes = std::move(attributes);
    return node;
}

QList<std::pair<QString, QString>> placed(const QRectF& rect)
{
    // Name starts empty so that nameUniquely, run by insert, assigns the next free name.
    return {{QStringLiteral("Name"), {}}, {QStringLiteral("Left"), pixelText(rect.left())},
        {QStringLiteral("Top"), pixelText(rect.top())}, {QStringLiteral("Width"), pixelText(rect.width())},
        {QStringLiteral("Height"), pixelText(rect.height())}};
}

TemplateNode emptyReport()
{
    TemplateNode root = element(QStringLiteral("TfrxReport"), {});
    TemplateNode datasets = element(QStringLiteral("Datasets"), {});
    datasets.children.push_back(element(
        QStringLiteral("item"), {{QStringLiteral("DataSet"), kDataSet}, {QStringLiteral("DataSetName"), kDataSet}}));
    root.children.push_back(std::move(datasets));
    // The margin is written as a plain number of millimetres on a 210 by 297 mm portrait page.
    const QString margin = QString::number(DesignDocument::defaultMarginMm);
    root.children.push_back(element(QStringLiteral("TfrxReportPage"),
        {{QStringLiteral("Name"), QStringLiteral("Page1")}, {QStringLiteral("PaperWidth"), QStringLiteral("210")},
            {QStringLiteral("PaperHeight"), QStringLiteral("297")}, {QStringLiteral("PaperSize"), QStringLiteral("9")},
            {QStringLiteral("Orientation"), QStringLiteral("poPortrait")}, {QStringLiteral("LeftMargin"), margin},
            {QStringLiteral("TopMargin"), margin}, {QStringLiteral("RightMargin"), margin},
            {QStringLiteral("BottomMargin"), margin}}));
    return root;
}

void collectNames(const TemplateNode& node, QSet<QString>& names)
{
    // Names are collected lower-cased, so nameUniquely compares them without regard to case.
    if (const QString name = node.attribute(u"Name"); !name.isEmpty())
        names.insert(name.toLower());
    for (const TemplateNode& child : node.children)
        collectNames(child, names);
}

// Names are the parts' identifiers in the report, whatever their case: a copy gets the next free
// "Memo<n>", "MasterData<n>" … after its kind.
void nameUniquely(TemplateNode& node, QSet<QString>& names)
{
    if (isBandElement(node.name) || isObjectElement(node.name) || node.name == u"TfrxReportPage") {
        const QString name = node.attribute(u"Name");
        if (name.isEmpty() || names.contains(name.toLower())) {
            // The base is the element name without its Tfrx prefix and View suffix: TfrxMemoView
            // gives Memo, TfrxMasterData gives MasterData. n counts up from 1 past taken names, so
            // with Memo1 and Memo2 taken the copy becomes Memo3.
            QString base = node.name;
            if (base.startsWith(u"Tfrx"))
                base.remove(0, 4);
            if (base.endsWith(u"View"))
                base.chop(4);
            int n = 1;
            while (names.contains((base + QString::number(n)).toLower()))
                ++n;
            node.setAttribute(QStringLiteral("Name"), base + QString::number(n));
        }
        // Registered whether renamed or kept, so later nodes in the same batch cannot take it;
        // children are visited after their parent.
        names.insert(node.attribute(u"Name").toLower());
    }
    for (TemplateNode& child : node.children)
        nameUniquely(child, names);
}

QByteArray digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Empty when the file is missing or cannot be read.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    // An empty result differs from any real SHA-256 digest, so a file that vanishes after load or
    // save counts as changed.
    return file.open(QIODevice::ReadOnly) ? digest(file.readAll()) : QByteArray();
}

bool startsWith(const NodePath& path, const NodePath& prefix)
{
    // Element-wise prefix test; an empty prefix matches every path.
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The copy of a node that reading its own values needs: its children are read on their own.
TemplateNode withoutChildren(const TemplateNode& node)
{
    TemplateNode copy;
    copy.name = node.name;
    copy.attributes = node.attributes;
    copy.text = node.text;
    return copy;
}

}

DesignDocument::DesignDocument(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_root(emptyReport())
{
    // The empty report is parsed at once, so m_report is valid before load replaces both.
    rebuild();
    m_recoveryTimer.setInterval(recoveryIntervalMs);
    // Each timeout writes the recovery copy; cleanChanged starts and stops the timer.
    connect(&m_recoveryTimer, &QTimer::timeout, this, [this] {
        if (const QString error = writeRecovery(); !error.isEmpty())
            emit recoveryFailed(error);
    });
    connect(&m_undo, &QUndoStack::cleanChanged, this, &DesignDocument::cleanChanged);
}

DesignDocument::~DesignDocument()
{
    // Removes the recovery copy only if it is still the one this document wrote or restored.
    removeOwnRecovery();
}

std::unique_ptr<DesignDocument> DesignDocument::load(const QString& path, QString& error, QObject* parent)
{
    // A missing file opens as the empty report under that path, with no error; save creates it.
    if (!QFileInfo::exists(path))
        return std::make_unique<DesignDocument>(path, parent);
    std::optional<LoadedTemplate> loaded = loadTemplate(path, error);
    // An unreadable or invalid file gives null, with loadTemplate's message in error.
    if (!loaded)
        return nullptr;
    auto document = std::make_unique<DesignDocument>(path, parent);
    document->m_root = std::move(loaded->root);
    document->m_report = std::move(loaded->report);
    // Digest of the bytes as read, for changedOnDisk.
    document->m_fileDigest = fileDigest(path);
    return document;
}

const TemplateNode* DesignDocument::node(const NodePath& path) const
{
    const TemplateNode* node = &m_root;
    for (const int index : path) {
        // Checked walk: any out-of-range index gives null, and an empty path gives the root.
        if (index < 0 || index >= int(node->children.size()))
            return nullptr;
        node = &node->children[index];
    }
    return node;
}

TemplateNode& DesignDocument::mutableNode(const NodePath& path)
{
    TemplateNode* node = &m_root;
    // Unlike node(), it has no null result, so the path must name an existing node.
    for (const int index : path)
        node = &node->children.at(index);
    return *node;
}

const ReportTemplate::Band* DesignDocument::band(const NodePath& path) const
{
    for (const ReportTemplate::Page& page : m_report.pages) {
        // Pages whose path is not a prefix of the band's are skipped before their bands are
        // scanned.
        if (!startsWith(path, page.path))
            continue;
        for (const ReportTemplate::Band& band : page.bands) {
            if (band.path == path)
                return &band;
        }
    }
    return nullptr;
}

const ReportTemplate::Object* DesignDocument::object(const NodePath& path) const
{
    if (path.empty())
        return nullptr;
    // An object's band is its path without the last index; a path under no known band gives null.
    const ReportTemplate::Band* owner = band(NodePath(path.begin(), path.end() - 1));
    if (!owner)
        return nullptr;
    for (const ReportTemplate::Object& object : owner->objects) {
        if (object.path == path)
            return &object;
    }
    return nullptr;
}

QString DesignDocument::change(const std::vector<Change>& changes, const QString& name)
{
    std::vector<Change> effective;
    // Each changed node read alone with the new values, as the engine would read it.
    std::vector<std::pair<NodePath, TemplateNode>> trial;
    for (const Change& change : changes) {
        const TemplateNode* current = node(change.path);
        if (!current)
            return QStringLiteral("Změněná část šablony už neexistuje.");
        // Several changes to one node share one trial copy, so later ones see earlier ones.
        auto found = std::find_if(trial.begin(), trial.end(), [&](const auto& t) { return t.first == change.path; });
        if (found == trial.end()) {
            trial.emplace_back(change.path, withoutChildren(*current));
            found = trial.end() - 1;
        }
        TemplateNode& copy = found->second;
        const bool had = copy.hasAttribute(change.attribute);
        // A change that leaves the copy as it is, setting the value it already has or removing an
        // absent attribute, is dropped; this is checked against the trial copy, so a repeated
        // identical change is dropped too.
        if (change.value ? had && copy.attribute(change.attribute) == *change.value : !had)
            continue;
        if (change.value)
            copy.setAttribute(change.attribute, *change.value);
        else
            copy.removeAttribute(change.attribute);
        effective.push_back(change);
    }
    QStringList errors;
    for (const auto& [path, copy] : trial)
        errors += ReportTemplate::readPart(copy, path).errors;
    if (!errors.isEmpty())
        return errors.join(u'\n');
    // When every change was dropped, no undo step is pushed, yet the call still succeeds.
    if (!effective.empty())
        m_undo.push(new AttributeCommand(*this, std::move(effective), name));
    return {};
}

QString DesignDocument::setGeometry(const std::vector<std::pair<NodePath, QRectF>>& geometry, const QString& name)
{
    std::vector<Change> changes;
    for (const auto& [path, rect] : geometry) {
        // Objects get all four edges, bands only Top and Height, as bandRect takes a band's width
        // from the printable area; paths that are neither are skipped.
        if (object(path)) {
            changes.push_back({path, QStringLiteral("Left"), pixelText(rect.left())});
            changes.push_back({path, QStringLiteral("Width"), pixelText(rect.width())});
        } else if (!band(path)) {
            continue;
        }
        changes.push_back({path, QStringLiteral("Top"), pixelText(rect.top())});
        changes.push_back({path, QStringLiteral("Height"), pixelText(rect.height())});
    }
    return change(changes, name);
}

std::vector<NodePath> DesignDocument::insert(
    const NodePath& parent, std::vector<TemplateNode> nodes, const QString& name, QString* error)
{
    const TemplateNode* into = node(parent);
    if (!into || nodes.empty()) {
        // An empty node list is not an error: nothing is inserted and error is left as it was.
        if (error && !into)
            *error = QStringLiteral("Část šablony, do které se vkládá, už neexistuje.");
        return {};
    }
    QSet<QString> names;
    // Names from the whole tree, so inserted parts get names that are free in the report.
    collectNames(m_root, names);
    QStringList errors;
    for (TemplateNode& node : nodes) {
        nameUniquely(node, names);
        // Read with an empty path only to collect errors, after the names are assigned.
        errors += ReportTemplate::readPart(node, {}).errors;
    }
    if (!errors.isEmpty()) {
        if (error)
            *error = errors.join(u'\n');
        return {};
    }

    // The first node's kind picks the group: bands with bands, objects with objects, otherwise the
    // same element name. Insertion goes right after the group's last child, or at the end when
    // there is none; root children [Datasets, Page1] and a new page give index 2.
    const auto sameKind = [&](const TemplateNode& child) {
        return isBandElement(nodes.front().name)  ? isBandElement(child.name)
            : isObjectElement(nodes.front().name) ? isObjectElement(child.name)
                                                  : child.name == nodes.front().name;
    };
    int index = int(into->children.size());
    for (int i = index; i-- > 0;) {
        if (sameKind(into->children[i])) {
            index = i + 1;
            break;
        }
    }
    std::vector<NodePath> paths;
    for (int i = 0; i < int(nodes.size()); ++i) {
        // Paths are predicted before the push: the nodes take consecutive indices from index.
        paths.push_back(parent);
        paths.back().push_back(index + i);
    }
    m_undo.push(new InsertCommand(*this, parent, index, std::move(nodes), name));
    return paths;
}

void DesignDocument::remove(std::vector<NodePath> paths, const QString& name)
{
    // Empty paths (the root) and paths that no longer exist are dropped, then the rest are sorted
    // and deduplicated.
    std::erase_if(paths, [this](const NodePath& path) { return path.empty() || !node(path); });
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // Sorted, a part inside another comes right after it or after other parts inside it.
    std::vector<NodePath> outermost;
    for (NodePath& path : paths) {
        // In sorted order, a path under the last kept one is nested in it and goes with it: [1,2],
        // [1,2,0], [1,3] keep [1,2] and [1,3].
        if (outermost.empty() || !startsWith(path, outermost.back()))
            outermost.push_back(std::move(path));
    }
    if (!outermost.empty())
        m_undo.push(new RemoveCommand(*this, std::move(outermost), name));
}

TemplateNode DesignDocument::newMemo(const QRectF& rect, const QString& text)
{
    QList<std::pair<QString, QString>> attributes = placed(rect);
    // Font.Height is written as the negated defaultFontPixels.
    attributes += {{QStringLiteral("Font.Name"), QStringLiteral("Arial")},
        {QStringLiteral("Font.Height"), QString::number(-defaultFontPixels)},
        {QStringLiteral("Font.Style"), QStringLiteral("0")},
        // The window-text system colour, as the files name it.
        {QStringLiteral("Font.Color"), QStringLiteral("-16777208")}, {QStringLiteral("Text"), text}};
    return element(QStringLiteral("TfrxMemoView"), std::move(attributes));
}

TemplateNode DesignDocument::newLine(const QRectF& rect)
{
    return element(QStringLiteral("TfrxLineView"), placed(rect));
}

TemplateNode DesignDocument::newPicture(const QRectF& rect)
{
    return element(QStringLiteral("TfrxPictureView"), placed(rect));
}

TemplateNode DesignDocument::newBand(BandKind kind, qreal top, qreal height)
{
    QString elementName;
    switch (kind) {
    case BandKind::ReportTitle:
        elementName = QStringLiteral("TfrxReportTitle");
        break;
    case BandKind::PageHeader:
        elementName = QStringLiteral("TfrxPageHeader");
        break;
    case BandKind::MasterData:
        elementName = QStringLiteral("TfrxMasterData");
        break;
    case BandKind::PageFooter:
        elementName = QStringLiteral("TfrxPageFooter");
        break;
    case BandKind::ReportSummary:
        elementName = QStringLiteral("TfrxReportSummary");
        break;
    }
    // Left is always 0 and no Width is written; insert fills in Name.
    TemplateNode band = element(elementName,
        {{QStringLiteral("Name"), {}}, {QStringLiteral("Left"), QStringLiteral("0")},
            {QStringLiteral("Top"), pixelText(top)}, {QStringLiteral("Height"), pixelText(height)}});
    // Master-data bands are bound to the data set through both DataSet and DataSetName.
    if (kind == BandKind::MasterData) {
        band.setAttribute(QStringLiteral("DataSet"), kDataSet);
        band.setAttribute(QStringLiteral("DataSetName"), kDataSet);
    }
    return band;
}

DesignDocument::DesignPage DesignDocument::designPage(int page) const
{
    DesignPage result;
    // An out-of-range page gives an empty DesignPage with no prepared page.
    if (page < 0 || page >= int(m_report.pages.size()))
        return result;
    const ReportTemplate::Page& source = m_report.pages[page];
    using ReportTemplate::pixels;

    PreparedPage& prepared = result.report.pages.emplace_back();
    prepared.size = QSizeF(pixels(source.paperMm.width()), pixels(source.paperMm.height()));
    const QMarginsF& margins = source.marginsMm;
    // The paper less its four margins, each converted from millimetres with pixels().
    result.printable = QRectF(QPointF(pixels(margins.left()), pixels(margins.top())),
        QPointF(prepared.size.width() - pixels(margins.right()), prepared.size.height() - pixels(margins.bottom())));

    std::vector<const ReportTemplate::Band*> bands;
    for (const ReportTemplate::Band& band : source.bands)
        bands.push_back(&band);
    // Bands are laid out in order of Top, whatever their order in the file; the stable sort keeps
    // file order for equal tops.
    std::stable_sort(bands.begin(), bands.end(), [](auto* a, auto* b) { return a->top < b->top; });

    ItemFactory factory(result.report);
    for (const ReportTemplate::Band* band : bands) {
        const QPointF origin(result.printable.left(), result.printable.top() + band->top);
        result.bands.push_back(
            {band->path, band->name, band->kind, QRectF(origin, QSizeF(result.printable.width(), band->height))});
        for (const ReportTemplate::Object& object : band->objects) {
            result.objects.push_back({object.path, object.rect.translated(origin)});
            // An object the factory makes no item for still gets a rect in objects but no paint
            // item; itemPaths stays parallel to prepared.items.
            if (auto item = factory.item(object, object.text, origin)) {
                prepared.items.push_back(std::move(*item));
                result.itemPaths.push_back(object.path);
            }
        }
    }
    return result;
}

QString DesignDocument::save()
{
    // The application folder may not have its template folder yet; a failure shows in the write.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (const QString error = TemplateFile::write(m_root, m_path); !error.isEmpty())
        return error;
    // Digest of the serialized tree rather than of the file re-read; changedOnDisk compares the
    // file's bytes with it.
    m_fileDigest = digest(TemplateFile::serialize(m_root));
    // Marking clean stops the recovery timer through cleanChanged; the recovery copy is then
    // deleted if it is still this document's own.
    m_undo.setClean();
    removeOwnRecovery();
    return {};
}

bool DesignDocument::changedOnDisk() const
{
    return fileDigest(m_path) != m_fileDigest;
}

QString DesignDocument::recoveryPath(const QString& templatePath)
{
    return templatePath + QStringLiteral(".obnova");
}

bool DesignDocument::hasRecovery(const QString& templatePath)
{
    const QFileInfo recovery(recoveryPath(templatePath));
    if (!recovery.isFile())
        return false;
    const QFileInfo original(templatePath);
    // Equal times count as newer: a copy written in the same instant as the template is offered.
    return !original.exists() || recovery.lastModified() >= original.lastModified();
}

bool DesignDocument::restoreRecovery(QString& error)
{
    const QString path = recoveryPath(m_path);
    std::optional<LoadedTemplate> loaded = loadTemplate(path, error);
    if (!loaded)
        return false;
    // Recording its digest makes the copy this document's own, so a later save or destruction
    // removes it; the restore itself is one undo step.
    m_recoveryDigest = fileDigest(path);
    m_undo.push(new ReplaceCommand(*this, std::move(loaded->root), QStringLiteral("Obnovit neuložené změny")));
    return true;
}

void DesignDocument::discardRecovery()
{
    // Deletes the copy whoever wrote it.
    QFile::remove(recoveryPath(m_path));
    m_recoveryDigest.clear();
}

void DesignDocument::removeOwnRecovery()
{
    // A copy that differs from the one this document wrote or restored keeps its file.
    if (!m_recoveryDigest.isEmpty() && fileDigest(recoveryPath(m_path)) == m_recoveryDigest)
        QFile::remove(recoveryPath(m_path));
    m_recoveryDigest.clear();
}

QString DesignDocument::writeRecovery()
{
    // Writes only when there are unsaved edits and the tree changed since the last copy.
    if (!isModified() || !m_recoveryStale)
        return {};
    const QString error = TemplateFile::write(m_root, recoveryPath(m_path));
    if (error.isEmpty()) {
        // On failure the stale flag stays set, so the next timeout tries again.
        m_recoveryStale = false;
        m_recoveryDigest = digest(TemplateFile::serialize(m_root));
    }
    return error;
}

void DesignDocument::refresh(const std::vector<NodePath>& touched)
{
    // Every refresh marks the recovery copy out of date.
    m_recoveryStale = true;
    // A part read again holds all parts inside it.
    std::vector<NodePath> parts = touched;
    std::sort(parts.begin(), parts.end());
    std::vector<NodePath> outermost;
    for (NodePath& path : parts) {
        if (outermost.empty() || !startsWith(path, outermost.back()))
            outermost.push_back(std::move(path));
    }

    // No touched paths means a full reparse.
    bool whole = outermost.empty();
    for (const NodePath& path : outermost) {
        if (whole)
            break;
        // Pages are matched by first index only; a path outside every page, such as the Datasets
        // node, forces a full rebuild.
        auto page = std::find_if(m_report.pages.begin(), m_report.pages.end(),
            [&](const ReportTemplate::Page& p) { return !path.empty() && p.path.front() == path.front(); });
        if (page == m_report.pages.end()) {
            whole = true;
            break;
        }
        NodePath partPath = page->path;
        // Bands are matched by second index. Only a path of length three can name an object; an
        // object not found yet, or a deeper path, re-reads the whole band, and a page path
        // re-reads the page.
        auto band = std::find_if(page->bands.begin(), page->bands.end(),
            [&](const ReportTemplate::Band& b) { return path.size() >= 2 && b.path[1] == path[1]; });
        ReportTemplate::Object* object = nullptr;
        if (band != page->bands.end()) {
            partPath = band->path;
            if (path.size() == 3) {
                for (ReportTemplate::Object& o : band->objects) {
                    if (o.path[2] == path[2])
                        object = &o;
                }
                if (object)
                    partPath = path;
            }
        }
        // The kind of result the reader returns decides what is replaced; when it has none of the
        // expected kinds, the whole tree is reparsed.
        ReportTemplate::PartResult part = ReportTemplate::readPart(mutableNode(partPath), partPath);
        if (object && part.object)
            *object = std::move(*part.object);
        else if (band != page->bands.end() && part.band)
            *band = std::move(*part.band);
        else if (part.page)
            *page = std::move(*part.page);
        else
            whole = true;
        // Warnings are merged without duplicates.
        for (const QString& warning : std::as_const(part.warnings)) {
            if (!m_report.warnings.contains(warning))
                m_report.warnings.append(warning);
        }
    }
    if (whole)
        rebuild();
    // changed is emitted on every refresh, partial or whole.
    emit changed();
}

void DesignDocument::rebuild()
{
    // Replaces the whole report, warnings included, dropping those that refresh merged.
    m_report = ReportTemplate::fromNode(m_root).report;
}

void DesignDocument::cleanChanged(bool clean)
{
    // The timer runs only while the stack is unclean; the isActive check leaves a running timer's
    // countdown as it is.
    if (clean)
        m_recoveryTimer.stop();
    else if (!m_recoveryTimer.isActive())
        m_recoveryTimer.start();
}
