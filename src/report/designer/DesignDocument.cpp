#include "report/designer/DesignDocument.h"

DesignDocument::DesignDocument(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
}

std::unique_ptr<DesignDocument> DesignDocument::load(const QString& path, QString&, QObject* parent)
{
    return std::make_unique<DesignDocument>(path, parent);
}

const TemplateNode* DesignDocument::node(const ReportTemplate::NodePath&) const
{
    return nullptr;
}

const ReportTemplate::Band* DesignDocument::band(const ReportTemplate::NodePath&) const
{
    return nullptr;
}

const ReportTemplate::Object* DesignDocument::object(const ReportTemplate::NodePath&) const
{
    return nullptr;
}

QString DesignDocument::change(const std::vector<Change>&, const QString&)
{
    return {};
}

void DesignDocument::setGeometry(const std::vector<std::pair<ReportTemplate::NodePath, QRectF>>&, const QString&) { }

std::vector<ReportTemplate::NodePath> DesignDocument::insert(
    const ReportTemplate::NodePath&, std::vector<TemplateNode>, const QString&, QString*)
{
    return {};
}

void DesignDocument::remove(std::vector<ReportTemplate::NodePath>, const QString&) { }

TemplateNode DesignDocument::newMemo(const QRectF&, const QString&)
{
    return {};
}

TemplateNode DesignDocument::newLine(const QRectF&)
{
    return {};
}

TemplateNode DesignDocument::newPicture(const QRectF&)
{
    return {};
}

TemplateNode DesignDocument::newBand(ReportTemplate::BandKind, qreal, qreal)
{
    return {};
}

DesignDocument::DesignPage DesignDocument::designPage(int) const
{
    return {};
}

QString DesignDocument::save()
{
    return m_path;
}

QString DesignDocument::recoveryPath(const QString& templatePath)
{
    return templatePath + QStringLiteral(".obnova");
}

bool DesignDocument::hasRecovery(const QString&)
{
    return false;
}

bool DesignDocument::restoreRecovery(QString&)
{
    return false;
}

void DesignDocument::discardRecovery() { }

void DesignDocument::writeRecovery() { }

void DesignDocument::rebuild() { }
