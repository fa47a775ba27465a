#pragma once

#include <QObject>

namespace sandlark {

// Keeps what the window takes from the palette in step with it, at first and after every change (light to dark,
// say): the application palette's disabled texts at one dimmed colour (SemanticColors::disabledText()), so that
// every disabled control reads as disabled alike, and every text given a role (ControlStyles::setTextRole) in
// that role's colour of the new palette. Lives as long as its parent.
class PaletteFollower final : public QObject {
    Q_OBJECT

public:
    explicit PaletteFollower(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    // While apply() sets the application palette: that change is its own, not one to follow.
    bool m_settingPalette = false;
};

} // namespace sandlark
