/*
 * Builds two groups of controls over the coordinator's local development settings and keeps them
 * in step with it. A change in a control goes straight to a coordinator setter; stateChanged leads
 * back to render, which writes the settings into the widgets with their signals blocked. A
 * certificate takes a longer path: a file from the dialog or mkcert's authority reaches
 * offerCertificate, a coroutine inspects it, and a question box passes the path on once Trust is
 * clicked.
 */
#include "ui/workspace/LocalDevelopmentPanel.h"

#include "app/WorkspaceCoordinator.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/SemanticColors.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sandlark {

namespace {

QString dateText(const QDateTime& when)
{
    // Taken in UTC, so the same certificate shows the same day in every time zone: an expiry of
    // 00:30 on 1 January at UTC+2 reads as 31 December.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
}

// The first eight bytes of the fingerprint: enough to tell certificates apart at a glance.
QString shortFingerprint(const QString& fingerprint)
{
    // Eight bytes as two hex digits each, with seven separators between them, make 8 * 2 + 7 = 23
    // characters. The ellipsis appears only when something was cut.
    return fingerprint.left(23) + (fingerprint.size() > 23 ? QStringLiteral("\u2026") : QString());
}

QLabel* plainLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = ControlStyles::label(text, objectName, parent);
    // Certificate subjects come from files and are shown through this label, so markup in them
    // must appear as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

LocalDevelopmentPanel::LocalDevelopmentPanel(WorkspaceCoordinator& coordinator, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("localDevelopmentPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Both groups must exist before render runs, because it uses widgets from each without
    // checking for null.
    layout->addWidget(makeServerGroup());
    layout->addWidget(makeCertificatesGroup());
    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &LocalDevelopmentPanel::render);
    render();
}

LocalDevelopmentPanel::~LocalDevelopmentPanel() = default;

QGroupBox* LocalDevelopmentPanel::makeServerGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Local Development"), this);
    group->setObjectName(QStringLiteral("localDevelopmentGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(8);

    m_waitBox = new QCheckBox(QStringLiteral("Wait for a local server"), group);
    m_waitBox->setObjectName(QStringLiteral("waitForServerBox"));
    m_waitBox->setToolTip(QStringLiteral("A page on localhost, 127.0.0.1, [::1] or a .test or .local host opens once "
                                         "its server answers"));
    // toggled also fires when code sets the box, not just on a click; render blocks it for that
    // reason.
    connect(m_waitBox, &QCheckBox::toggled, &m_coordinator, &WorkspaceCoordinator::setWaitForServer);
    layout->addWidget(m_waitBox);
    auto* waitRow = new QHBoxLayout;
    // The left margin indents the row below the check box that switches it on and off.
    waitRow->setContentsMargins(22, 0, 0, 0);
    waitRow->addWidget(plainLabel(QStringLiteral("For up to"), QStringLiteral("serverWaitLabel"), group));
    m_waitSeconds = new QSpinBox(group);
    m_waitSeconds->setObjectName(QStringLiteral("serverWaitSeconds"));
    // The spin box clamps to this range, so a stored value outside it would be displayed as the
    // nearest bound; with signals blocked in render, that bound is not written back.
    m_waitSeconds->setRange(1, LocalDevelopmentSettings::longestServerWaitSeconds);
    m_waitSeconds->setSuffix(QStringLiteral(" s"));
    connect(m_waitSeconds, &QSpinBox::valueChanged, &m_coordinator, &WorkspaceCoordinator::setServerWaitSeconds);
    waitRow->addWidget(m_waitSeconds);
    waitRow->addStretch(1);
    layout->addLayout(waitRow);

    m_resetButton = ControlStyles::borderedButton(QStringLiteral("Reset Location Permission"), QString(),
                                                  QStringLiteral("resetLocationPermissionButton"), group);
    m_resetButton->setToolTip(QStringLiteral("Safari asks again for the location the next time a page wants it"));
    connect(m_resetButton, &QPushButton::clicked, &m_coordinator,
            &WorkspaceCoordinator::requestResetLocationPermission);
    layout->addWidget(m_resetButton, 0, Qt::AlignLeft);
    m_resetOnStartBox = new QCheckBox(QStringLiteral("Reset at every start"), group);
    m_resetOnStartBox->setObjectName(QStringLiteral("resetOnStartBox"));
    connect(m_resetOnStartBox, &QCheckBox::toggled, &m_coordinator,
            &WorkspaceCoordinator::setResetLocationPermissionOnStart);
    layout->addWidget(m_resetOnStartBox);
    return group;
}

QGroupBox* LocalDevelopmentPanel::makeCertificatesGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Certificates"), this);
    group->setObjectName(QStringLiteral("certificatesGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(8);
    QLabel* about = plainLabel(QStringLiteral("Development certificate authorities, trusted on the device at every "
                                              "start (an erased or new one too)."),
                               QStringLiteral("certificatesAbout"), group);
    about->setFont(ControlStyles::captionTwo());
    ControlStyles::setTextColor(about, SemanticColors::secondary());
    layout->addWidget(about);

    // The rows get a container of their own, so that a rebuild can empty its layout without
    // touching the explanation above or the buttons below.
    m_certificateRows = new QWidget(group);
    m_certificateRows->setObjectName(QStringLiteral("certificateRows"));
    m_certificateRowsLayout = new QVBoxLayout(m_certificateRows);
    m_certificateRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_certificateRowsLayout->setSpacing(6);
    layout->addWidget(m_certificateRows);

    QPushButton* add = ControlStyles::borderedButton(QStringLiteral("Add Certificate\u2026"), QString(),
                                                     QStringLiteral("addCertificateButton"), group);
    connect(add, &QPushButton::clicked, this, &LocalDevelopmentPanel::chooseCertificateFile);
    layout->addWidget(add, 0, Qt::AlignLeft);
    m_mkcertButton = ControlStyles::borderedButton(QStringLiteral("Add mkcert's Authority"), QString(),
                                                   QStringLiteral("addMkcertAuthorityButton"), group);
    connect(m_mkcertButton, &QPushButton::clicked, this, [this] {
        // Asked for at the click instead of being captured here, since the authority may become
        // known or change after the panel is built. The test keeps an empty optional from being
        // dereferenced.
        if (const std::optional<QString>& file = m_coordinator.mkcertAuthority())
            offerCertificate(*file);
    });
    layout->addWidget(m_mkcertButton, 0, Qt::AlignLeft);
    return group;
}

void LocalDevelopmentPanel::render()
{
    const LocalDevelopmentSettings& settings = m_coordinator.localDevelopment();
    // Without the blockers, setChecked and setValue would call the coordinator's setters in the
    // middle of its own stateChanged. They hold until render returns.
    const QSignalBlocker waitBlocker(m_waitBox);
    const QSignalBlocker secondsBlocker(m_waitSeconds);
    const QSignalBlocker resetBlocker(m_resetOnStartBox);
    m_waitBox->setChecked(settings.waitForServer);
    m_waitSeconds->setValue(settings.serverWaitSeconds);
    m_waitSeconds->setEnabled(settings.waitForServer);
    m_resetOnStartBox->setChecked(settings.resetLocationPermissionOnStart);
    // The reset acts on a device, so the button stays disabled until one is selected.
    m_resetButton->setEnabled(m_coordinator.selectedDevice().has_value());
    m_mkcertButton->setVisible(m_coordinator.mkcertAuthority().has_value());
    renderCertificates();
}

// Compares the wanted fingerprints with those last shown and rebuilds all rows on a difference.
// Order counts too: the same certificates in another order are a change.
void LocalDevelopmentPanel::renderCertificates()
{
    const QList<WantedCertificate>& wanted = m_coordinator.localDevelopment().certificates;
    // Rebuilt only when the list changed, so that a row under the pointer stays put.
    QStringList shown;
    for (const WantedCertificate& certificate : wanted)
        shown.append(certificate.fingerprint);
    // Before the first rendering the optional holds no list, which differs even from an empty one,
    // so a panel without certificates still gets past this test and shows "None yet".
    if (m_shownFingerprints == shown)
        return;
    m_shownFingerprints = shown;
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here. The loop ends when takeAt returns null for the emptied
    // layout.
    while (QLayoutItem* item = m_certificateRowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (wanted.isEmpty()) {
        // Placed in the same layout as the rows, so the next rebuild clears it like any other row.
        QLabel* none = plainLabel(QStringLiteral("None yet"), QStringLiteral("noCertificatesLabel"), m_certificateRows);
        ControlStyles::setTextColor(none, SemanticColors::secondary());
        m_certificateRowsLayout->addWidget(none);
        return;
    }
    for (qsizetype index = 0; index < wanted.size(); ++index) {
        const WantedCertificate& certificate = wanted[index];
        auto* row = new QWidget(m_certificateRows);
        row->setObjectName(QStringLiteral("certificateRow_%1").arg(index));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // One arg call with three values fills the places in a single pass, so a subject that
        // itself contains "%2" is left as it is. Chained calls would put the fingerprint into it.
        QLabel* text = plainLabel(QStringLiteral("%1\nSHA-256 %2 \u00b7 expires %3")
                                      .arg(certificate.subject, shortFingerprint(certificate.fingerprint),
                                           dateText(certificate.expiresAt)),
                                  QStringLiteral("certificateText_%1").arg(index), row);
        text->setToolTip(certificate.fingerprint);
        rowLayout->addWidget(text, 1);
        QPushButton* remove = ControlStyles::borderedButton(QStringLiteral("Remove"), QString(),
                                                            QStringLiteral("removeCertificate_%1").arg(index), row);
        // The click comes long after this loop, when the reference into the list may no longer
        // hold and the index may mean another certificate. The lambda therefore keeps its own copy
        // of the fingerprint.
        const QString fingerprint = certificate.fingerprint;
        connect(remove, &QPushButton::clicked, this,
                [this, fingerprint] { m_coordinator.removeCertificate(fingerprint); });
        rowLayout->addWidget(remove);
        m_certificateRowsLayout->addWidget(row);
    }
}

void LocalDevelopmentPanel::chooseCertificateFile()
{
    // Not through a nested loop: the dialog reports the file when it is chosen.
    auto* dialog = new QFileDialog(window(), QStringLiteral("Add Certificate"), QString(),
                                   QStringLiteral("Certificates (*.pem *.crt *.cer *.der);;All files (*)"));
    dialog->setObjectName(QStringLiteral("certificateFileDialog"));
    // open returns at once, so the dialog has to free itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // fileSelected is sent when a choice is accepted; a cancelled dialog therefore starts no
    // inspection.
    connect(dialog, &QFileDialog::fileSelected, this, &LocalDevelopmentPanel::offerCertificate);
    dialog->open();
}

void LocalDevelopmentPanel::offerCertificate(const QString& path)
{
    // The scope holds the running inspection, so one still waiting when the panel is destroyed
    // ends with it.
    m_tasks.spawn(inspectThenAsk(path));
}

// The path is taken by value because the coroutine's frame needs it after the wait, when the
// reference given to offerCertificate may be gone.
Task<void> LocalDevelopmentPanel::inspectThenAsk(QString path)
{
    // A file that cannot be trusted is refused on the status line.
    const std::optional<CertificateDetails> details = co_await m_coordinator.inspectCertificate(path);
    // An empty result means there is nothing to ask about, and the coroutine ends here.
    if (details)
        askToAdd(path, *details);
}

// Shows the question and returns without waiting for the answer. Cancelling or closing the box
// changes nothing, as the request hangs on the Trust button alone. The texts are built before the
// return, so the box keeps no reference to the details.
void LocalDevelopmentPanel::askToAdd(const QString& path, const CertificateDetails& details)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Trust This Certificate?"),
                                QStringLiteral("Trust %1 on the device?").arg(details.subject),
                                QMessageBox::Cancel, window());
    box->setObjectName(QStringLiteral("trustCertificateBox"));
    // Set for the subject's sake, which could otherwise be taken for rich text.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("SHA-256: %1\nExpires: %2\n\nPages whose certificates it signed open "
                                           "without warnings in the simulator's Safari.")
                                .arg(details.fingerprint, dateText(details.expiresAt)));
    QPushButton* trust = box->addButton(QStringLiteral("Trust"), QMessageBox::AcceptRole);
    trust->setObjectName(QStringLiteral("trustCertificateButton"));
    box->setDefaultButton(trust);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The path is copied into the lambda, since the caller's string ends before the button can be
    // clicked.
    connect(trust, &QPushButton::clicked, &m_coordinator, [this, path] { m_coordinator.requestAddCertificate(path); });
    box->open();
}

} // namespace sandlark
