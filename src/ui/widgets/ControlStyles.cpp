/*
 * Makes the fonts, labels and buttons of the interface out of the application font and the colours
 * of SemanticColors. Fonts are worked out at each call, and text is never sized below
 * captionPointSize() here. Colours are written into palettes and style sheets when a widget is
 * made, so they don't follow a later palette change by themselves: recolourTextRoles() and
 * restyleProminentButton() have to be called after it. What must be remembered about a widget (its
 * drawn symbol, text role, working state) is kept on the widget itself as a dynamic property.
 */
#include "ui/widgets/ControlStyles.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace sandlark::ControlStyles {

namespace {

// What a symbol label shows now: its symbol, tint, size and pixel ratio.
constexpr char symbolDrawingProperty[] = "symbolDrawing";

// A font sized in pixels reports -1 points; 10 then stands in, so that the factors still give a
// usable size.
double basePoints()
{
    const double points = QApplication::font().pointSizeF();
    return points > 0 ? points : 10.0;
}

// The platform's smallest readable size, asked once: each question goes to the platform's font configuration
// (a fontconfig substitution here, about 0.1 ms), and the answer does not change while the application runs.
double smallestReadablePoints()
{
    // If this font is sized in pixels the value is -1, and captionPointSize() falls back to 0.85
    // of the body size.
    static const double points = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
    return points;
}

// Starts from the application font, so family and style carry over; at a 10 point body, a factor
// of 1.55 gives 15.5 points.
QFont scaled(double factor, int weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPointSizeF(basePoints() * factor);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont atCaptionSize(QFont font, int weight = QFont::Normal)
{
    font.setPointSizeF(captionPointSize());
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// A ring of `colour` around the button while it has the keyboard focus.
QString focusRing(const QString& selector, const QColor& colour, int radius)
{
    return QStringLiteral("%1:focus { border: 2px solid %2; border-radius: %3px; }")
        .arg(selector, colour.name())
        .arg(radius);
}

// Without a symbol the button gets neither icon nor tag.
void setIcon(QAbstractButton* button, const QString& symbol)
{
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

// With a 10 point body, a smallest readable size of 8 gives 8.5 (the 0.85 share wins), 9 gives 9,
// and 12 is capped at the body's 10.
double captionPointSize()
{
    // Never above the body text either: some platforms report a "smallest readable" size larger than it.
    return std::max(basePoints() * 0.85, std::min(smallestReadablePoints(), basePoints()));
}

QFont caption(int weight)
{
    return atCaptionSize(QApplication::font(), weight);
}

QFont captionTwo()
{
    // Never smaller than the caption: secondary text has to stay readable.
    return caption();
}

QFont monospacedCaptionTwo()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(captionTwo().pointSizeF());
    return font;
}

QLabel* label(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* made = new QLabel(parent);
    // QLabel would otherwise guess the format, and text that looks like markup would be rendered
    // as such.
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
    // Views set their symbols again at every change of state: the symbol is drawn only when it changes.
    const QString drawing = QStringLiteral("%1 %2 %3 %4")
                                .arg(symbol, tint.name(QColor::HexArgb))
                                .arg(size)
                                .arg(label->devicePixelRatioF());
    // A new label has no such property and reads as an empty string, which never equals a drawing,
    // so the first call draws. The tint is compared with its alpha, and the pixel ratio is
    // included so that a label moved to a display of another scale is redrawn at the next call.
    if (label->property(symbolDrawingProperty).toString() == drawing)
        return;
    label->setPixmap(SymbolIcons::pixmap(symbol, tint, size, label->devicePixelRatioF()));
    label->setProperty(symbolDrawingProperty, drawing);
    SymbolIcons::tag(label, symbol);
}

void setTextColor(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Rules of equal weight are settled by order, the last one winning: the focus border stays in the
// text colour under hover and press, and disabled overrides all three. The working rule also
// matches an attribute, so it outweighs plain disabled. Translucent fills are composited on the
// window background first, because name() writes a colour without its alpha.
QString prominentStyle()
{
    const QColor fill = SemanticColors::prominentFill();
    const QColor ink = SemanticColors::prominentText();
    const QColor background = SemanticColors::background();
    // While it works, the button is disabled but shows the step under way: as readable as any text.
    const QColor workingFill = Contrast::composite(SemanticColors::withOpacity(fill, 0.16), background);
    // The border is as wide as the two focus rings: the outer one (drawn over it, see below) reads against the
    // window, the inner one (the text colour) against the fill.
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 4px solid %1;"
                          " border-radius: 7px; padding: 4px 8px; }"
                          "QPushButton:hover { background-color: %3; border-color: %3; }"
                          "QPushButton:pressed { background-color: %4; border-color: %4; }"
                          "QPushButton:focus { border-color: %2; }"
                          "QPushButton:disabled { background-color: %5; border-color: %5; color: %6; }"
                          "QPushButton:disabled[working=\"true\"] { background-color: %7; border-color: %7;"
                          " color: %8; }")
        .arg(fill.name(), ink.name(), fill.darker(108).name(), fill.darker(120).name(),
             Contrast::composite(SemanticColors::withOpacity(SemanticColors::secondary(), 0.15), background).name(),
             SemanticColors::disabledText().name(), workingFill.name(),
             Contrast::readableOn(fill, workingFill, 5.0).name());
}

namespace {

// Holds the TextRole as an int; setTextRole() writes it and recolourTextRoles() reads it back.
constexpr char textRoleProperty[] = "sandlarkTextRole";

QColor colourOf(TextRole role)
{
    switch (role) {
    case TextRole::primary:
        return SemanticColors::primary();
    case TextRole::secondary:
        return SemanticColors::secondary();
    case TextRole::red:
        return SemanticColors::red();
    case TextRole::green:
        return SemanticColors::green();
    }
    // Reached only by a value outside the enum, since each role returns above.
    return SemanticColors::primary();
}

} // namespace

void setTextRole(QWidget* widget, TextRole role)
{
    // Stored as well as applied: a colour set through setTextColor() alone isn't found again after
    // a change of palette.
    widget->setProperty(textRoleProperty, static_cast<int>(role));
    setTextColor(widget, colourOf(role));
}

void recolourTextRoles()
{
    // Goes through the whole application's widgets, hidden ones and those in other windows
    // included.
    for (QWidget* widget : QApplication::allWidgets()) {
        const QVariant role = widget->property(textRoleProperty);
        // A missing property would convert to 0, which is TextRole::primary; without this check
        // every widget without a role would be recoloured too.
        if (role.isValid())
            setTextColor(widget, colourOf(static_cast<TextRole>(role.toInt())));
    }
}

QPushButton* prominentButton(const QString& text, const QString& symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    if (!symbol.isEmpty()) {
        button->setIcon(SymbolIcons::icon(symbol, Qt::white));
        SymbolIcons::tag(button, symbol);
    }
    button->setStyleSheet(prominentStyle());
    // The radius matches the style sheet's 7 pixels. The ring is 2 pixels wide and covers the
    // outer half of the 4 pixel border, leaving the inner half in the text colour.
    addFocusRing(button, 7, FocusRingSurface::window);
    return button;
}

void restyleProminentButton(QPushButton* button)
{
    // Setting a style sheet polishes the widget again even when the text is the same, so an
    // unchanged one is skipped.
    const QString style = prominentStyle();
    if (button->styleSheet() != style)
        button->setStyleSheet(style);
}

// Only switches the look, which shows while the button is disabled; disabling it is left to the
// caller. A button never marked reads as not working.
void setWorking(QPushButton* button, bool working)
{
    if (button->property("working").toBool() == working)
        return;
    button->setProperty("working", working);
    // Qt doesn't evaluate attribute selectors again when a dynamic property changes; polishing
    // anew makes [working="true"] take effect.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void matchHeights(const QList<QWidget*>& row)
{
    int height = 0;
    for (QWidget* widget : row)
        height = std::max(height, widget->sizeHint().height());
    // Needs a second pass, as the maximum is known only after the first: hints of 24, 28 and 26
    // make all three 28. The height is then fixed, so a later change of font or text needs another
    // call.
    for (QWidget* widget : row)
        widget->setFixedHeight(height);
}

QPushButton* borderedButton(const QString& text, const QString& symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    setIcon(button, symbol);
    // The style's own focus frame is faint.
    addFocusRing(button, 5);
    return button;
}

QToolButton* borderlessButton(const QString& text, const QString& symbol, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setText(text);
    setIcon(button, symbol);
    // With a symbol the text stays set on the button but isn't drawn.
    button->setToolButtonStyle(symbol.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // A tool button takes focus only by Tab by default; this adds clicks.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(focusRing(QStringLiteral("QToolButton"), SemanticColors::focusRing(), 4));
    return button;
}

QPushButton* plainButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The transparent border is as wide as the focus border, so the content doesn't shift when
    // focus arrives.
    button->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; background: transparent;"
                                         " text-align: left; }"
                                         "QPushButton:hover { background: palette(midlight); border-radius: 5px; }") +
                          focusRing(QStringLiteral("QPushButton"), SemanticColors::focusRing(), 5));
    return button;
}

} // namespace sandlark::ControlStyles
