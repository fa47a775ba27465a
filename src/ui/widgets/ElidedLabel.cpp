#include "ui/widgets/ElidedLabel.h"

#include "ui/widgets/HoverText.h"
#include "ui/widgets/TextExcerpt.h"

#include <QPainter>

namespace sandlark {

namespace {

// Far longer than any line fits; the cut to the width comes after.
constexpr qsizetype longestLine = 2000;

} // namespace

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    m_line = oneLineExcerpt(text, longestLine);
    setToolTip(plainHoverText(text));
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

void ElidedLabel::setHoverText(const QString& text)
{
    setToolTip(plainHoverText(text));
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_line, m_elideMode, width());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_line), fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("M…")), fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // The text is drawn as it is: never interpreted as markup.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace sandlark
