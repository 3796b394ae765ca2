#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Connection;
class QIODevice;

// Earlier versions of the documents of orders (table dokladyhistorie). The server keeps them
// itself whenever a document is replaced or deleted, by whichever program, so this only reads
// them, remembers their page counts and removes the expired ones.
class DocumentHistory {
public:
    struct Version {
        qint64 id = 0;
        QDateTime changed;
        // CisloPC of the workstation that replaced or deleted it; empty when it did not say.
        QString workstation;
        QString user;
        qint64 size = 0;
        std::optional<int> pages;
        bool deleted = false; // else replaced
        QString description;
    };

    // Name of the setting (table nastaveni) holding how many days versions are kept.
    static QString keepDaysKey() { return QStringLiteral("HistorieDokladuDni"); }

    explicit DocumentHistory(Connection& connection);

    // Newest first, without their contents.
    QList<Version> versions(const QString& orderNumber, int type);
    // Writes the version's document to the device, checked against the server's digest; false
    // when the version is gone (expired meanwhile).
    bool read(qint64 version, QIODevice& out);
    // The document of the version, whole.
    std::optional<QByteArray> content(qint64 version);
    void rememberPages(qint64 version, int pages);
    // Days versions are kept; nullopt: for ever.
    std::optional<int> keepDays();
    // Removes the versions older than keepDays(), a few at a time so that no single delete grows
    // large; returns how many went.
    int removeExpired() { return removeExpired(keepDays()); }
    // The same for a keepDays() already read.
    int removeExpired(std::optional<int> days);

private:
    Connection& m_connection;
};
