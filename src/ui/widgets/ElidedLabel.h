#pragma once

#include <QWidget>

namespace sandlark {

// One line of plain text, cut short with "…" when it does not fit (at the end unless told otherwise). Its
// hover help is the whole text, or a hover text of its own.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // Where the text is cut: Qt::ElideMiddle keeps both ends in sight.
    void setElideMode(Qt::TextElideMode mode);
    // Shown as hover help instead of the text (plain text, line breaks kept).
    void setHoverText(const QString& text);
    // The text as drawn now.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    // The text on one line: line breaks of outside text become spaces.
    QString m_line;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace sandlark
