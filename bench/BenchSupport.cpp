/*
 * Shared helpers for the benchmarks: timing with QElapsedTimer and taking medians, filling the
 * test database with generated partners and orders through single insert-select statements over a
 * seq_1_to_N sequence table, and the client-library baseline. plainConnect opens a bare client
 * connection with TCP, compression and cp1250. plainClientFetch times one query over that
 * connection, which gives each benchmark its reference figure in the same run. prepare and
 * requireReady are called first by most mains, before any window or data.
 */
#include "BenchSupport.h"

#include "TestDb.h"

#include "app/Application.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

#include <mysql.h>

// Takes the vector by value so sorting leaves the caller's samples alone; with an even count it
// returns the upper of the two middle values, and with five runs it returns index 2.
double BenchSupport::median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double BenchSupport::seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds divided by 1e9, so 1,500,000 ns gives 0.0015 s.
    return double(timer.nsecsElapsed()) / 1e9;
}

void BenchSupport::fillOrders(TestDb& db, int count)
{
    // Order seq gets ZAKAZKA '2026/' plus a six-digit seq, e.g. seq 1 gives '2026/000001'. The
    // partner name is empty every 500th row, POPIS2 every 3rd, STREDISKO every 7th and DATUMDO
    // every 97th. DATUMOD falls within 365 days from the first of January.
    db.exec(QStringLiteral(
        "insert into vorlany (id, ZAKAZKA, ICO, NAZEVPODNI, POPIS, POPIS2, STREDISKO, DATUMOD, DATUMDO)\n"
        "select 0, concat('2026/', lpad(seq, 6, '0')),\n"
        " lpad((seq * 7919) mod 100000000, 8, '0'),\n"
        " if(seq mod 500 = 0, null, concat(elt(1 + seq mod 10, 'Stavby', 'Kovovýroba', 'Elektro', 'Autodoprava',"
        "   'Truhlářství', 'Zámečnictví', 'Čistírna', 'Řeznictví', 'Pekárna', 'Sklárny'), ' ',"
        "   elt(1 + (seq div 10) mod 20, 'Novák', 'Dvořák', 'Černý', 'Procházka', 'Kučera', 'Veselý', 'Horák',"
        "   'Němec', 'Pokorný', 'Marek', 'Pospíšil', 'Hájek', 'Jelínek', 'Král', 'Růžička', 'Beneš', 'Fiala',"
        "   'Sedláček', 'Doležal', 'Zeman'), ' ', (seq div 200) mod 10, ' s.r.o.')),\n"
        " concat(elt(1 + seq mod 8, 'Oprava', 'Výroba', 'Montáž', 'Revize', 'Dodávka', 'Svařování', 'Nátěr',"
        "   'Údržba'), ' ', elt(1 + (seq div 8) mod 6, 'brány', 'haly', 'zábradlí', 'schodiště', 'střechy',"
        "   'jeřábu'), ' č. ', seq),\n"
        " if(seq mod 3 = 0, null, concat('dle výkresu ', seq mod 977)),\n"
        " if(seq mod 7 = 0, null, seq mod 40),\n"
        " '2026-01-01' + interval (seq mod 365) day,\n"
        " if(seq mod 97 = 0, null, '2026-06-01' + interval (seq mod 400) day + interval (seq mod 24) hour)\n"
        "from seq_1_to_%1")
                .arg(count));
}

// The connection is set up before anyone times it, so connecting never counts in a baseline; a
// failed connect ends the process with the client's error text.
MYSQL* BenchSupport::plainConnect(const Connection::Settings& s)
{
    MYSQL* mysql = mysql_init(nullptr);
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_OPT_COMPRESS, nullptr);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "cp1250");
    if (!mysql_real_connect(mysql, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
            s.password.toUtf8().constData(), s.database.toUtf8().constData(), unsigned(s.port), nullptr, 0))
        qFatal("connect: %s", mysql_error(mysql));
    // Sent after the connect as well as set as the connect charset, so the session's character set
    // matches cp1250 for the rows returned.
    mysql_query(mysql, "SET CHARACTER SET cp1250");
    return mysql;
}

