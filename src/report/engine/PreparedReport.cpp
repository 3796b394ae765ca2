#include "report/engine/PreparedReport.h"

std::size_t PreparedReport::memoryUsed() const
{
    return 0;
}
