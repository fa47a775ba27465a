/*
 * Joins names into one readable phrase.
 */
#include "core/NameList.h"

namespace sandlark {

QString nameList(const QStringList& names)
{
    // value(0) gives an empty string for an empty list.
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

} // namespace sandlark
