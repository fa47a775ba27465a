/*
 * Builds the control panel for a web testing workspace on iOS Simulator and keeps it in step with
 * the coordinator. The constructor lays out a scrolled content column and a fixed status footer,
 * then fills both from the coordinator's state. User actions go out as calls on the coordinator,
 * and its stateChanged signal comes back to render(), which copies the state into the widgets. The
 * parts that are costly to rebuild remember what they last showed and skip the work when nothing
 * differs, so whatever invalidates their look must reset that memory first. The location and
 * project parts are added later through separate calls that rely on the order of the content
 * column.
 */
#include "ui/workspace/WorkspaceView.h"

#include "app/AccessibilityPermission.h"
#include "app/WorkspaceCoordinator.h"
#include "core/TextComparison.h"
#include "core/URLNormalizer.h"
#include "platform/qt/QWidgetHostWindow.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/workspace/DevicePicker.h"
#include "ui/workspace/LocalDevelopmentPanel.h"
#include "ui/workspace/PageRuleOffer.h"
#include "ui/workspace/ProjectMenu.h"
#include "ui/workspace/WorkspaceDeviceList.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/HoverText.h"
#include "ui/widgets/ProgressSpinner.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"
#include "ui/widgets/TextExcerpt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace sandlark {

namespace {

constexpr int symbolSize = 16;
// Used twice for the same badge: once for the fill and once to work out a text colour for that
// fill. A single constant keeps the two calculations in agreement.
constexpr double badgeFillOpacity = 0.14;
constexpr double noticeFillOpacity = 0.12;

// Has no default case, so a compiler that checks enum switches can point at a state added later. A
// blocked check leaves the switch and takes the neutral symbol.
QString setupStateSymbol(SetupCheckState state)
{
    switch (state) {
    case SetupCheckState::passed:
        return QStringLiteral("checkmark.circle.fill");
    case SetupCheckState::failed:
        return QStringLiteral("xmark.circle.fill");
    case SetupCheckState::blocked:
        break;
    }
    return QStringLiteral("minus.circle.fill");
}

// Goes with setupStateSymbol(): a new state needs a symbol there and a colour here, or it shows as
// a blocked check.
QColor setupStateColor(SetupCheckState state)
{
    switch (state) {
    case SetupCheckState::passed:
        return SemanticColors::green();
    case SetupCheckState::failed:
        return SemanticColors::red();
    case SetupCheckState::blocked:
        break;
    }
    return SemanticColors::secondary();
}

// Hands back two linked objects: the widget as the result and its layout through the out
// parameter. The widget owns the layout. With a null parent the caller has to put the widget into
// a layout or another widget, which then takes ownership.
QWidget* row(QWidget* parent, int spacing, QHBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    *layout = new QHBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

// Outside text on one line of reasonable length; the whole text is the hover help when it was cut.
void showOneLine(QLabel* label, const QString& text)
{
    // The excerpt is compared with the text to find out whether something was cut. When nothing
    // was, an empty tooltip is set on purpose: it clears the one a longer text left behind on the
    // same label.
    const QString line = oneLineExcerpt(text, statusLineLength);
    label->setText(line);
    label->setToolTip(line == text ? QString() : plainHoverText(text));
}

// The controls inside `part` that Tab visits, in the order it visits them.
QList<QWidget*> tabStops(const QWidget* part)
{
    QList<QWidget*> stops;
    // The focus chain is a ring through the whole window, so the walk starts at the window and
    // ends on coming back to it.
    QWidget* window = part->window();
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        // Looks at the focus policy and not at visibility, so a control that is hidden or disabled
        // at the moment still counts. isAncestorOf() leaves out the part itself.
        if ((next->focusPolicy() & Qt::TabFocus) && part->isAncestorOf(next))
            stops.append(next);
    }
    return stops;
}

// Empties a layout together with the widgets in it, so that it can be filled anew. What sits
// inside a removed widget goes with it.
void clearLayout(QLayout* layout)
{
    // takeAt(0) shifts the remaining items down and gives null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        // A layout item does not own its widget, so the two are deleted separately.
        delete item;
    }
}

} // namespace

// Picks the button from words in the message, so rewording a recovery message can change its
// button. Accessibility is tested first: "Allow Accessibility access, then open Safari" gives the
// settings button although it names Safari as well. renderStatus() and performRecovery() both ask
// here, which keeps the label and the action together.
RecoveryButton recoveryButtonFor(const QString& recoveryMessage)
{
    if (localizedCaseInsensitiveContains(recoveryMessage, QStringLiteral("Accessibility")))
        return RecoveryButton::openAccessibilitySettings;
    if (localizedCaseInsensitiveContains(recoveryMessage, QStringLiteral("Safari")) ||
        localizedCaseInsensitiveContains(recoveryMessage, QStringLiteral("Develop")))
        return RecoveryButton::openSafari;
    return RecoveryButton::none;
}

// Joins one "name: status" part per device. Devices A and B with the texts "booting" and "ready"
// give "A: booting · B: ready"; no devices give an empty string.
QString deviceStatusLine(const QList<WorkspaceCoordinator::DeviceRunStatus>& statuses)
{
    QStringList parts;
    // Both texts go into a single arg() call, which fills the places in one pass. A device name
    // that itself contains "%2" is therefore left as it is; chained calls would replace it.
    for (const WorkspaceCoordinator::DeviceRunStatus& status : statuses)
        parts << QStringLiteral("%1: %2").arg(oneLineExcerpt(status.deviceName, deviceNameLength),
                                              oneLineExcerpt(status.text, statusLineLength));
    return parts.join(QStringLiteral(" · "));
}

// The four phases on the way to a running workspace share blue, so the badge changes colour when
// the start ends and not at each step.
QColor phaseColor(WorkspacePhase phase)
{
    switch (phase) {
    case WorkspacePhase::idle:
        return SemanticColors::secondary();
    case WorkspacePhase::running:
        return SemanticColors::green();
    case WorkspacePhase::failed:
        return SemanticColors::red();
    case WorkspacePhase::preflight:
    case WorkspacePhase::booting:
    case WorkspacePhase::openingPage:
    case WorkspacePhase::attachingInspector:
        break;
    }
    return SemanticColors::blue();
}

