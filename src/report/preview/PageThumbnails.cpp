#include "report/preview/PageThumbnails.h"

#include "report/engine/PagePainter.h"
#include "report/engine/PreparedReport.h"

#include <QAbstractListModel>
#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>

namespace {
constexpr int kThumbnailWidth = 110;
// In kilobytes: a few hundred thumbnails, whatever the report's length.
constexpr int kCacheKb = 24 * 1024;
}

// The pages as list items; an item's image is drawn when the view first asks for it.
class ThumbnailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setReport(const PreparedReport* report)
    {
        beginResetModel();
        m_report = report;
        m_images.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_report ? 0 : int(m_report->pages.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_report)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(index.row() + 1);
        case Qt::AccessibleTextRole:
            return QStringLiteral("Stránka %1").arg(index.row() + 1);
        case Qt::DecorationRole:
            return image(index.row());
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }

private:
    QPixmap image(int page) const
    {
        if (const QPixmap* cached = m_images.object(page))
            return *cached;
        // Every image is the same square, the page centred in it, so that the list can take the
        // first item's size for all and draw only those in sight.
        const PreparedPage& prepared = m_report->pages[std::size_t(page)];
        const qreal scale
            = kThumbnailWidth / std::max<qreal>(1, std::max(prepared.size.width(), prepared.size.height()));
        const QSizeF paper = prepared.size * scale;
        const QRectF sheet(
            QPointF((kThumbnailWidth - paper.width()) / 2, (kThumbnailWidth - paper.height()) / 2), paper);
        QPixmap pixmap(kThumbnailWidth, kThumbnailWidth);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.fillRect(sheet, Qt::white);
            painter.setPen(Qt::gray);
            painter.drawRect(sheet.adjusted(0, 0, -1, -1));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(sheet.topLeft());
            painter.scale(scale, scale);
            PagePainter::paint(painter, *m_report, page);
        }
        m_images.insert(page, new QPixmap(pixmap), int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024) + 1);
        return pixmap;
    }

    const PreparedReport* m_report = nullptr;
    mutable QCache<int, QPixmap> m_images {kCacheKb};
};

PageThumbnails::PageThumbnails(QWidget* parent)
    : QListView(parent)
    , m_model(new ThumbnailModel(this))
{
    setModel(m_model);
    // Equal items let the view ask for the images in sight only.
    setUniformItemSizes(true);
    setIconSize({kThumbnailWidth, kThumbnailWidth});
    // Image above its number, one column.
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSpacing(6);
    // Portrait and landscape pages take equal room, their numbers below them.
    setGridSize({kThumbnailWidth + 20, kThumbnailWidth + 28});
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && !m_settingPage)
            emit pageChosen(current.row());
    });
}

PageThumbnails::~PageThumbnails() = default;

void PageThumbnails::setReport(const PreparedReport* report)
{
    m_model->setReport(report);
}

void PageThumbnails::setCurrentPage(int page)
{
    const QModelIndex index = m_model->index(page);
    if (!index.isValid() || index == currentIndex())
        return;
    const QScopedValueRollback guard(m_settingPage, true);
    setCurrentIndex(index);
    scrollTo(index);
}
