#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/LogFile.h"
#include "common/WorkFolder.h"
#include "db/Connection.h"
#include "documents/SaneScanner.h"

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
    const int result = app.exec();
    // Copies of documents, also of ones deleted since, do not outlive the program. A viewer still
    // showing "__pr.pdf" keeps its open file.
    WorkFolder::remove();
    return result;
}
