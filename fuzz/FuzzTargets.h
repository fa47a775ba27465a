#pragma once

#include <QByteArray>

#include <stdexcept>
#include <vector>

namespace sandlark::fuzz {

// One parser of outside input driven with arbitrary bytes. A target returns normally for every input
// that the parser handles soundly: a result that keeps the parser's promises, or one of the parser's
// own error types. Anything else escapes as an exception (a broken promise is an InvariantBroken) or,
// under the sanitizers, as a report.
struct FuzzTarget {
    const char* name;
    void (*run)(const QByteArray& input);
};

class InvariantBroken : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void require(bool holds, const char* promise)
{
    if (!holds)
        throw InvariantBroken(promise);
}

// Every target, by name. The seeds of a target live in fuzz/corpus/<name>.
const std::vector<FuzzTarget>& fuzzTargets();

void deviceListTarget(const QByteArray& input);
void runtimeListTarget(const QByteArray& input);
void developMenuTarget(const QByteArray& input);
void updateManifestTarget(const QByteArray& input);
void addressTarget(const QByteArray& input);
void storedLocationsTarget(const QByteArray& input);
void profileTarget(const QByteArray& input);
void simulatedStateTarget(const QByteArray& input);
void routeFileTarget(const QByteArray& input);

} // namespace sandlark::fuzz
