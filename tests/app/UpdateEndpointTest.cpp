/*
 * Checks which update-manifest addresses are accepted and how a refusal is worded. Validation
 * reports a refusal by throwing, so a helper turns the outcome into an optional kind that a table
 * can compare.
 */
#include "app/UpdateEndpoint.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using sandlark::UpdateEndpointError;
namespace UpdateEndpoint = sandlark::UpdateEndpoint;

namespace {

// An empty result means the address was accepted. Exceptions of other types pass through and fail
// the test.
std::optional<UpdateEndpointError::Kind> refusal(const QString& address) {
    try {
        UpdateEndpoint::validate(QUrl(address));
        return std::nullopt;
    } catch (const UpdateEndpointError& error) {
        return error.kind();
    }
}

TEST(UpdateEndpointTest, HttpsEverywhereAndPlainHttpOnlyOnLoopback) {
    using Kind = UpdateEndpointError::Kind;
    struct Case {
        QString address;
        std::optional<Kind> refusal;
    };
    const Case cases[] = {
        {"https://sandlark.example/updates.json", std::nullopt},
        {"HTTPS://sandlark.example/updates.json", std::nullopt},
        {"http://127.0.0.1:8080/updates.json", std::nullopt},
        {"http://127.5.6.7/updates.json", std::nullopt},
        {"http://[::1]:8080/updates.json", std::nullopt},
        {"http://localhost/updates.json", std::nullopt},
        {"http://sandlark.example/updates.json", Kind::insecureAddress},
        {"http://192.168.1.2/updates.json", Kind::insecureAddress},
        {"http://localhost.sandlark.example/updates.json", Kind::insecureAddress},
        {"ftp://sandlark.example/updates.json", Kind::insecureAddress},
        {"file:///tmp/updates.json", Kind::invalidAddress},
        {"/updates.json", Kind::invalidAddress},
        {"", Kind::invalidAddress},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.address), c.refusal) << c.address.toStdString();
}

TEST(UpdateEndpointTest, TheRefusalNamesTheAddressAndWhatIsRequired) {
    const UpdateEndpointError error(UpdateEndpointError::Kind::insecureAddress, "http://sandlark.example/updates.json");
    EXPECT_EQ(
        error.description(),
        "The update-manifest address \u201chttp://sandlark.example/updates.json\u201d is refused: it must use HTTPS.");
}

} // namespace
