#pragma once

#include <QTimer>
#include <QWidget>

namespace sandlark {

// A small indeterminate progress spinner: an arc that turns while the spinner is shown.
class ProgressSpinner final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(QWidget* parent = nullptr, int diameter = 14);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace sandlark
