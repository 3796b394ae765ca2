#include "report/engine/PagePainter.h"

#include "report/engine/PreparedReport.h"

#include <QPainter>

namespace PagePainter {

void paint(QPainter&, const PreparedReport&, int, const std::vector<QRectF>&) { }

}
