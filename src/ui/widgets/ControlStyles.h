#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class QColor;

namespace sandlark {

// The text styles and the four button styles of the interface, mapped onto Qt Widgets: prominent (filled
// with the accent colour), bordered (an ordinary push button), borderless (a flat tool button) and plain
// (no chrome at all). Every label made here shows plain text; every button shows a clear focus ring.
namespace ControlStyles {

// The platform's caption size: the smallest text of the interface (secondary lines, details) is never
// smaller than this, nor than the smallest size the platform calls readable (up to the body text's size).
double captionPointSize();
QFont titleTwo(int weight = QFont::Normal);
QFont headline();
QFont caption(int weight = QFont::Normal);
QFont captionTwo();
QFont monospacedCaptionTwo();

QLabel* label(const QString& text, const QString& objectName, QWidget* parent = nullptr);
// A label showing only a symbol, `size` pixels square, in `tint`.
QLabel* symbolLabel(const QString& symbol, const QColor& tint, int size, const QString& objectName,
                    QWidget* parent = nullptr);
void setSymbol(QLabel* label, const QString& symbol, const QColor& tint, int size);
void setTextColor(QWidget* widget, const QColor& colour);
// The named colours a text can take by role; a text given one keeps it through a change of palette.
enum class TextRole { primary, secondary, red, green };
void setTextRole(QWidget* widget, TextRole role);
// Every text given a role, in that role's colour of the palette of the moment.
void recolourTextRoles();

QPushButton* prominentButton(const QString& text, const QString& symbol, const QString& objectName,
                             QWidget* parent = nullptr);
// The prominent style made again from the palette of the moment (after a change between light and dark).
void restyleProminentButton(QPushButton* button);
// A prominent button that works (a start under way) is disabled, but its text tells the step and reads as well
// as any text.
void setWorking(QPushButton* button, bool working);
// The buttons of one row at one height: the tallest one's.
void matchHeights(const QList<QWidget*>& row);
QPushButton* borderedButton(const QString& text, const QString& symbol, const QString& objectName,
                            QWidget* parent = nullptr);
QToolButton* borderlessButton(const QString& text, const QString& symbol, const QString& objectName,
                              QWidget* parent = nullptr);
QPushButton* plainButton(const QString& objectName, QWidget* parent = nullptr);

} // namespace ControlStyles

} // namespace sandlark