// The coordinator and the permission object are held by reference and must outlive the view. The
// order of the body matters: the content first, the footer second, the connections next, and
// render() last, because it uses widgets from both parts.
WorkspaceView::WorkspaceView(WorkspaceCoordinator& coordinator, AccessibilityPermission& accessibilityPermission,
                             const LocationPanelFactory& makeLocationPanel, QString platformNotice, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_accessibilityPermission(accessibilityPermission),
      m_platformNotice(std::move(platformNotice)), m_makeLocationPanel(makeLocationPanel), m_windowAccessor([this](QWidget* window) { takeWindow(window); })
{
    setObjectName(QStringLiteral("workspaceView"));
    setMinimumSize(360, 720);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("workspaceScrollArea"));
    // The content follows the width of the viewport. With the horizontal scroll bar switched off,
    // this is what makes long labels wrap or get cut instead of running out of sight.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content joins the window (and its tab order) before the footer.
    QWidget* content = makeContent();
    // The scroll area becomes the owner of the content, which makeContent() creates without a
    // parent.
    m_scrollArea->setWidget(content);

    // The status stays below the scroll area, so that a failure is never out of sight.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives the scroll area the spare height, while the footer keeps the height
    // it asks for.
    layout->addWidget(m_scrollArea, 1);
    m_statusFooter = makeStatusFooter();
    layout->addWidget(m_statusFooter);

    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &WorkspaceView::render);
    // Here and in the next two connections the receiver is the coordinator and not the view. They
    // therefore stay in place when the view is destroyed, and the workspace is still stopped at
    // quit.
    connect(&m_coordinator, &WorkspaceCoordinator::selectedDeviceIDChanged, &m_coordinator,
            &WorkspaceCoordinator::rememberSelectedDevice);
    connect(&m_coordinator, &WorkspaceCoordinator::workspaceDeviceIDsChanged, &m_coordinator,
            &WorkspaceCoordinator::rememberSelectedDevice);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &m_coordinator,
            &WorkspaceCoordinator::stopWorkspace);
    // The first fill: the widgets are built empty, and the state may have been set before the view
    // began to listen.
    render();
}

