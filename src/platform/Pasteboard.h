#pragma once

#include <QString>

namespace sandlark {

// The general pasteboard (clipboard).
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void setText(const QString& text) = 0;
    // Puts the file on it as a file reference and, when it is a picture, as the picture itself.
    virtual void setFile(const QString& path) = 0;
};

} // namespace sandlark
