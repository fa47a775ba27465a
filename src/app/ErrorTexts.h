#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace sandlark {

// The two lines a failure shows: the status line and, where it has one, the recovery line.
struct ErrorTexts {
    QString description;
    std::optional<QString> recoverySuggestion;
};

// The texts of any caught failure: an Error's own, else the generic description of what it was.
ErrorTexts textsOf(const std::exception_ptr& error);

} // namespace sandlark
