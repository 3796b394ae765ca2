#include "report/engine/PdfExport.h"

#include "report/engine/PreparedReport.h"

namespace PdfExport {

QString write(const PreparedReport&, const QString& path, const ExportProgress&)
{
    return path;
}

}
