/*
 * Builds a plain top-level window from three labels over a painted background. The kind is fixed
 * at construction and selects the banner text and the background; setContent() can replace the
 * title, heading and lines at any time afterwards. A close by the user is passed to the callback,
 * and the window itself is only hidden, so its owner decides when it is destroyed.
 */
#include "ui/shell/SimulatedWindowStandIn.h"

#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/SemanticColors.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace sandlark {

SimulatedWindowStandIn::SimulatedWindowStandIn(Kind kind, QString key, QWidget* parent)
    : QWidget(parent, Qt::Window), m_kind(kind), m_key(std::move(key))
{
    setObjectName(QStringLiteral("simulatedWindow_%1").arg(m_key));
    // These windows appear from a timer, so showing one must not take the keyboard focus from the
    // window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    QLabel* banner = ControlStyles::label(kind == Kind::simulatorDevice
                                              ? QStringLiteral("Simulated Mac — stand-in for a Simulator window")
                                              : QStringLiteral("Simulated Mac — stand-in for a Web Inspector window"),
                                          QStringLiteral("standInBanner"), this);
    banner->setFont(ControlStyles::caption(QFont::DemiBold));
    banner->setWordWrap(true);
    ControlStyles::setTextColor(banner, QColor(0xc2, 0x6a, 0x00));
    layout->addWidget(banner);
    m_heading = ControlStyles::label(QString(), QStringLiteral("standInHeading"), this);
    m_heading->setFont(ControlStyles::titleTwo(QFont::DemiBold));
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    m_lines = ControlStyles::label(QString(), QStringLiteral("standInLines"), this);
    m_lines->setWordWrap(true);
    m_lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stretch gives the lines all spare height, which keeps the banner and the heading
    // together at the top.
    layout->addWidget(m_lines, 1);
}

void SimulatedWindowStandIn::setContent(const QString& title, const QString& heading, const QStringList& lines)
{
    setWindowTitle(title);
    m_heading->setText(heading);
    m_lines->setText(lines.join(QLatin1Char('\n')));
}

void SimulatedWindowStandIn::closeEvent(QCloseEvent* event)
{
    // The callback may be empty, either because none was set or because the owner cleared it. The
    // close is accepted whatever the callback does.
    if (m_onClose)
        m_onClose();
    event->accept();
}

void SimulatedWindowStandIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::simulatorDevice) {
        painter.fillRect(rect(), QColor(0x1f, 0x23, 0x2b));
        // The 10 pixel margin leaves a dark rim around the light area: a window of 400 by 800 gets
        // a rounded rectangle of 380 by 780.
        const QRectF screen = QRectF(rect()).adjusted(10, 10, -10, -10);
        painter.setBrush(QColor(0xf4, 0xf6, 0xfa));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(screen, 28, 28);
    } else {
        painter.fillRect(rect(), QColor(0xfb, 0xfb, 0xfd));
        // The accent strip is 6 pixels high, well inside the layout's top margin of 24, so it does
        // not run under the banner.
        painter.fillRect(QRect(0, 0, width(), 6), SemanticColors::accent());
    }
}

} // namespace sandlark
