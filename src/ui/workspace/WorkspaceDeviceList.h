#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace sandlark {

class WorkspaceCoordinator;

// The devices added to the workspace, under the device picker, bound to the coordinator's
// workspaceDeviceIDs: "Add Picked Device" puts the picked device at the end (while it is not in the list
// and the list holds fewer than the most a workspace takes), "Remove" takes the selected one out, "Move Up"
// and "Move Down" change its place (also Alt+Up and Alt+Down in the list, and Delete removes). A button
// that cannot act is disabled. With the list empty the workspace is the picked device alone, as it always
// was. While a workspace runs it keeps its devices: a change is for the next start, and the note says so.
class WorkspaceDeviceList final : public QWidget {
    Q_OBJECT

public:
    // The coordinator must outlive the list.
    explicit WorkspaceDeviceList(WorkspaceCoordinator& coordinator, QWidget* parent = nullptr);

    // Shows the coordinator's state (done at each of its changes).
    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add();
    void removeSelected();
    // Moves the selected device `by` places (-1 up, +1 down).
    void moveSelected(int by);
    // The identifiers with the one at `selected` chosen afterwards.
    void change(const QStringList& ids, qsizetype selected);
    qsizetype selectedRow() const;
    void renderList(const QStringList& ids);
    void renderButtons(const QStringList& ids);
    void renderNote(const QStringList& ids);
    void keepFocus(QWidget* focusedBefore);

    WorkspaceCoordinator& m_coordinator;
    QLabel* m_caption = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_orderRow = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QLabel* m_note = nullptr;
    // The list as the running workspace started with it; none while no workspace runs.
    std::optional<QStringList> m_idsAtStart;
    // The row to select at the next rendering (after a change made here).
    std::optional<qsizetype> m_rowToSelect;
};

} // namespace sandlark
