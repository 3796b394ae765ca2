#include <QTest>
class ReportTemplateTest : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(ReportTemplateTest)
#include "ReportTemplateTest.moc"
