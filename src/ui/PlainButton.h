#pragma once

#include <QAbstractButton>

namespace sandlark {

// A button without chrome whose content is whatever widgets its layout holds (a row of labels, say): the
// whole area is clickable, and only hovering and pressing tint the background lightly. The content
// widgets let the mouse through to the button.
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(QWidget* parent = nullptr);

    // Call after filling the layout: makes the content transparent for the mouse.
    void letMouseThroughContent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace sandlark
