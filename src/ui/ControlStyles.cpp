/*
 * Builds the fonts, labels and buttons shared by the interface, so that views get the same look
 * from one place. Fonts are scaled from the application font at the moment of the call, and
 * symbols are both drawn and tagged on the widget through SymbolIcons. Each widget factory sets
 * the object name and hands the widget to the given parent, which then owns it; with a null parent
 * the caller does.
 */
#include "ui/ControlStyles.h"

#include "ui/SemanticColors.h"
#include "ui/SymbolIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace sandlark::ControlStyles {

namespace {

QFont scaled(double factor, int weight = QFont::Normal)
{
    QFont font = QApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, so 10 points stand in. With a 10-point base,
    // a factor of 1.55 gives 15.5 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(points * factor);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void setIcon(QAbstractButton* button, const QString& symbol)
{
    // Without a symbol the button stays untouched: no icon and no tag.
    if (symbol.isEmpty())
        return;
    button->setIcon(SymbolIcons::icon(symbol));
    SymbolIcons::tag(button, symbol);
}

} // namespace

QFont titleTwo(int weight)
{
    return scaled(1.55, weight);
}

QFont headline()
{
    return scaled(1.0, QFont::DemiBold);
}

QFont caption(int weight)
{
    return scaled(0.9, weight);
}

QFont captionTwo()
{
    return scaled(0.82);
}

QFont monospacedCaptionTwo()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fixed font has its own system size; taking captionTwo's keeps both kinds of small text
    // equally large.
    font.setPointSizeF(captionTwo().pointSizeF());
    return font;
}

QLabel* label(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* made = new QLabel(parent);
    // Keeps markup in the text literal; the default format would guess and might render it as rich
    // text.
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setObjectName(objectName);
    return made;
}

QLabel* symbolLabel(const QString& symbol, const QColor& tint, int size, const QString& objectName, QWidget* parent)
{
    auto* made = new QLabel(parent);
    made->setObjectName(objectName);
    made->setFixedSize(size, size);
    made->setAlignment(Qt::AlignCenter);
    setSymbol(made, symbol, tint, size);
    return made;
}

void setSymbol(QLabel* label, const QString& symbol, const QColor& tint, int size)
{
    // The pixmap is made for the label's pixel ratio at this moment; a later change of ratio or
    // tint needs another call.
    label->setPixmap(SymbolIcons::pixmap(symbol, tint, size, label->devicePixelRatioF()));
    SymbolIcons::tag(label, symbol);
}

void setTextColor(QWidget* widget, const QColor& colour)
{
    // Starts from the widget's own palette so that its other colours survive. Two roles are set
    // because some widgets draw their text with WindowText and others with Text.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QPushButton* prominentButton(const QString& text, const QString& symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    if (!symbol.isEmpty()) {
        // White to match the text colour in the style sheet below.
        button->setIcon(SymbolIcons::icon(symbol, Qt::white));
        SymbolIcons::tag(button, symbol);
    }
    // The colours are written into the style sheet as text, so a button made earlier keeps its
    // accent when the palette changes. The disabled background needs HexArgb because the plain
    // name() drops the alpha.
    const QColor accent = SemanticColors::accent();
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                         " border-radius: 7px; padding: 8px 12px; }"
                                         "QPushButton:hover { background-color: %2; }"
                                         "QPushButton:pressed { background-color: %3; }"
                                         "QPushButton:disabled { background-color: %4; color: %5; }")
                              .arg(accent.name(), accent.lighter(110).name(), accent.darker(115).name(),
                                   SemanticColors::withOpacity(SemanticColors::secondary(), 0.25).name(QColor::HexArgb),
                                   SemanticColors::secondary().name()));
    return button;
}

QPushButton* borderedButton(const QString& text, const QString& symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    setIcon(button, symbol);
    return button;
}

QToolButton* borderlessButton(const QString& text, const QString& symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setText(text);
    setIcon(button, symbol);
    // With a symbol only the icon is drawn, although the text stays set on the button; without one
    // the text is all there is to show.
    button->setToolButtonStyle(symbol.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return button;
}

QPushButton* plainButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                                         "QPushButton:hover { background: palette(midlight); border-radius: 5px; }"));
    return button;
}

} // namespace sandlark::ControlStyles
