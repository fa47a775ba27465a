#pragma once

#include <QLabel>

namespace sandlark {

// A one-line plain-text label that shortens its text with an ellipsis when it is narrower than the text.
// text() is the shown (possibly shortened) text; fullText() the whole one.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString text = {}, QWidget* parent = nullptr);

    void setFullText(QString text);
    const QString& fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace sandlark
