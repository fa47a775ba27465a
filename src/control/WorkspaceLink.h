#pragma once

#include "control/ControlRequest.h"

#include <QString>

#include <optional>

namespace sandlark {

// A sandlark://start?url=…&device=… link: the same as `sandlark start [--device DEVICE] [URL]`, but it
// comes from outside (a web page, a chat message), so the window asks before it starts.
struct WorkspaceLink {
    // As the link gives them (percent-decoded); none when the link leaves them out.
    std::optional<QString> url;
    std::optional<QString> device;

    // None when the text is not a start link of this scheme.
    static std::optional<WorkspaceLink> parse(const QString& text);
    // Whether the text names this scheme at all (so that it is taken as a link, not as a command).
    static bool isLink(const QString& text);
    static QString expectedForm();

    // The start it asks for.
    ControlRequest startRequest() const;

    bool operator==(const WorkspaceLink&) const = default;
};

} // namespace sandlark
