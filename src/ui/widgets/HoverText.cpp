/*
 * Escapes the text and wraps it in a paragraph whose style keeps line breaks.
 */
#include "ui/widgets/HoverText.h"

namespace sandlark {

QString plainHoverText(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace sandlark
