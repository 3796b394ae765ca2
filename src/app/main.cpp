#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/LogFile.h"
#include "db/Connection.h"
#include "documents/scan/SaneScanner.h"

#include <QStandardPaths>

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    LogFile::install(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/vorlany.log"));
    Connection connection;
    SaneScanner scanner;
    MainWindow window(connection, scanner);
    window.show();
    return app.exec();
}
