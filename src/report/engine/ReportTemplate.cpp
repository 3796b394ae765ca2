#include "report/engine/ReportTemplate.h"

namespace ReportTemplate {

ReadResult fromNode(const TemplateNode&)
{
    return {};
}

}
