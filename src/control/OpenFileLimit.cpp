#include "control/OpenFileLimit.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <climits>
#include <sys/resource.h>
#endif

namespace sandlark::OpenFileLimit {

void raiseToHardLimit()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    rlim_t wanted = limit.rlim_max;
#ifdef Q_OS_MACOS
    // macOS refuses a soft limit past OPEN_MAX, even under an unlimited hard one.
    if (wanted == RLIM_INFINITY || wanted > rlim_t(OPEN_MAX))
        wanted = OPEN_MAX;
#endif
    if (wanted == limit.rlim_cur)
        return;
    limit.rlim_cur = wanted;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
#endif
}

} // namespace sandlark::OpenFileLimit
