/*
 * Reads the LogON section of the connection INI file into ConnectionSettings. Any value that could
 * reach an unintended server, or clash with another workstation, is refused by throwing
 * std::runtime_error with a Czech message naming the file and the key. read calls the helpers in a
 * fixed order: host, user and password, then readPort, then readMoreServers, which parses each
 * further entry with parseServer against the first server's port, and last checkWorkstation.
 * Absent keys keep the defaults already held in the struct.
 */
#include "app/ConnectionSettings.h"

#include "common/Cp1250.h"
#include "common/IniFile.h"
#include "db/ScratchTable.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {
const QString kSection = QStringLiteral("LogON");

// The server's limit for a table name.
constexpr qsizetype kMaxTableName = 64;

// Throws. The message quotes the workstation number, the file and the reason, so the user knows
// what to change and where.
[[noreturn]] void refuseWorkstation(const QString& workstation, const QString& file, const QString& reason)
{
    throw std::runtime_error(QStringLiteral("Neplatné číslo stanice „%1“ v souboru %2, klíč CisloPC (%3).")
                                 .arg(workstation, file, reason)
                                 .toStdString());
}

// A port beyond 1–65535 would reach another port modulo 65536 rather than fail.
int readPort(const IniFile& ini, int defaultPort)
{
    const QString text = ini.readString(kSection, QStringLiteral("SQLport"));
    // Text that does not parse as an integer, an absent key included, falls back to defaultPort.
    // Only a number that parses but lies out of range throws.
    const std::optional<qint64> port = IniFile::parseInteger(text);
    if (!port)
        return defaultPort;
    if (*port < 0 || *port > 65535)
        throw std::runtime_error(QStringLiteral("Neplatný port %1 v souboru %2, klíč SQLport (povoleno 1–65535).")
                                     .arg(text, ini.path())
                                     .toStdString());
    return int(*port);
}

[[noreturn]] void refuseServer(const QString& entry, const QString& file, const QString& reason)
{
    throw std::runtime_error(
        QStringLiteral("Neplatný server „%1“ v souboru %2, klíč DalsiIP (%3).").arg(entry, file, reason).toStdString());
}

// "host", "host:port", "[IPv6]" or "[IPv6]:port". Anything else is refused rather than guessed at,
// so that a typing error never sends the password to some other machine.
Connection::Server parseServer(const QString& entry, int defaultPort, const QString& file)
{
    // Accepts ASCII letters, digits, dots, hyphens and underscores only, so "server 1" or a name
    // with diacritics is refused.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // A loose IPv6 shape: hex digits, colons and dots with at least two colons, e.g. fd00::12 or
    // ::ffff:10.0.0.1.
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f]*:[0-9A-Fa-f:.]*:[0-9A-Fa-f.]*$"));
    Connection::Server server;
    std::optional<QString> port;
    if (entry.startsWith(u'[')) {
        // Without a ']' close is -1, and the check on the next lines refuses the entry before the
        // host is used.
        const qsizetype close = entry.indexOf(u']');
        server.host = entry.mid(1, close - 1);
        if (close < 0 || !ipv6.match(server.host).hasMatch())
            refuseServer(entry, file, QStringLiteral("neplatná adresa IPv6"));
        // After ']' only nothing or ":port" may follow. "[fd00::12]3306" is refused, and
        // "[fd00::12]:" yields an empty port that the digit check refuses.
        const QString rest = entry.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            refuseServer(entry, file, QStringLiteral("za adresou IPv6 smí být jen dvojtečka a port"));
        if (!rest.isEmpty())
            port = rest.mid(1);
    } else {
        // An unbracketed entry with two or more colons could be either IPv6 or host:port, so the
        // user is told to bracket it.
        if (entry.count(u':') > 1)
            refuseServer(
                entry, file, QStringLiteral("adresu IPv6 uzavřete do hranatých závorek, např. [fd00::12]:3306"));
        // With no colon, indexOf gives -1, left(-1) keeps the whole entry and port stays unset.
        // ":3306" gives an empty host, which is refused.
        const qsizetype colon = entry.indexOf(u':');
        server.host = entry.left(colon);
        if (colon >= 0)
            port = entry.mid(colon + 1);
        if (server.host.isEmpty())
            refuseServer(entry, file, QStringLiteral("chybí název nebo adresa serveru"));
        if (!hostName.match(server.host).hasMatch())
            refuseServer(entry, file,
                QStringLiteral("název serveru smí obsahovat jen písmena bez diakritiky, číslice, tečku, pomlčku a "
                               "podtržítko"));
    }
    // Without an explicit port the entry takes defaultPort, which readMoreServers sets to the
    // first server's port.
    server.port = defaultPort;
    if (port) {
        // The 1–5 digit rule excludes signs, spaces and overflow before toInt. "db2:3307" gives
        // 3307; "db2:0" and "db2:70000" are refused.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        const int number = port->toInt();
        if (!digits.match(*port).hasMatch() || number < 1 || number > 65535)
            refuseServer(entry, file, QStringLiteral("port musí být číslo 1–65535"));
        server.port = number;
    }
    return server;
}

