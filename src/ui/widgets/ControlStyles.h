#pragma once

#include <QFont>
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

QPushButton* prominentButton(const QString& text, const QString& symbol, const QString& objectName,
                             QWidget* parent = nullptr);
QPushButton* borderedButton(const QString& text, const QString& symbol, const QString& objectName,
                            QWidget* parent = nullptr);
QToolButton* borderlessButton(const QString& text, const QString& symbol, const QString& objectName,
                              QWidget* parent = nullptr);
QPushButton* plainButton(const QString& objectName, QWidget* parent = nullptr);

} // namespace ControlStyles

} // namespace sandlark
