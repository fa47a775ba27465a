#pragma once

#include <QObject>

namespace sandlark {

// Keeps the application palette's disabled texts at one dimmed colour (SemanticColors::disabledText()), so that
// every disabled control reads as disabled alike, whatever the platform's palette puts there; a change of palette
// (light to dark, say) is followed. Lives as long as its parent.
class DisabledLook final : public QObject {
    Q_OBJECT

public:
    explicit DisabledLook(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
};

} // namespace sandlark
