#include "fuzz/FuzzTargets.h"

#include "core/IOSRuntimeParser.h"
#include "core/JSONDecodingError.h"

namespace sandlark::fuzz {

// The runtime list as simctl prints it: a count, never negative, or the decoding error.
void runtimeListTarget(const QByteArray& input)
{
    try {
        require(IOSRuntimeParser::availableIOSRuntimeCount(input) >= 0, "a count is never negative");
    } catch (const JSONDecodingError&) {
    }
}

} // namespace sandlark::fuzz
