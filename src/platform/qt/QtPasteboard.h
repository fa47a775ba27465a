#pragma once

#include "platform/Pasteboard.h"

namespace sandlark {

// The general pasteboard over the application's clipboard (QClipboard).
class QtPasteboard final : public Pasteboard {
public:
    // Clears the clipboard and puts the text on it as plain text.
    void setText(const QString& text) override;
    void setFile(const QString& path) override;
};

} // namespace sandlark
