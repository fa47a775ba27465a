#pragma once

#include "platform/Pasteboard.h"

namespace sandlark::testing {

// The general pasteboard in memory: what was put on it last.
class MemoryPasteboard final : public Pasteboard {
public:
    void setText(const QString& text) override
    {
        this->text = text;
        file.clear();
    }
    void setFile(const QString& path) override
    {
        file = path;
        text.clear();
    }
    QString text;
    QString file;
};

} // namespace sandlark::testing
