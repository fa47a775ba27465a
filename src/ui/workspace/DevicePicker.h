#pragma once

#include <QComboBox>

namespace sandlark {

// The pop-up picker of simulator devices. A device name too long for the picker is cut in the middle, so
// that its end (the iOS version that tells devices apart) stays in sight, in the picker and in its list;
// every entry's whole name is its hover help, and the picker's own hover help is the chosen entry's.
class DevicePicker final : public QComboBox {
    Q_OBJECT

public:
    explicit DevicePicker(QWidget* parent = nullptr);

    // Adds one entry whose hover help is its whole text.
    void addEntry(const QString& text, const QVariant& value);
    // The chosen entry's text as drawn now.
    QString shownText() const;
    // Makes the picker's hover help the chosen entry's (also after a change with signals blocked).
    void showCurrentHoverText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};

} // namespace sandlark
