#pragma once

#include "core/Async.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace sandlark {

class WorkspaceCoordinator;
struct CertificateDetails;

// Pages served from this machine: the wait for their server, Safari's location permission, and the
// "Certificates" part, the development certificate authorities trusted on the devices at every start. A
// certificate is shown (subject, fingerprint, expiry) and confirmed before it is added.
class LocalDevelopmentPanel final : public QWidget {
    Q_OBJECT

public:
    explicit LocalDevelopmentPanel(WorkspaceCoordinator& coordinator, QWidget* parent = nullptr);
    ~LocalDevelopmentPanel() override;

    // Reads the file (off the UI thread) and asks before adding it: what the Add Certificate button and
    // mkcert's offer do once a file is chosen.
    void offerCertificate(const QString& path);

private:
    QGroupBox* makeServerGroup();
    QGroupBox* makeCertificatesGroup();
    void render();
    void renderCertificates();
    void chooseCertificateFile();
    Task<void> inspectThenAsk(QString path);
    void askToAdd(const QString& path, const CertificateDetails& details);

    WorkspaceCoordinator& m_coordinator;
    QCheckBox* m_waitBox = nullptr;
    QSpinBox* m_waitSeconds = nullptr;
    QCheckBox* m_resetOnStartBox = nullptr;
    QPushButton* m_resetButton = nullptr;
    QWidget* m_certificateRows = nullptr;
    QVBoxLayout* m_certificateRowsLayout = nullptr;
    QPushButton* m_mkcertButton = nullptr;
    // The fingerprints the rows show; none before the first rendering.
    std::optional<QStringList> m_shownFingerprints;
    // Last: its frames go before the widgets they use.
    TaskScope m_tasks;
};

} // namespace sandlark