double BenchSupport::plainClientFetch(const Connection::Settings& s, const char* query, std::size_t* bytes)
{
    MYSQL* mysql = plainConnect(s);
    std::size_t total = 0;
    // Only the query, the row transfer and freeing the result are timed; connecting and closing
    // stay outside.
    const double time = seconds([&] {
        mysql_real_query(mysql, query, std::strlen(query));
        // mysql_use_result streams the rows instead of buffering the whole result on the client
        // first, so the loop reads them as they arrive.
        MYSQL_RES* result = mysql_use_result(mysql);
        const unsigned fields = mysql_num_fields(result);
        while (mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            // Sums the byte length of every value; a NULL value has length 0, so it adds nothing.
            for (unsigned i = 0; i < fields; ++i)
                total += lengths[i];
        }
        mysql_free_result(result);
    });
    // The byte total is written only after the connection is closed, and it is overwritten on each
    // call.
    mysql_close(mysql);
    *bytes = total;
    return time;
}

void BenchSupport::fillPartners(TestDb& db, int count)
{
    // For seq 23, ICO is lpad(182137, 8, '0') = '00182137', the name is 'Autodoprava Černý 23
    // s.r.o.' (elt 4, then elt 3), the phone is filled and the e-mail is empty. The phone is empty
    // every 4th row and the e-mail every 3rd. SLEVA is (seq mod 20) / 2 with decimal division, so
    // it runs from 0 to 9.5 in steps of 0.5.
    db.exec(QStringLiteral(
        "insert into adresar (ICO, NAZEVPODNI, SIDLO, ULICECISLO, PSC, POSTA, TELEFON, KOD_PLATCE, EMAILOBJ, SLEVA)\n"
        "select lpad((seq * 7919) mod 100000000, 8, '0'),\n"
        " concat(elt(1 + seq mod 10, 'Stavby', 'Kovovýroba', 'Elektro', 'Autodoprava', 'Truhlářství',"
        "   'Zámečnictví', 'Čistírna', 'Řeznictví', 'Pekárna', 'Sklárny'), ' ',"
        "   elt(1 + (seq div 10) mod 20, 'Novák', 'Dvořák', 'Černý', 'Procházka', 'Kučera', 'Veselý', 'Horák',"
        "   'Němec', 'Pokorný', 'Marek', 'Pospíšil', 'Hájek', 'Jelínek', 'Král', 'Růžička', 'Beneš', 'Fiala',"
        "   'Sedláček', 'Doležal', 'Zeman'), ' ', seq, ' s.r.o.'),\n"
        " elt(1 + seq mod 12, 'Praha', 'Brno', 'Ostrava', 'Plzeň', 'Liberec', 'Olomouc', 'Zlín', 'Jihlava',"
        "   'Kladno', 'Opava', 'Třebíč', 'Písek'),\n"
        " concat(elt(1 + (seq div 12) mod 8, 'Nádražní', 'Husova', 'Školní', 'Komenského', 'Zahradní', 'Tyršova',"
        "   'Polní', 'Masarykova'), ' ', 1 + seq mod 300),\n"
        " concat(100 + seq mod 700, ' ', lpad(seq mod 100, 2, '0')),\n"
        " elt(1 + seq mod 12, 'Praha 1', 'Brno 2', 'Ostrava 1', 'Plzeň', 'Liberec 3', 'Olomouc', 'Zlín', 'Jihlava',"
        "   'Kladno 1', 'Opava', 'Třebíč', 'Písek'),\n"
        " if(seq mod 4 = 0, null, concat('+420 ', lpad((seq * 31) mod 1000000000, 9, '0'))),\n"
        " concat('CZ', lpad((seq * 7919) mod 100000000, 8, '0')),\n"
        " if(seq mod 3 = 0, null, concat('obchod', seq, '@example.cz')),\n"
        " (seq mod 20) / 2\n"
        "from seq_1_to_%1")
                .arg(count));
}

void BenchSupport::prepare(QApplication& app)
{
    Application::applyTheme(app);
    // Makes the Czech locale the default for every QLocale made afterwards, so numbers and dates
    // format the way they do at a Czech workstation.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
}

void BenchSupport::requireReady(const TestDb& db)
{
    // qFatal aborts, so nothing after this call runs against a missing database.
    if (!db.ready())
        qFatal("%s", qPrintable(db.problem()));
}
