#include "fuzz/FuzzTargets.h"

#include "core/UpdateEvaluator.h"
#include "core/UpdateManifest.h"

#include <QJsonDocument>

#include <limits>

namespace sandlark::fuzz {

// The update manifest and the rules it must keep: a decoded manifest writes and reads back the same;
// a valid one is newer exactly for the installed builds below its own.
void updateManifestTarget(const QByteArray& input)
{
    UpdateManifest manifest;
    try {
        manifest = decodeUpdateManifest(input);
    } catch (const UpdateManifestDecodingError&) {
        return;
    }
    require(decodeUpdateManifest(QJsonDocument(toJson(manifest)).toJson()) == manifest,
            "a decoded manifest reads back the same");
    try {
        UpdateEvaluator::validate(manifest);
    } catch (const UpdateManifestError&) {
        return;
    }
    const qint64 installed[] = {0, manifest.build - 1, manifest.build, std::numeric_limits<qint64>::max()};
    for (const qint64 build : installed) {
        const UpdateDecision decision = UpdateEvaluator::decision(manifest, build);
        require((decision.kind() == UpdateDecision::Kind::updateAvailable) == (manifest.build > build),
                "only a larger build is an update");
        require(decision.manifest().has_value() == (manifest.build > build), "an update carries its manifest");
    }
}

} // namespace sandlark::fuzz
