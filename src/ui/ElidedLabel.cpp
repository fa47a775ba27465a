#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace sandlark {

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(std::move(text));
}

void ElidedLabel::setFullText(QString text)
{
    // One line: line breaks in outside text must not grow the row.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_fullText = std::move(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    const int available = contentsRect().width();
    setText(available > 0 ? fontMetrics().elidedText(m_fullText, Qt::ElideRight, available) : m_fullText);
}

} // namespace sandlark