// Servers to try after the first, separated by ";" or ",". One named twice, or the first one
// again, is tried once.
QList<Connection::Server> readMoreServers(const IniFile& ini, const Connection::Server& first)
{
    // Hosts compare case-insensitively and port 0 counts as 3306, so "DB1" with port 0 equals
    // "db1:3306".
    auto same = [](const Connection::Server& a, const Connection::Server& b) {
        return a.host.compare(b.host, Qt::CaseInsensitive) == 0
            && (a.port == 0 ? 3306 : a.port) == (b.port == 0 ? 3306 : b.port);
    };
    QList<Connection::Server> servers;
    const QString text = ini.readString(kSection, QStringLiteral("DalsiIP"));
    // Empty parts, as from "a;;b" or a trailing ";", are skipped. A malformed part throws, which
    // fails the whole read.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        const Connection::Server server = parseServer(entry, first.port, ini.path());
        // Entries keep their first-appearance order; repeats and the first server itself are
        // dropped.
        if (!same(server, first)
            && std::none_of(servers.cbegin(), servers.cend(), [&](const auto& s) { return same(s, server); }))
            servers << server;
    }
    return servers;
}

// The number names the scratch tables tmp<CisloPC>vor and tmp<CisloPC>adr; one that the server
// would store differently could make two workstations share a scratch table.
void checkWorkstation(const QString& workstation, const QString& file)
{
    if (workstation.isEmpty())
        refuseWorkstation(workstation, file, QStringLiteral("nesmí být prázdné"));
    if (!Cp1250::canEncode(workstation))
        refuseWorkstation(workstation, file, QStringLiteral("obsahuje znak mimo kódování Windows-1250"));
    // Rejects control characters such as a tab, which Windows-1250 can still encode.
    for (const QChar c : workstation) {
        if (!c.isPrint())
            refuseWorkstation(workstation, file, QStringLiteral("obsahuje řídicí znak"));
    }
    // Each scratch table name built by ScratchTable::nameFor must fit the server's 64-character
    // limit.
    for (const QString& suffix : {QStringLiteral("vor"), QStringLiteral("adr")}) {
        if (ScratchTable::nameFor(workstation, suffix).size() > kMaxTableName)
            refuseWorkstation(workstation, file,
                QStringLiteral("název pomocné tabulky by byl delší než %1 znaků").arg(kMaxTableName));
    }
}
}

ConnectionSettings ConnectionSettings::read(const IniFile& ini)
{
    ConnectionSettings s;
    // Set first, so that every refusal below can name the file.
    s.file = ini.path();
    s.server.host = ini.readString(kSection, QStringLiteral("IP"), s.server.host);
    s.server.user = ini.readString(kSection, QStringLiteral("User"), s.server.user);
    s.server.password = ini.readString(kSection, QStringLiteral("Password"), s.server.password);
    // Runs before readMoreServers, so further entries without a port inherit the configured port
    // rather than the default.
    s.server.port = readPort(ini, s.server.port);
    s.server.moreServers = readMoreServers(ini, {s.server.host, s.server.port});
    s.workstation = ini.readString(kSection, QStringLiteral("CisloPC"), s.workstation);
    s.versionCheckMode = ini.readString(kSection, QStringLiteral("testovatVerzi"), s.versionCheckMode);
    // Runs after all keys are read. A throw discards s, so server.workstation is only ever set to
    // a number that passed.
    checkWorkstation(s.workstation, s.file);
    s.server.workstation = s.workstation;
    return s;
}
