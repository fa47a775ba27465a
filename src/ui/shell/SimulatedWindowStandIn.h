#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace sandlark {

// A real window that stands in for one window of the simulated Mac (a Simulator device window or a Web
// Inspector window), so that a person sees where the workspace puts it. It says plainly what it is.
class SimulatedWindowStandIn final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { simulatorDevice, webInspector };

    SimulatedWindowStandIn(Kind kind, QString key, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    const QString& key() const { return m_key; }

    // The window's title and the lines it shows (plain text).
    void setContent(const QString& title, const QString& heading, const QStringList& lines);
    // Called when the person closes the window.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QString m_key;
    QLabel* m_heading = nullptr;
    QLabel* m_lines = nullptr;
    std::function<void()> m_onClose;
};

} // namespace sandlark
