#pragma once

#include <QString>
#include <QStringList>

namespace sandlark {

// Names as a sentence says them: "iPhone 16", "iPhone 16 and iPad Air", "iPhone 16, iPhone 16 Pro and
// iPad Air". Empty for none.
QString nameList(const QStringList& names);

} // namespace sandlark
