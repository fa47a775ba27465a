/*
 * Draws a combo box whose shown text loses its middle when space runs out. Each entry carries its
 * hover help as item data, from which the box takes its own tooltip whenever the choice changes.
 * Painting swaps the style's label text for shownText, so what is drawn and what shownText reports
 * agree.
 */
#include "ui/workspace/DevicePicker.h"

#include "ui/widgets/HoverText.h"
#include "ui/widgets/TextExcerpt.h"
#include "ui/widgets/WheelNeedsFocus.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace sandlark {

namespace {

// Caps the text held by the list; the hover help is made from the uncut text.
constexpr qsizetype longestName = 300;

} // namespace

DevicePicker::DevicePicker(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view()->setTextElideMode(Qt::ElideMiddle);
    // A turn of the wheel while the window scrolls past must not change (and save) the device.
    acceptWheelOnlyWithFocus(this);
    connect(this, &QComboBox::currentIndexChanged, this, &DevicePicker::showCurrentHoverText);
}

void DevicePicker::addEntry(const QString& text, const QVariant& value)
{
    addItem(oneLineExcerpt(text, longestName), value);
    setItemData(count() - 1, plainHoverText(text), Qt::ToolTipRole);
    // The first entry of an empty box becomes current inside addItem, before its tooltip data is
    // set, so the change signal alone would leave the box's hover help empty.
    showCurrentHoverText();
}

QString DevicePicker::shownText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, textArea().width());
}

QRect DevicePicker::textArea() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

void DevicePicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DevicePicker::showCurrentHoverText()
{
    setToolTip(currentIndex() >= 0 ? itemData(currentIndex(), Qt::ToolTipRole).toString() : QString());
}

} // namespace sandlark
