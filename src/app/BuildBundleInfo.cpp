/*
 * Hands out two build-time macros as text; an empty build number stays empty.
 */
#include "app/BuildBundleInfo.h"

namespace sandlark {

QString BuildBundleInfo::shortVersionString() const {
    return QStringLiteral(SANDLARK_VERSION);
}

QString BuildBundleInfo::buildVersion() const {
    return QStringLiteral(SANDLARK_BUILD_NUMBER);
}

} // namespace sandlark
