#pragma once

#include <QString>

namespace sandlark {

// The general pasteboard (clipboard).
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void setText(const QString& text) = 0;
};

} // namespace sandlark
