#pragma once

#include "report/engine/PreparedReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateNode.h"

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <vector>

class AttributeCommand;
class InsertCommand;
class RemoveCommand;
class ReplaceCommand;

// The template being designed: its node tree (what is saved, unknown parts and all), the typed
// view the canvas and the property grid show, and the undo stack every change goes through.
// Parts are addressed by their NodePath (child indices from the root); an insert or a delete
// shifts the paths of the parts after it, so callers take paths afresh after changed().
class DesignDocument : public QObject {
    Q_OBJECT

public:
    // What new parts get while the designer is open.
    static constexpr int defaultFontPixels = 13;
    static constexpr qreal defaultMarginMm = 10;

    // An empty report with one A4 portrait page, 10 mm margins; bound to the path for saving.
    explicit DesignDocument(const QString& path, QObject* parent = nullptr);
    // Closing discards what was not saved, and with it the recovery copy this document wrote or
    // restored; a copy it could not read stays for another try.
    ~DesignDocument() override;
    // The template read from the path. Nullptr and the Czech reason (file, line, column) when it
    // is not a valid template; a missing file gives the empty report bound to the path.
    static std::unique_ptr<DesignDocument> load(const QString& path, QString& error, QObject* parent = nullptr);

    const QString& path() const { return m_path; }
    const TemplateNode& root() const { return m_root; }
    // Re-derived from the tree after every change.
    const ReportTemplate::Report& report() const { return m_report; }
    const QStringList& warnings() const { return m_report.warnings; }
    QUndoStack& undoStack() { return m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    const TemplateNode* node(const ReportTemplate::NodePath& path) const;
    // The band or object at the path in the typed view; nullptr when there is none.
    const ReportTemplate::Band* band(const ReportTemplate::NodePath& path) const;
    const ReportTemplate::Object* object(const ReportTemplate::NodePath& path) const;

    // One attribute change; an empty value removes the attribute.
    struct Change {
        ReportTemplate::NodePath path;
        QString attribute;
        std::optional<QString> value;
    };
    // Each call is one undo step under the given Czech name ("Přesunout", "Písmo", …). A value
    // the engine cannot use (a negative width, a colour that is none) refuses the whole step:
    // nothing changes and the Czech reason naming the part and attribute is returned; else empty.
    QString change(const std::vector<Change>& changes, const QString& name);
    // Left/Top/Width/Height of objects (or Top/Height of bands), in 96-dpi pixels, rounded to
    // hundredths as files write them.
    QString setGeometry(const std::vector<std::pair<ReportTemplate::NodePath, QRectF>>& geometry, const QString& name);

    // Inserts the nodes as children of the parent (a page for bands, a band for objects), named
    // uniquely ("Memo3"), after its last child of their kind; returns their paths. Nodes with
    // values the engine cannot use are refused: nothing is inserted, the reason goes to *error.
    std::vector<ReportTemplate::NodePath> insert(const ReportTemplate::NodePath& parent,
        std::vector<TemplateNode> nodes, const QString& name, QString* error = nullptr);
    // Parts inside another removed part go with it; the root stays.
    void remove(std::vector<ReportTemplate::NodePath> paths, const QString& name);

    // New parts as the designer's settings make them: a memo in Arial 13 px, window-text colour;
    // a band of the kind (a master band bound to "frxDBDataset1"); a line; a picture frame.
    static TemplateNode newMemo(const QRectF& rect, const QString& text);
    static TemplateNode newLine(const QRectF& rect);
    static TemplateNode newPicture(const QRectF& rect);
    static TemplateNode newBand(ReportTemplate::BandKind kind, qreal top, qreal height);

    // What the canvas draws: each template page with its bands stacked as in the file (by Top),
    // every object as the engine's painter draws it, expressions shown as written. Bands and
    // objects in the items' order: items[i] belongs to itemPaths[i]. Places are page pixels from
    // the paper's top left.
    struct BandArea {
        ReportTemplate::NodePath path;
        QString name;
        ReportTemplate::BandKind kind = ReportTemplate::BandKind::MasterData;
        QRectF rect; // the band itself, without a title strip
    };
    struct ObjectArea {
        ReportTemplate::NodePath path;
        QRectF rect; // as the file gives it, also for objects that draw nothing
    };
    struct DesignPage {
        PreparedReport report; // one page
        std::vector<ReportTemplate::NodePath> itemPaths;
        QRectF printable; // inside the margins
        std::vector<BandArea> bands; // stacked by Top
        std::vector<ObjectArea> objects; // in the same order as the items
    };
    DesignPage designPage(int page) const;

    // Written atomically to path(); the stack becomes clean and the recovery copy goes. An empty
    // string, else the Czech reason naming the file (the old file stays whole).
    QString save();
    // Whether the file now differs from what this document read or last saved: another program
    // saved it meanwhile, and a save would overwrite that without a word.
    bool changedOnDisk() const;

    // The recovery copy beside the template ("vorla1.fr3.obnova"): written atomically at most
    // every 30 s while there are unsaved changes, removed on save, close or decline.
    static QString recoveryPath(const QString& templatePath);
    // True when a recovery copy newer than the template (or with no template) exists.
    static bool hasRecovery(const QString& templatePath);
    // Loads the recovery copy in place of the template, as an unsaved change.
    bool restoreRecovery(QString& error);
    void discardRecovery();
    // Writes the recovery copy now if there are unsaved changes not yet in it (the timer calls
    // this); an empty string, else the Czech reason.
    QString writeRecovery();
    static constexpr int recoveryIntervalMs = 30'000;

signals:
    void changed();
    // The timer's write of the recovery copy failed; the reason in Czech.
    void recoveryFailed(const QString& reason);

private:
    friend AttributeCommand;
    friend InsertCommand;
    friend RemoveCommand;
    friend ReplaceCommand;

    // The node at a path that exists.
    TemplateNode& mutableNode(const ReportTemplate::NodePath& path);
    // Reads again what the nodes at the paths belong to (the object, band or page); everything
    // when a path lies outside pages. Then changed().
    void refresh(const std::vector<ReportTemplate::NodePath>& touched);
    void rebuild();
    void cleanChanged(bool clean);
    // The copy goes only while it still holds what this document wrote: a second program
    // designing the same template may have written its own since.
    void removeOwnRecovery();

    QString m_path;
    TemplateNode m_root;
    ReportTemplate::Report m_report;
    // Before the stack: the stack's end still tells cleanChanged(), which stops the timer.
    QTimer m_recoveryTimer;
    QUndoStack m_undo;
    // Changes made since the recovery copy was last written.
    bool m_recoveryStale = false;
    // Digests of the file as read or saved, and of the recovery copy this document wrote or
    // restored; empty when there is none.
    QByteArray m_fileDigest;
    QByteArray m_recoveryDigest;
};
