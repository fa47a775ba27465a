#include "fuzz/FuzzTargets.h"

#include "core/URLNormalizer.h"
#include "core/WebURL.h"

namespace sandlark::fuzz {

// The page address the user types: normalizing a normalized address changes nothing, and the result
// is an address the strict parser accepts.
void addressTarget(const QByteArray& input)
{
    const QString text = QString::fromUtf8(input);
    std::optional<WebURL> normalized;
    try {
        normalized = URLNormalizer::normalize(text);
    } catch (const URLNormalizationError&) {
        return;
    }
    require(WebURL::fromText(normalized->text()).has_value(), "a normalized address parses");
    try {
        require(URLNormalizer::normalize(normalized->text()) == *normalized, "normalizing twice changes nothing");
    } catch (const URLNormalizationError&) {
        require(false, "a normalized address normalizes again");
    }
    (void)WebURL::fromText(text);
}

} // namespace sandlark::fuzz
