/*
 * Lists the fields whose before and after values differ, in fields order, but only for a change.
 */
#include "db/RecordChange.h"

QStringList RecordChange::changedFields() const
{
    QStringList changed;
    if (kind != Kind::Changed)
        return changed;
    for (const QString& field : fields) {
        if (before.value(field) != after.value(field))
            changed << field;
    }
    return changed;
}
