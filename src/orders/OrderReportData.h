#pragma once

#include "report/engine/ReportDataSource.h"

class Dataset;

// The order list as the printout's data set "frxDBDataset1": its columns, and its rows in the
// order the list shows them, a sort by a title click included.
class OrderReportData : public ReportDataSource {
public:
    explicit OrderReportData(Dataset& orders);

    QString name() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QMetaType::Type fieldType(int field) const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    void moveTo(int row) override;

private:
    Dataset& m_orders;
};
