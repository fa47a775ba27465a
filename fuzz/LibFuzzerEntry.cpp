// The libFuzzer entry of one target, chosen when this file is compiled (SANDLARK_FUZZ_TARGET).
#include "fuzz/FuzzTargets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const sandlark::fuzz::FuzzTarget& chosenTarget()
{
    for (const sandlark::fuzz::FuzzTarget& target : sandlark::fuzz::fuzzTargets()) {
        if (std::strcmp(target.name, SANDLARK_FUZZ_TARGET) == 0)
            return target;
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const sandlark::fuzz::FuzzTarget& target = chosenTarget();
    // An exception that escapes ends the run: libFuzzer reports it with the input that caused it.
    target.run(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