// Stacks the sections of the scrolled column. The header has to stay at index 0, since
// addProjectMenu() inserts right after it, and m_contentLayout is kept for such later insertions.
QWidget* WorkspaceView::makeContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("workspaceContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    m_contentLayout = layout;
    layout->addWidget(makeHeader());
    layout->addWidget(makeSetupGroup());
    layout->addWidget(makeWorkspaceGroup());
    layout->addWidget(makePageChooser());
    m_pageRuleOffer = new PageRuleOffer(content);
    layout->addWidget(m_pageRuleOffer);

    auto* divider = new QFrame(content);
    divider->setObjectName(QStringLiteral("locationDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // An empty place until addLocationPanel() fills it. It fixes where the location panel goes,
    // however late that panel is made.
    m_locationPanelSlot = new QWidget(content);
    m_locationPanelSlot->setObjectName(QStringLiteral("locationPanelSlot"));
    auto* slotLayout = new QVBoxLayout(m_locationPanelSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(10);
    layout->addWidget(m_locationPanelSlot);
    // Takes the spare height at the bottom, so that the sections above keep their own height in a
    // tall window.
    layout->addStretch(1);

    // Behind the content: reports the window the view lives in.
    m_windowCapture = m_windowAccessor.makeView(content);
    layout->addWidget(m_windowCapture);
    return content;
}

// Makes the location panel with the factory given to the constructor, adds the local development
// panel below it and then repairs the tab order. Further calls return the panel made by the first
// one.
QWidget* WorkspaceView::addLocationPanel()
{
    if (m_locationPanel)
        return m_locationPanel;
    // The factory gets the view itself, so it runs against a view whose other parts are already
    // built.
    m_locationPanel = m_makeLocationPanel(*this);
    m_locationPanelSlot->layout()->addWidget(m_locationPanel);
    // Below the map: the map is what a person works with while a workspace runs, the local development
    // settings are set once.
    m_localDevelopment = new LocalDevelopmentPanel(m_coordinator, m_locationPanelSlot->parentWidget());
    // The index is looked up instead of written as a number, because a project menu added earlier
    // moves the slot down by one.
    m_contentLayout->insertWidget(m_contentLayout->indexOf(m_locationPanelSlot) + 1, m_localDevelopment);
    // Made last, the panel would come after every other control of the window; its place is after the footer.
    const QList<QWidget*> footerStops = tabStops(m_statusFooter);
    // Without a tab stop in the footer there is nothing to attach the new controls to, and the
    // order stays as it was.
    if (!footerStops.isEmpty()) {
        QWidget* previous = footerStops.constLast();
        // Links the controls into one chain. With footer stops f1 and f2, location stops a and b,
        // and a local development stop c, the calls make f2, a, b, c follow each other. Both lists
        // are collected before the first setTabOrder(), so changing the ring does not disturb the
        // walk.
        for (QWidget* stop : tabStops(m_locationPanel) + tabStops(m_localDevelopment)) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    return m_locationPanel;
}

// Clears the coordinator's window only while this view has one registered; takeWindow() has
// already cleared it if the view left its window before.
WorkspaceView::~WorkspaceView()
{
    // The coordinator outlives the view: it must not keep a window that is going away.
    if (m_hostWindow)
        m_coordinator.setControlWindow({});
}

// Lays out the symbol, the titles and the phase badge in one line. The badge is left without text
// and colours here; renderHeader() supplies them.
QWidget* WorkspaceView::makeHeader()
{
    QHBoxLayout* layout = nullptr;
    // No parent yet: makeContent() adds the header to its layout, and that gives it one.
    QWidget* header = row(nullptr, 10, &layout);
    header->setObjectName(QStringLiteral("header"));
    layout->setAlignment(Qt::AlignVCenter);

    layout->addWidget(ControlStyles::symbolLabel(QStringLiteral("macwindow.on.rectangle"), SemanticColors::accent(), 28,
                                                 QStringLiteral("headerSymbol")));

    // The titles take the room the phase badge leaves: the subtitle is cut with "…" and the platform notice has
    // its own line, so that even the widest badge fits a window at its narrowest.
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* name = ControlStyles::label(QStringLiteral("Sandlark"), QStringLiteral("productName"));
    name->setFont(ControlStyles::titleTwo(QFont::DemiBold));
    titles->addWidget(name);
    auto* subtitle = new ElidedLabel(QStringLiteral("Web testing workspace for iOS Simulator"));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(ControlStyles::caption());
    ControlStyles::setTextRole(subtitle, ControlStyles::TextRole::secondary);
    titles->addWidget(subtitle);
    // An empty notice gets no label at all, so it leaves no gap under the subtitle.
    if (!m_platformNotice.isEmpty()) {
        QLabel* notice = ControlStyles::label(m_platformNotice, QStringLiteral("platformNotice"));
        notice->setFont(ControlStyles::caption(QFont::DemiBold));
        const QColor orange = SemanticColors::orange();
        notice->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border: 1px solid %3;"
                                             " border-radius: 4px; padding: 1px 6px; }")
                                  .arg(SemanticColors::onTintedFill(orange, noticeFillOpacity).name(),
                                       SemanticColors::withOpacity(orange, noticeFillOpacity).name(QColor::HexArgb),
                                       orange.name()));
        titles->addWidget(notice, 0, Qt::AlignLeft);
    }
    // The stretch gives the titles the width that is left over, so they shrink when a longer phase
    // name widens the badge.
    layout->addLayout(titles, 1);

    // Besides showing the phase, a badge that is not null tells changeEvent() that the header has
    // been built.
    m_phaseBadge = ControlStyles::label(QString(), QStringLiteral("phaseBadge"));
    m_phaseBadge->setFont(ControlStyles::caption(QFont::Medium));
    m_phaseBadge->setAlignment(Qt::AlignCenter);
    m_phaseBadge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_phaseBadge, 0, Qt::AlignVCenter);
    return header;
}

// Builds a header line, a waiting line and a container for the check rows, with no check in it
// yet. renderSetup() decides which of them show, and rebuildSetupRows() fills the container.
QGroupBox* WorkspaceView::makeSetupGroup()
{
    auto* group = new QGroupBox;
    group->setObjectName(QStringLiteral("setupGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(8);
    layout->setContentsMargins(10, 12, 10, 10);

    QHBoxLayout* headerLayout = nullptr;
    QWidget* header = row(group, 6, &headerLayout);
    header->setObjectName(QStringLiteral("setupHeader"));
    m_setupHeaderIcon = ControlStyles::symbolLabel(QStringLiteral("checklist"), SemanticColors::primary(), symbolSize,
                                                   QStringLiteral("setupHeaderIcon"));
    headerLayout->addWidget(m_setupHeaderIcon);
    m_setupHeaderLabel = ControlStyles::label(QString(), QStringLiteral("setupHeaderLabel"));
    m_setupHeaderLabel->setFont(ControlStyles::headline());
    // At the narrowest width the count goes to a second line rather than past the edge.
    m_setupHeaderLabel->setWordWrap(true);
    headerLayout->addWidget(m_setupHeaderLabel, 1);
    // Once every check passed the rows fold into the header; this opens and closes them.
    m_setupDisclosure = ControlStyles::borderlessButton(QStringLiteral("Show Checks"), QStringLiteral("chevron.right"),
                                                        QStringLiteral("setupDisclosureButton"), header);
    m_setupDisclosure->setToolTip(QStringLiteral("Show the setup checks"));
    // Folding is a matter of this view alone. No state changes in the coordinator, so no signal
    // would follow and the section is drawn again directly.
    connect(m_setupDisclosure, &QToolButton::clicked, this, [this] {
        m_setupUnfolded = !m_setupUnfolded;
        renderSetup();
    });
    headerLayout->addWidget(m_setupDisclosure);
    // Lets eventFilter() see mouse releases on the header line, which opens and closes the rows
    // like the button does.
    header->installEventFilter(this);
    m_checkAgainSpinner = new ProgressSpinner(header);
    m_checkAgainSpinner->setObjectName(QStringLiteral("checkAgainSpinner"));
    headerLayout->addWidget(m_checkAgainSpinner);
    m_checkAgainButton = ControlStyles::borderlessButton(QStringLiteral("Check Again"), QString(),
                                                         QStringLiteral("checkAgainButton"), header);
    // Drawn with its bezel, so that it reads as a button and not as a caption.
    m_checkAgainButton->setAutoRaise(false);
    connect(m_checkAgainButton, &QToolButton::clicked, &m_coordinator, &WorkspaceCoordinator::requestRunSetupChecks);
    headerLayout->addWidget(m_checkAgainButton);
    // As high with the spinner as with the button: a check that starts or ends moves nothing below.
    header->setMinimumHeight(
        std::max(m_checkAgainButton->sizeHint().height(), m_checkAgainSpinner->sizeHint().height()));
    layout->addWidget(header);

    QHBoxLayout* checkingLayout = nullptr;
    m_setupCheckingRow = row(group, 8, &checkingLayout);
    m_setupCheckingRow->setObjectName(QStringLiteral("setupCheckingRow"));
    // No member is needed for this spinner: it shows and hides with the row around it.
    checkingLayout->addWidget(new ProgressSpinner(m_setupCheckingRow));
    QLabel* checking = ControlStyles::label(QStringLiteral("Checking this Mac…"), QStringLiteral("setupCheckingLabel"));
    checking->setFont(ControlStyles::caption());
    ControlStyles::setTextRole(checking, ControlStyles::TextRole::secondary);
    checkingLayout->addWidget(checking);
    checkingLayout->addStretch(1);
    layout->addWidget(m_setupCheckingRow);

    // The rows have a container of their own, so that folding hides them in one step and does not
    // destroy them.
    m_setupRows = new QWidget(group);
    m_setupRows->setObjectName(QStringLiteral("setupRows"));
    m_setupRowsLayout = new QVBoxLayout(m_setupRows);
    m_setupRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_setupRowsLayout->setSpacing(8);
    layout->addWidget(m_setupRows);
    return group;
}

// Builds one line for a check: its symbol, title and detail, and a button where the recovery
// action has a title. The row is fixed once made; a changed check gets a new row through
// rebuildSetupRows().
QWidget* WorkspaceView::makeSetupRow(const SetupCheck& check)
{
    QHBoxLayout* layout = nullptr;
    QWidget* widget = row(m_setupRows, 8, &layout);
    // The object name carries the identifier of the check, so a row can be found whatever its
    // position.
    widget->setObjectName(QStringLiteral("setupRow_%1").arg(rawValue(check.id)));
    layout->setAlignment(Qt::AlignTop);

    QLabel* icon = ControlStyles::symbolLabel(setupStateSymbol(check.state), setupStateColor(check.state), symbolSize,
                                              QStringLiteral("setupRowIcon"), widget);
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = ControlStyles::label(check.title, QStringLiteral("setupRowTitle"), widget);
    title->setFont(ControlStyles::caption(QFont::Medium));
    texts->addWidget(title);
    QLabel* detail = ControlStyles::label(check.detail, QStringLiteral("setupRowDetail"), widget);
    detail->setFont(ControlStyles::captionTwo());
    detail->setWordWrap(true);
    ControlStyles::setTextRole(detail, ControlStyles::TextRole::secondary);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    layout->addSpacing(6);

    if (const std::optional<QString> buttonText = buttonTitle(check.recoveryAction)) {
        QPushButton* button =
            ControlStyles::borderedButton(*buttonText, QString(), QStringLiteral("setupRowButton"), widget);
        button->setFont(ControlStyles::caption());
        // Copied because the connection lives longer than this call, while `check` is a reference
        // into a list that gets replaced.
        const SetupRecoveryAction action = check.recoveryAction;
        connect(button, &QPushButton::clicked, &m_coordinator,
                [this, action] { m_coordinator.requestSetupAction(action); });
        // Remembered so that renderSetup() can disable these buttons while a check runs. The list
        // does not own them; the rows do.
        m_setupRowButtons.append(button);
        layout->addWidget(button, 0, Qt::AlignTop);
    }
    return widget;
}

// Builds the controls that start and steer a workspace: the device, the address, and the buttons.
// Most controls start out neutral, and the render functions set what is enabled and visible.
QGroupBox* WorkspaceView::makeWorkspaceGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Workspace"));
    group->setObjectName(QStringLiteral("workspaceGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(10);
    layout->setContentsMargins(10, 14, 10, 10);

    QHBoxLayout* deviceLayout = nullptr;
    QWidget* deviceRow = row(group, 6, &deviceLayout);
    deviceRow->setObjectName(QStringLiteral("deviceRow"));
    m_devicePicker = new DevicePicker(deviceRow);
    m_devicePicker->setObjectName(QStringLiteral("devicePicker"));
    m_devicePicker->setAccessibleName(QStringLiteral("Simulator"));
    // Qt emits activated for a choice by the user and not for setCurrentIndex() in code, so a
    // selection shown by renderDevices() is not sent back as a new choice.
    connect(m_devicePicker, &QComboBox::activated, this, &WorkspaceView::chooseDevice);
    deviceLayout->addWidget(m_devicePicker, 1);
    m_refreshSpinner = new ProgressSpinner(deviceRow);
    m_refreshSpinner->setObjectName(QStringLiteral("refreshDevicesSpinner"));
    deviceLayout->addWidget(m_refreshSpinner);
    m_refreshButton = ControlStyles::borderlessButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"),
                                                      QStringLiteral("refreshDevicesButton"), deviceRow);
    m_refreshButton->setToolTip(QStringLiteral("Refresh simulator devices"));
    connect(m_refreshButton, &QToolButton::clicked, &m_coordinator, &WorkspaceCoordinator::requestRefreshDevices);
    deviceLayout->addWidget(m_refreshButton);
    layout->addWidget(deviceRow);
    m_deviceList = new WorkspaceDeviceList(m_coordinator, group);
    layout->addWidget(m_deviceList);

    m_addressField = new QLineEdit(group);
    m_addressField->setObjectName(QStringLiteral("addressField"));
    m_addressField->setPlaceholderText(QStringLiteral("http://localhost:3000"));
    // textEdited stays silent when setText() is called. renderDevices() can write the
    // coordinator's address into the field without it returning as an edit.
    connect(m_addressField, &QLineEdit::textEdited, &m_coordinator, &WorkspaceCoordinator::setUrlInput);
    connect(m_addressField, &QLineEdit::returnPressed, this, &WorkspaceView::submitAddress);
    m_addressField->installEventFilter(this);
    layout->addWidget(m_addressField);
    m_addressProblem = ControlStyles::label(QString(), QStringLiteral("addressProblem"), group);
    m_addressProblem->setFont(ControlStyles::caption());
    m_addressProblem->setWordWrap(true);
    ControlStyles::setTextRole(m_addressProblem, ControlStyles::TextRole::red);
    m_addressProblem->hide();
    layout->addWidget(m_addressProblem);

    m_startButton = ControlStyles::prominentButton(QStringLiteral("Start Workspace"), QStringLiteral("play.fill"),
                                                   QStringLiteral("startButton"), group);
    m_startButton->setMinimumHeight(34);
    // During a start or reload the button shows a spinner and the current step.
    auto* startLayout = new QHBoxLayout(m_startButton);
    // This layout lies inside the button and holds the spinner at the left edge. The step text is
    // still drawn by the button itself, which is why renderStartProgress() has to keep room for
    // the spinner.
    startLayout->setContentsMargins(10, 0, 10, 0);
    m_startSpinner = new ProgressSpinner(m_startButton);
    m_startSpinner->setObjectName(QStringLiteral("startSpinner"));
    m_startSpinner->hide();
    startLayout->addWidget(m_startSpinner);
    startLayout->addStretch(1);
    connect(m_startButton, &QPushButton::clicked, &m_coordinator, &WorkspaceCoordinator::requestStartWorkspace);
    layout->addWidget(m_startButton);

    QHBoxLayout* actionLayout = nullptr;
    QWidget* actions = row(group, 8, &actionLayout);
    actions->setObjectName(QStringLiteral("actionRow"));
    m_reloadButton = ControlStyles::borderedButton(QStringLiteral("Open / Reload"), QStringLiteral("arrow.clockwise"),
                                                   QStringLiteral("reloadButton"), actions);
    connect(m_reloadButton, &QPushButton::clicked, &m_coordinator, &WorkspaceCoordinator::requestReloadPage);
    actionLayout->addWidget(m_reloadButton, 1);
    m_retileButton = ControlStyles::borderedButton(QStringLiteral("Re-tile"), QStringLiteral("rectangle.split.3x1"),
                                                   QStringLiteral("retileButton"), actions);
    connect(m_retileButton, &QPushButton::clicked, &m_coordinator, &WorkspaceCoordinator::retile);
    actionLayout->addWidget(m_retileButton, 1);
    m_stopButton = ControlStyles::borderedButton(QStringLiteral("Stop"), QStringLiteral("stop.fill"),
                                                 QStringLiteral("stopButton"), actions);
    // Stop keeps its natural width, while Open / Reload and Re-tile share the rest equally through
    // their stretch of 1.
    m_stopButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_stopButton, &QPushButton::clicked, &m_coordinator, &WorkspaceCoordinator::stopWorkspace);
    actionLayout->addWidget(m_stopButton);
    ControlStyles::matchHeights({m_reloadButton, m_retileButton, m_stopButton});
    layout->addWidget(actions);
    return group;
}

// Inserts the project menu directly below the header, at index 1. A second call does nothing, so
// there is one menu at most, bound to the repository of the first call.
void WorkspaceView::addProjectMenu(ProjectRepository& projects)
{
    if (m_projectMenu)
        return;
    m_projectMenu = new ProjectMenu(m_coordinator, projects, this);
    m_contentLayout->insertWidget(1, m_projectMenu);
}

// Creates an empty box. Its rows come and go with the coordinator's candidate pages in
// renderPageChooser().
QGroupBox* WorkspaceView::makePageChooser()
{
    m_pageChooser = new QGroupBox(QStringLiteral("Choose Safari Page"));
    m_pageChooser->setObjectName(QStringLiteral("pageChooser"));
    m_pageRowsLayout = new QVBoxLayout(m_pageChooser);
    m_pageRowsLayout->setSpacing(6);
    m_pageRowsLayout->setContentsMargins(10, 14, 10, 10);
    return m_pageChooser;
}

// Builds the status area below the scrolled content: the status line, the line per device, the
// inspected page and the recovery block. Lines that have nothing to say are hidden by
// renderStatus() and take no height.
QWidget* WorkspaceView::makeStatusFooter()
{
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("statusFooter"));
    footer->setAutoFillBackground(true);
    // The fixed vertical policy keeps the footer at the height of its contents, so a taller window
    // gives the extra room to the scroll area.
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(0);
    auto* divider = new QFrame(footer);
    divider->setObjectName(QStringLiteral("statusDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    footerLayout->addWidget(divider);

    auto* group = new QWidget(footer);
    group->setObjectName(QStringLiteral("statusGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(16, 8, 16, 10);
    layout->setSpacing(6);
    footerLayout->addWidget(group);

    QHBoxLayout* statusLayout = nullptr;
    QWidget* statusRow = row(group, 8, &statusLayout);
    statusRow->setObjectName(QStringLiteral("statusRow"));
    m_statusSpinner = new ProgressSpinner(statusRow);
    m_statusSpinner->setObjectName(QStringLiteral("statusSpinner"));
    statusLayout->addWidget(m_statusSpinner);
    m_statusLabel = ControlStyles::label(QString(), QStringLiteral("statusLabel"), statusRow);
    m_statusLabel->setFont(ControlStyles::caption());
    m_statusLabel->setWordWrap(true);
    // The text can be selected with the mouse or the keyboard, so that a message can be copied out
    // of the window.
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    statusLayout->addWidget(m_statusLabel, 1);
    layout->addWidget(statusRow);

    // A workspace of several devices: what each one does, under the line about the whole workspace.
    m_deviceStatusLabel = ControlStyles::label(QString(), QStringLiteral("deviceStatusLabel"), group);
    m_deviceStatusLabel->setFont(ControlStyles::caption());
    m_deviceStatusLabel->setWordWrap(true);
    m_deviceStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ControlStyles::setTextRole(m_deviceStatusLabel, ControlStyles::TextRole::secondary);
    m_deviceStatusLabel->hide();
    layout->addWidget(m_deviceStatusLabel);

    m_inspectedPageLabel = new ElidedLabel(QString(), group);
    m_inspectedPageLabel->setObjectName(QStringLiteral("inspectedPageLabel"));
    m_inspectedPageLabel->setFont(ControlStyles::caption());
    m_inspectedPageLabel->hide();
    layout->addWidget(m_inspectedPageLabel);

    // Groups the recovery advice and both buttons, so that the whole block disappears at once when
    // there is neither advice nor details.
    m_recoveryBlock = new QWidget(group);
    m_recoveryBlock->setObjectName(QStringLiteral("recoveryBlock"));
    auto* recoveryLayout = new QVBoxLayout(m_recoveryBlock);
    recoveryLayout->setContentsMargins(0, 0, 0, 0);
    recoveryLayout->setSpacing(6);
    m_recoveryLabel = ControlStyles::label(QString(), QStringLiteral("recoveryLabel"), m_recoveryBlock);
    m_recoveryLabel->setFont(ControlStyles::captionTwo());
    m_recoveryLabel->setWordWrap(true);
    m_recoveryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ControlStyles::setTextRole(m_recoveryLabel, ControlStyles::TextRole::secondary);
    recoveryLayout->addWidget(m_recoveryLabel);
    m_recoveryButton =
        ControlStyles::borderedButton(QString(), QString(), QStringLiteral("recoveryButton"), m_recoveryBlock);
    m_recoveryButton->setFont(ControlStyles::caption());
    m_recoveryButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_recoveryButton, &QPushButton::clicked, this, &WorkspaceView::performRecovery);
    m_detailsButton = ControlStyles::borderedButton(QStringLiteral("Show Details…"), QString(),
                                                    QStringLiteral("statusDetailsButton"), m_recoveryBlock);
    m_detailsButton->setFont(ControlStyles::caption());
    m_detailsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_detailsButton, &QPushButton::clicked, this, &WorkspaceView::showDetails);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_recoveryButton);
    buttons->addWidget(m_detailsButton);
    buttons->addStretch(1);
    recoveryLayout->addLayout(buttons);
    ControlStyles::matchHeights({m_recoveryButton, m_detailsButton});
    layout->addWidget(m_recoveryBlock);
    return footer;
}

// Runs at each stateChanged, so it may be called many times during one start. The parts read the
// coordinator afresh and must not count on being told what changed.
void WorkspaceView::render()
{
    renderHeader();
    renderSetup();
    renderDevices();
    renderWorkspaceButtons();
    renderPageChooser();
    renderStatus();
}

void WorkspaceView::renderHeader()
{
    const WorkspacePhase phase = m_coordinator.phase();
    // The shown phase is empty before the first rendering and after a palette change. An empty
    // value equals no phase, so the badge is drawn in both cases.
    if (m_shownPhase == phase)
        return;
    m_shownPhase = phase;
    const QColor colour = phaseColor(phase);
    m_phaseBadge->setText(displayName(phase));
    // A capsule: the corner radius is half the badge's height (text plus 4 points above and below).
    const int radius = (m_phaseBadge->fontMetrics().height() + 8) / 2;
    // With a font height of 14 the radius is (14 + 8) / 2 = 11. The 8 repeats the padding of 4
    // above and below in this style, so the two numbers have to change together. The first arg()
    // fills the two colours, the second the radius.
    const QString style = QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: %3px;"
                                         " padding: 4px 8px; }")
                              .arg(SemanticColors::onTintedFill(colour, badgeFillOpacity).name(),
                                   SemanticColors::withOpacity(colour, badgeFillOpacity).name(QColor::HexArgb))
                              .arg(radius);
    // A style sheet set again, even the same one, is parsed and polished again: the view renders at every change.
    if (m_phaseBadge->styleSheet() != style)
        m_phaseBadge->setStyleSheet(style);
}

// Works out from the checks whether the setup is ready, whether the rows are folded and which
// widgets show. Colours and symbols are set when readiness changes; the count, the folding and the
// running check are brought up to date at each call.
void WorkspaceView::renderSetup()
{
    const QList<SetupCheck>& checks = m_coordinator.setupChecks();
    const bool ready = allRequirementsSatisfied(checks);
    // The remembered value has three states: ready, not ready, and not shown yet. The last one
    // differs from both answers, so the first call goes into one of the branches below.
    if (m_shownSetupReady == ready) {
        // Shown already.
    } else if (ready) {
        // Folded each time the checks come to pass, so that the work below has the room.
        m_setupUnfolded = false;
        ControlStyles::setTextColor(m_setupHeaderLabel, SemanticColors::green());
        ControlStyles::setSymbol(m_setupHeaderIcon, QStringLiteral("checkmark.seal.fill"), SemanticColors::green(),
                                 symbolSize);
    } else {
        m_setupHeaderLabel->setText(QStringLiteral("Setup checks"));
        ControlStyles::setTextColor(m_setupHeaderLabel, SemanticColors::primary());
        ControlStyles::setSymbol(m_setupHeaderIcon, QStringLiteral("checklist"), SemanticColors::primary(), symbolSize);
    }
    m_shownSetupReady = ready;
    // Outside the branches above, because the number of checks can change while the setup stays
    // ready.
    if (ready)
        m_setupHeaderLabel->setText(QStringLiteral("Setup ready · %1 checks").arg(checks.size()));
    // Rows fold only when the setup is ready. While a check is failing they stay open, whatever
    // the user chose before.
    const bool folded = ready && !m_setupUnfolded;
    m_setupDisclosure->setVisible(ready);
    const QString disclosureSymbol = folded ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
    // The symbol tagged on the button serves as the memory of its state. Icon, text and hover help
    // change together, and only when the direction of the chevron does.
    if (SymbolIcons::symbolOf(m_setupDisclosure) != disclosureSymbol) {
        m_setupDisclosure->setIcon(SymbolIcons::icon(disclosureSymbol));
        SymbolIcons::tag(m_setupDisclosure, disclosureSymbol);
        m_setupDisclosure->setText(folded ? QStringLiteral("Show Checks") : QStringLiteral("Hide Checks"));
        m_setupDisclosure->setToolTip(folded ? QStringLiteral("Show the setup checks")
                                             : QStringLiteral("Hide the setup checks"));
    }
    const bool checking = m_coordinator.isCheckingSetup();
    // During a check the spinner takes the place of the button. It is disabled as well as hidden,
    // so it cannot start a second check.
    m_checkAgainButton->setEnabled(!checking);
    m_checkAgainButton->setVisible(!checking);
    m_checkAgainSpinner->setVisible(checking);

    // The shown checks are unset at first, which differs even from an empty list, so the first
    // call passes through here too.
    if (m_shownChecks != checks)
        rebuildSetupRows();
    // An empty list means that no result has arrived yet, so the waiting line stands in for the
    // rows.
    m_setupCheckingRow->setVisible(checks.isEmpty());
    m_setupRows->setVisible(!checks.isEmpty() && !folded);
    // Runs after a possible rebuild, so that new buttons also follow the state of the check.
    for (QPushButton* button : std::as_const(m_setupRowButtons))
        button->setEnabled(!checking);
}

// Replaces the rows as a whole instead of comparing them one by one.
void WorkspaceView::rebuildSetupRows()
{
    // Cleared before the rows are deleted, as the pointers in it would otherwise point at buttons
    // that no longer exist.
    m_setupRowButtons.clear();
    clearLayout(m_setupRowsLayout);
    // Keeps a copy of its own. The next rendering compares against it, which would not work with a
    // reference into the coordinator's list.
    m_shownChecks = m_coordinator.setupChecks();
    for (const SetupCheck& check : *m_shownChecks)
        m_setupRowsLayout->addWidget(makeSetupRow(check));
}

// Shows the device list, the selection, the refresh state and the address. The picker is refilled
// only when its entries differ, so that an unrelated state change does not disturb it.
void WorkspaceView::renderDevices()
{
    const QList<SimulatorDevice>& devices = m_coordinator.devices();
    const bool refreshing = m_coordinator.isRefreshingDevices();
    // An empty list means "none" only once a refresh has ended (or the first look ended without one).
    m_sawRefresh = m_sawRefresh || refreshing;
    // Once true it stays true. Before a refresh nothing was seen, and the picker says "Loading
    // simulators…"; during the refresh m_sawRefresh turns true; when it ends, an empty list is
    // final and reads "No available simulators". A first look that is done counts too, even if no
    // refresh was noticed.
    m_devicesListed =
        m_devicesListed || (m_sawRefresh && !refreshing) || (m_firstAppearance && m_firstAppearance->isDone());
    const bool loading = devices.isEmpty() && !m_devicesListed;
    // The device list alone is not enough for the comparison: it is empty both while loading and
    // when there are no devices. The property on the picker remembers which of the two texts it
    // shows.
    if (m_shownDevices != devices || m_devicePicker->property("loading").toBool() != loading) {
        m_shownDevices = devices;
        // Clearing and refilling moves the current index. The signals are blocked meanwhile, so
        // that these steps do not look like changes of the selection.
        const QSignalBlocker blocker(m_devicePicker);
        m_devicePicker->clear();
        m_devicePicker->setProperty("loading", loading);
        if (devices.isEmpty())
            m_devicePicker->addEntry(loading ? QStringLiteral("Loading simulators…")
                                             : QStringLiteral("No available simulators"),
                                     QVariant());
        // The identifier goes along as item data. findData() below and chooseDevice() go by it, so
        // two devices with the same display name stay apart.
        for (const SimulatorDevice& device : devices)
            m_devicePicker->addEntry(device.displayName(), device.udid);
    }
    // With devices A and B and B selected the index is 1. With no selection, or one that is not in
    // the list, it is -1 and the picker shows no device.
    const std::optional<QString>& selected = m_coordinator.selectedDeviceID();
    // The single "No available simulators" entry stands for the absent selection.
    const int index = devices.isEmpty() ? 0 : (selected ? m_devicePicker->findData(*selected) : -1);
    if (m_devicePicker->currentIndex() != index) {
        const QSignalBlocker blocker(m_devicePicker);
        m_devicePicker->setCurrentIndex(index);
    }
    m_devicePicker->showCurrentHoverText();
    m_refreshButton->setEnabled(!refreshing);
    m_refreshButton->setVisible(!refreshing);
    m_refreshSpinner->setVisible(refreshing);

    // Written only when the text differs: setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of an address.
    if (m_addressField->text() != m_coordinator.urlInput()) {
        m_addressField->setText(m_coordinator.urlInput());
        // Not being edited: show where the address starts (its scheme and host), not where it ends.
        if (!m_addressField->hasFocus())
            m_addressField->setCursorPosition(0);
    }
    m_addressField->setToolTip(plainHoverText(m_coordinator.urlInput()));
    renderAddressProblem();
}

// Checks the address as it stands in the coordinator and shows what is wrong below the field,
// before a start is tried.
void WorkspaceView::renderAddressProblem()
{
    const QString& text = m_coordinator.urlInput();
    std::optional<QString> problem;
    try {
        // Called for its exception alone; the normalized address is not used, and the field keeps
        // what the user typed. An address that passes leaves `problem` empty, which hides the
        // label.
        URLNormalizer::normalize(text);
    } catch (const URLNormalizationError& error) {
        // An empty field is no problem until a start or reload refused it (the status line then says so).
        if (!text.trimmed().isEmpty() || m_coordinator.statusMessage() == error.description())
            problem = error.description();
    }
    m_addressProblem->setVisible(problem.has_value());
    if (problem)
        showOneLine(m_addressProblem, *problem);
}

void WorkspaceView::renderWorkspaceButtons()
{
    // Has to be read before the buttons are switched: disabling the one that has the focus moves
    // the focus away, and it could no longer be told where it was.
    QWidget* focusedBefore = QApplication::focusWidget();
    // A running workspace blocks the button here whatever canStart() says; from then on a new
    // address is opened by reloading.
    m_startButton->setEnabled(m_coordinator.canStart() && m_coordinator.phase() != WorkspacePhase::running);
    m_reloadButton->setEnabled(m_coordinator.canReload());
    m_retileButton->setEnabled(m_coordinator.canRetile());
    m_stopButton->setEnabled(m_coordinator.canStop());
    keepFocusOnWorkspaceButtons(focusedBefore);
    renderStartProgress();
}

// Takes the widget that had the focus before the buttons were switched, and acts only if it was
// one of these buttons and is now disabled.
void WorkspaceView::keepFocusOnWorkspaceButtons(QWidget* focusedBefore)
{
    // A button that turns disabled while it has the focus hands it to the next control in the window (the
    // place search, far below); the focus stays in the workspace controls instead.
    const QList<QWidget*> buttons{m_startButton, m_stopButton, m_reloadButton, m_retileButton};
    // A null pointer, when no widget had the focus, is not among the buttons, so the first test
    // returns before the pointer is used.
    if (!buttons.contains(focusedBefore) || focusedBefore->isEnabled())
        return;
    // The order of the list is the order of preference. After Start is pressed and turns disabled,
    // the focus goes to Stop if that can act, then to Open / Reload, then to Re-tile.
    for (QWidget* button : buttons) {
        if (button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // With the four buttons disabled, the address field is the nearest control that can still be
    // used.
    m_addressField->setFocus(Qt::OtherFocusReason);
}

// Switches the Start button between its normal look and the progress look. The icon is touched
// only when that changes, while the text follows each new status message.
void WorkspaceView::renderStartProgress()
{
    const bool working = isWorking(m_coordinator.phase());
    m_startSpinner->setVisible(working);
    ControlStyles::setWorking(m_startButton, working);
    const QString title = QStringLiteral("Start Workspace");
    const bool workingChanged = m_shownWorking != working;
    m_shownWorking = working;
    if (!working) {
        m_startButton->setText(title);
        if (workingChanged)
            m_startButton->setIcon(SymbolIcons::icon(QStringLiteral("play.fill"), Qt::white));
        // Removes the hover help of the last step, which would otherwise stay on a button that is
        // idle again.
        m_startButton->setToolTip({});
        return;
    }
    // The icon makes way for the spinner; the branch above puts it back when the work ends.
    if (workingChanged)
        m_startButton->setIcon({});
    const QString step = oneLineExcerpt(m_coordinator.statusMessage(), statusLineLength);
    // Reserves the same room on both sides, because the text is centred. A button 340 wide with a
    // spinner of 16 leaves 340 - 2 * (16 + 24) = 260. The lower bound of 40 below covers a button
    // that is still very narrow, where the result could even be negative.
    const int room = m_startButton->width() - 2 * (m_startSpinner->width() + 24);
    m_startButton->setText(m_startButton->fontMetrics().elidedText(step, Qt::ElideRight, std::max(room, 40)));
    m_startButton->setToolTip(plainHoverText(m_coordinator.statusMessage()));
}

// Shows a row for each page the user can pick and hides the box when there is none. The rows are
// built again only when the list of pages changes.
void WorkspaceView::renderPageChooser()
{
    const QList<SafariTarget>& targets = m_coordinator.candidateTargets();
    m_pageChooser->setVisible(!targets.isEmpty());
    // The offer is about the run it was made in: a new question or a stop ends it.
    if (!targets.isEmpty() || m_coordinator.phase() == WorkspacePhase::idle ||
        m_coordinator.phase() == WorkspacePhase::failed)
        m_pageRuleOffer->withdraw();
    if (m_shownTargets == targets)
        return;
    m_shownTargets = targets;
    clearLayout(m_pageRowsLayout);
    for (qsizetype index = 0; index < targets.size(); ++index) {
        const SafariTarget& target = targets[index];
        QPushButton* button = ControlStyles::plainButton(QStringLiteral("pageRow_%1").arg(index), m_pageChooser);
        // Keeps the identifier of the page on its row, since the object name holds just the
        // position.
        button->setProperty("targetId", target.id);
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(4, 3, 4, 3);
        layout->setSpacing(6);
        QLabel* icon = ControlStyles::symbolLabel(QStringLiteral("safari"), SemanticColors::accent(), symbolSize,
                                                  QStringLiteral("pageRowIcon"), button);
        // The labels lie on top of the button and would take the mouse events. Letting these
        // through makes the whole row react as one button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon);
        auto* title = new ElidedLabel(target.title, button);
        title->setObjectName(QStringLiteral("pageRowTitle"));
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(title, 1);
        QLabel* chevron = ControlStyles::symbolLabel(QStringLiteral("chevron.right"), SemanticColors::secondary(), 12,
                                                     QStringLiteral("pageRowChevron"), button);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(chevron);
        // A push button computes its size from its own text and icon and not from a layout inside
        // it. A title 17 high therefore needs the minimum of 27 set here, or the row could be too
        // low for it.
        button->setMinimumHeight(title->sizeHint().height() + 10);
        // The title lets the pointer through to the row, so the row holds the hover help.
        button->setToolTip(plainHoverText(target.title));
        // The page is captured by value, so the row does not depend on the coordinator's list
        // staying as it is. The offer follows the choice: a rendering that still finds candidates
        // withdraws an offer made earlier.
        connect(button, &QPushButton::clicked, &m_coordinator, [this, target] {
            m_coordinator.requestChooseInspectorTarget(target);
            m_pageRuleOffer->offer(target, m_coordinator.projectName());
        });
        m_pageRowsLayout->addWidget(button);
    }
}

// Fills the footer from top to bottom. The recovery part comes last, because the function returns
// early once it is settled which button shows.
void WorkspaceView::renderStatus()
{
    const std::optional<QString>& recovery = m_coordinator.recoveryMessage();
    // The spinner also turns for location work, which can go on while the workspace itself is not
    // starting.
    m_statusSpinner->setVisible(isWorking(m_coordinator.phase()) || m_coordinator.isLocationWorking());
    showOneLine(m_statusLabel, m_coordinator.statusMessage());
    // A problem in red; a question (which page to inspect) in the text colour; anything else quieter.
    const QColor statusColour = m_coordinator.statusShowsProblem()         ? SemanticColors::red()
                                : !m_coordinator.candidateTargets().isEmpty() ? SemanticColors::primary()
                                                                              : SemanticColors::secondary();
    ControlStyles::setTextColor(m_statusLabel, statusColour);
    const QList<WorkspaceCoordinator::DeviceRunStatus>& deviceStatuses = m_coordinator.deviceStatuses();
    m_deviceStatusLabel->setVisible(!deviceStatuses.isEmpty());
    m_deviceStatusLabel->setText(deviceStatusLine(deviceStatuses));
    const std::optional<SafariTarget>& inspected = m_coordinator.inspectedPage();
    m_inspectedPageLabel->setVisible(inspected.has_value());
    if (inspected) {
        // A title that is empty or made of blanks would leave "Inspecting:" with nothing after it,
        // so a wording of its own takes its place.
        const QString title = inspected->title.trimmed().isEmpty() ? QStringLiteral("an untitled page") : inspected->title;
        m_inspectedPageLabel->setText(QStringLiteral("Inspecting: ") + oneLineExcerpt(title, statusLineLength));
        m_inspectedPageLabel->setHoverText(title);
        ControlStyles::setTextColor(m_inspectedPageLabel, SemanticColors::primary());
    }
    // Details and recovery advice are independent. Either one is enough to show the block, and the
    // details button goes by the details alone.
    const bool hasDetails = m_coordinator.statusDetails().has_value();
    m_recoveryBlock->setVisible(recovery.has_value() || hasDetails);
    m_detailsButton->setVisible(hasDetails);
    // A dialog that was opened before follows the newest details. When there are none any more, it
    // keeps the last text.
    if (m_detailsDialog && hasDetails)
        m_detailsText->setPlainText(*m_coordinator.statusDetails());
    // The block can still be visible for the details button, so the advice and its button are
    // hidden one by one.
    if (!recovery) {
        m_recoveryLabel->hide();
        m_recoveryButton->hide();
        return;
    }
    m_recoveryLabel->show();
    showOneLine(m_recoveryLabel, *recovery);
    // An offer to restart Safari goes before the words of the message. performRecovery() tests in
    // the same order, which keeps the button doing what it says.
    if (m_coordinator.offersSafariRestart()) {
        m_recoveryButton->setText(QStringLiteral("Restart Safari"));
        m_recoveryButton->setVisible(true);
        return;
    }
    switch (recoveryButtonFor(*recovery)) {
    case RecoveryButton::openAccessibilitySettings:
        m_recoveryButton->setText(QStringLiteral("Open Accessibility Settings"));
        m_recoveryButton->setVisible(true);
        break;
    case RecoveryButton::openSafari:
        m_recoveryButton->setText(QStringLiteral("Open Safari"));
        m_recoveryButton->setVisible(true);
        break;
    // Advice without a matching action shows as text alone. Hiding the button matters, as an
    // earlier message may have left it visible.
    case RecoveryButton::none:
        m_recoveryButton->setVisible(false);
        break;
    }
}

// Opens the details in a dialog that is built at the first use and kept for later ones, so its
// size and position are not set up anew.
void WorkspaceView::showDetails()
{
    const std::optional<QString>& details = m_coordinator.statusDetails();
    if (!details)
        return;
    if (!m_detailsDialog) {
        // The view is the parent, so the dialog is deleted along with it. m_detailsText is set
        // only together with the dialog, which is why renderStatus() tests the dialog before using
        // the text.
        m_detailsDialog = new QDialog(this);
        m_detailsDialog->setObjectName(QStringLiteral("statusDetailsDialog"));
        m_detailsDialog->setWindowTitle(QStringLiteral("Details"));
        auto* layout = new QVBoxLayout(m_detailsDialog);
        m_detailsText = new QPlainTextEdit(m_detailsDialog);
        m_detailsText->setObjectName(QStringLiteral("statusDetailsText"));
        m_detailsText->setReadOnly(true);
        m_detailsText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_detailsText->setFont(ControlStyles::monospacedCaptionTwo());
        layout->addWidget(m_detailsText);
        auto* close = new QDialogButtonBox(QDialogButtonBox::Close, m_detailsDialog);
        // A Close button has the reject role in Qt, so pressing it arrives as rejected.
        connect(close, &QDialogButtonBox::rejected, m_detailsDialog, &QDialog::close);
        layout->addWidget(close);
        m_detailsDialog->resize(420, 220);
    }
    // Set at each opening, since the dialog may still hold the text of an earlier problem.
    m_detailsText->setPlainText(*details);
    // Not modal through a nested loop: the window goes on while the details are open.
    m_detailsDialog->open();
}

// Return in the address field does what fits the phase: a running workspace loads the address,
// while one that is idle or has failed is started with it.
void WorkspaceView::submitAddress()
{
    // Hands the text over once more before acting, so the request works with exactly what the
    // field shows.
    m_coordinator.setUrlInput(m_addressField->text());
    if (m_coordinator.phase() == WorkspacePhase::running)
        m_coordinator.requestReloadPage();
    else
        m_coordinator.requestStartWorkspace();
}

// The entries that stand for "loading" or "no simulators" carry an invalid value. Choosing one
// clears the selection instead of storing an empty identifier.
void WorkspaceView::chooseDevice(int index)
{
    const QVariant value = m_devicePicker->itemData(index);
    m_coordinator.setSelectedDeviceID(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
}

// Called by the window accessor with the window the view lives in, or with null when there is
// none. The coordinator gets the same answer, so both hold the same window.
void WorkspaceView::takeWindow(QWidget* window)
{
    if (!window) {
        m_hostWindow.reset();
        m_coordinator.setControlWindow({});
        return;
    }
    // The wrapper is kept while the window stays the same, so repeated reports do not replace the
    // object that the coordinator shares.
    if (!m_hostWindow || m_hostWindow->widget() != window)
        m_hostWindow = std::make_shared<QWidgetHostWindow>(window);
    m_coordinator.setControlWindow(m_hostWindow);
}

// Works out the action at the time of the click from the coordinator's current message, and does
// nothing if that message has gone in the meantime.
void WorkspaceView::performRecovery()
{
    const std::optional<QString>& recovery = m_coordinator.recoveryMessage();
    if (!recovery)
        return;
    if (m_coordinator.offersSafariRestart()) {
        m_coordinator.requestRestartSafariAndAttach();
        return;
    }
    switch (recoveryButtonFor(*recovery)) {
    case RecoveryButton::openAccessibilitySettings:
        m_accessibilityPermission.openSystemSettings();
        break;
    case RecoveryButton::openSafari:
        m_coordinator.activateSafari();
        break;
    case RecoveryButton::none:
        break;
    }
}

// Watches two objects, the setup header line and the address field; the rest goes to the base
// class untouched.
bool WorkspaceView::eventFilter(QObject* watched, QEvent* event)
{
    // The folded setup header opens (and closes) by a click anywhere on it.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_setupDisclosure->parentWidget() &&
        m_setupDisclosure->isVisible()) {
        // Goes through click() so that the header and the button share one path. The event ends
        // here. While the setup is not ready the button is hidden, and a click on the header does
        // nothing.
        m_setupDisclosure->click();
        return true;
    }
    // Once the user leaves the address field it shows the start of the address again.
    if (watched == m_addressField && event->type() == QEvent::FocusOut)
        m_addressField->setCursorPosition(0);
    // A loss of focus is passed on after the cursor was moved, because the field needs the event
    // for its own work.
    return QWidget::eventFilter(watched, event);
}

// The view may have been put into another window while it was hidden, so the accessor is asked to
// look again at each showing.
void WorkspaceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_windowAccessor.updateView(*m_windowCapture);
}

// Starts the setup checks and the device refresh once. The task is kept, so a second call starts
// nothing, and renderDevices() can see from it whether the first look has ended.
void WorkspaceView::startFirstLook()
{
    if (!m_firstAppearance)
        m_firstAppearance = m_scope.spawn(m_coordinator.checkSetupAndRefreshDevices());
}

// Cancels a first look that is still going on when the view is really hidden. A finished one is
// left alone.
void WorkspaceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimizing hides the window spontaneously: that is not the view going away.
    if (!event->spontaneous() && m_firstAppearance && !m_firstAppearance->isDone())
        m_firstAppearance->cancel();
}

void WorkspaceView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt can send change events while the constructor is still at work. Without this test they
    // would reach render() before its widgets exist.
    const bool built = m_phaseBadge != nullptr;
    if (!built || (event->type() != QEvent::ApplicationPaletteChange && event->type() != QEvent::PaletteChange))
        return;
    // The badge and the setup header are restyled only when what they show changes: their colours too.
    m_shownPhase.reset();
    // With both memories empty, the comparisons in renderHeader() and renderSetup() fail, and the
    // colours are computed again for the new palette. This has to come before the call of
    // render().
    m_shownSetupReady.reset();
    ControlStyles::restyleProminentButton(m_startButton);
    render();
}

} // namespace sandlark
