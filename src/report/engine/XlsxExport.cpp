#include "report/engine/XlsxExport.h"

#include "report/engine/PreparedReport.h"

namespace XlsxExport {

QString write(const PreparedReport&, const QString& path, const ExportProgress&)
{
    return path;
}

}
