/*
 * Shows the current project's name on a tool button whose menu switches between saved projects and
 * saves, creates, renames, duplicates, deletes, exports and imports them. The list comes from the
 * project repository, while the coordinator holds the current project's name and page rules, so an
 * action that changes the current project has to update both. Questions, name prompts and file
 * dialogs open without blocking: the method returns at once, and the work goes on in a lambda when
 * the user answers. An import ends in the same switching path as a choice from the menu.
 */
#include "ui/workspace/ProjectMenu.h"

#include "app/ProjectWorkspace.h"
#include "app/WorkspaceCoordinator.h"
#include "ui/widgets/ControlStyles.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sandlark {

// The name button sits in the upper row, and the notice about missing devices sits below it,
// hidden until a switch has something to report. The last step fills the menu once, so that the
// button has its text and the menu its entries before it is first opened.
ProjectMenu::ProjectMenu(WorkspaceCoordinator& coordinator, ProjectRepository& projects, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_projects(projects)
{
    setObjectName(QStringLiteral("projectMenu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* layout = new QHBoxLayout;
    column->addLayout(layout);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("projectMenuButton"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menu = new QMenu(m_button);
    m_button->setMenu(m_menu);
    layout->addWidget(m_button);
    layout->addStretch(1);
    m_missingDevices = ControlStyles::label(QString(), QStringLiteral("projectMissingDevices"), this);
    m_missingDevices->setFont(ControlStyles::caption());
    m_missingDevices->setWordWrap(true);
    ControlStyles::setTextRole(m_missingDevices, ControlStyles::TextRole::red);
    m_missingDevices->hide();
    column->addWidget(m_missingDevices);
    // aboutToShow comes before the menu is drawn, so the entries are replaced in time for this
    // opening.
    connect(m_menu, &QMenu::aboutToShow, this, &ProjectMenu::rebuild);
    // A start from the terminal may name another project.
    connect(&m_coordinator, &WorkspaceCoordinator::projectChanged, this, &ProjectMenu::showCurrent);
    rebuild();
}

// Clears the menu and builds it again from one reading of the repository: the projects, a note on
// unreadable ones, then the commands. Clearing also deletes the old actions, as the menu owns
// them, so no pointer to an entry may be kept from one opening to the next.
void ProjectMenu::rebuild()
{
    showCurrent();
    m_menu->clear();
    const ProjectList list = m_projects.load();
    for (qsizetype index = 0; index < list.projects.size(); ++index) {
        const Project& project = list.projects[index];
        QAction* action = m_menu->addAction(project.name);
        // The name follows the position in the list and not the project, so it can mean another
        // project after the list changes.
        action->setObjectName(QStringLiteral("projectSwitch_%1").arg(index));
        action->setCheckable(true);
        // Case is ignored, so a saved "Shop" is ticked when the coordinator calls its project
        // "shop".
        action->setChecked(project.name.compare(m_coordinator.projectName(), Qt::CaseInsensitive) == 0);
        // The project is captured by value, because the list it comes from is gone by the time the
        // entry is chosen.
        connect(action, &QAction::triggered, this, [this, project] { askToSwitch(project); });
    }
    if (list.unreadable > 0) {
        QAction* note = m_menu->addAction(list.unreadable == 1
                                              ? QStringLiteral("1 saved project could not be read (kept as it is)")
                                              : QStringLiteral("%1 saved projects could not be read (kept as they are)")
                                                    .arg(list.unreadable));
        note->setObjectName(QStringLiteral("projectUnreadable"));
        // Disabled, since the entry is there to be read and has no action behind it.
        note->setEnabled(false);
    }
    m_menu->addSeparator();
    // False when the coordinator's project name has no saved counterpart. The commands that need a
    // saved project are then disabled, while New and Import stay available.
    const bool current = m_projects.find(m_coordinator.projectName()).has_value();
    // One row for each command. Delete also needs a second project: with one saved, 1 > 1 is false
    // and the entry is disabled, so that a project is left to take over the workspace.
    const struct {
        const char* name;
        const char* text;
        void (ProjectMenu::*slot)();
        bool enabled;
    } items[] = {
        {"projectSave", "Save Workspace to Project", &ProjectMenu::saveProject, current},
        {"projectNew", "New Project\u2026", &ProjectMenu::addProject, true},
        {"projectRename", "Rename\u2026", &ProjectMenu::renameProject, current},
        {"projectDuplicate", "Duplicate", &ProjectMenu::duplicateProject, current},
        {"projectDelete", "Delete\u2026", &ProjectMenu::deleteProject, current && list.projects.size() > 1},
        {"projectExport", "Export\u2026", &ProjectMenu::exportProject, current},
        {"projectImport", "Import\u2026", &ProjectMenu::importProject, true},
    };
    for (const auto& item : items) {
        // The texts hold an ellipsis beyond ASCII and so are read as UTF-8; the object names are
        // plain ASCII, for which Latin-1 is enough.
        QAction* action = m_menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QLatin1String(item.name));
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, item.slot);
    }
}

void ProjectMenu::showCurrent()
{
    m_button->setText(QStringLiteral("Project: ") + m_coordinator.projectName());
}

// Switches at once when the phase is idle or failed. In other phases, also those between idle and
// running, it asks first and leaves the switch to the answer.
void ProjectMenu::askToSwitch(const Project& project)
{
    const WorkspacePhase phase = m_coordinator.phase();
    if (phase == WorkspacePhase::idle || phase == WorkspacePhase::failed) {
        switchTo(project);
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Switch Project"),
                                     QStringLiteral("Switch to \u201c%1\u201d? The running workspace stops.").arg(project.name),
                                     QMessageBox::NoButton, window());
    question->setObjectName(QStringLiteral("projectSwitchQuestion"));
    // Plain text keeps a project name that contains markup from being rendered as such.
    question->setTextFormat(Qt::PlainText);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = question->addButton(QStringLiteral("Stop and Switch"), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("projectSwitchConfirm"));
    question->addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("projectSwitchCancel"));
    // Any button other than the confirming one leaves the workspace and the project as they are.
    // The project is captured by value, as the menu may be rebuilt while the question is open.
    connect(question, &QMessageBox::buttonClicked, this, [this, project, confirm](QAbstractButton* clicked) {
        if (clicked != confirm)
            return;
        // The stop is asked for before the project is applied, in the order the question
        // announces.
        m_coordinator.stopWorkspace();
        switchTo(project);
    });
    question->open();
}

// Applies the project to the coordinator and shows which of its devices are missing. If the
// project is no longer found by name, the copy taken when the menu was built is applied instead.
void ProjectMenu::switchTo(const Project& project)
{
    // The saved one, as another window may have changed it since the menu was read.
    showMissingDevices(ProjectWorkspace::apply(m_coordinator, m_projects.find(project.name).value_or(project)));
    showCurrent();
}

// An empty list hides the notice, which is how the callers clear what an earlier switch left
// there.
void ProjectMenu::showMissingDevices(const QList<ProjectDevice>& missing)
{
    m_missingDevices->setText(ProjectWorkspace::missingDevicesText(missing));
    m_missingDevices->setVisible(!missing.isEmpty());
}

// Takes the saved project as the base and updates it from the coordinator. Without a saved project
// of the current name nothing is written.
void ProjectMenu::saveProject()
{
    const std::optional<Project> saved = m_projects.find(m_coordinator.projectName());
    if (!saved)
        return;
    m_projects.save(ProjectWorkspace::update(*saved, m_coordinator));
    showMissingDevices({});
}

// Trims the entered name and drops a blank one without a message: "  Shop " reaches the callback
// as "Shop". Whether the name is taken is not checked here; addProject looks it up itself, and
// renameProject goes by the result of the rename.
void ProjectMenu::askForName(const QString& title, const QString& proposed,
                             std::function<void(const QString&)> accepted)
{
    auto* dialog = new QInputDialog(window());
    dialog->setObjectName(QStringLiteral("projectNameDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLabelText(QStringLiteral("Project name:"));
    dialog->setTextValue(proposed);
    // The callback is moved into the lambda because the dialog is answered after this method has
    // returned.
    connect(dialog, &QInputDialog::textValueSelected, this, [accepted = std::move(accepted)](const QString& text) {
        if (!text.trimmed().isEmpty())
            accepted(text.trimmed());
    });
    dialog->open();
}

// Proposes a free name, then makes a project of the workspace as it is when the name is accepted,
// not when the dialog opened. A name already in use ends the action without saving.
void ProjectMenu::addProject()
{
    askForName(QStringLiteral("New Project"), m_projects.freeName(QStringLiteral("Project")), [this](const QString& name) {
        if (m_projects.find(name))
            return;
        const Project project = ProjectWorkspace::capture(m_coordinator, name);
        m_projects.save(project);
        // Makes the new project the current one, so that a later save goes to it.
        m_coordinator.setProject(project.name, project.pageRules);
        showMissingDevices({});
        showCurrent();
    });
}

// The old name is captured when the dialog opens. If the repository refuses the rename, the
// coordinator and the button keep that name.
void ProjectMenu::renameProject()
{
    const QString current = m_coordinator.projectName();
    askForName(QStringLiteral("Rename Project"), current, [this, current](const QString& name) {
        if (!m_projects.rename(current, name))
            return;
        // The page rules are handed back unchanged, because setProject takes the name and the
        // rules together.
        m_coordinator.setProject(name, m_coordinator.pageRules());
        showCurrent();
    });
}

// The coordinator keeps its project; the menu picks up what the repository changed when it next
// opens.
void ProjectMenu::duplicateProject()
{
    m_projects.duplicate(m_coordinator.projectName());
}

// The name is fixed when the question opens, so the project deleted is the one the question names.
void ProjectMenu::deleteProject()
{
    const QString current = m_coordinator.projectName();
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Delete Project"),
                                     QStringLiteral("Delete the project \u201c%1\u201d?").arg(current),
                                     QMessageBox::NoButton, window());
    question->setObjectName(QStringLiteral("projectDeleteQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = question->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("projectDeleteConfirm"));
    question->addButton(QMessageBox::Cancel);
    connect(question, &QMessageBox::buttonClicked, this, [this, current, confirm](QAbstractButton* clicked) {
        if (clicked != confirm)
            return;
        // The result is the list after the removal. With A and B saved and A deleted, B becomes
        // the current project, but its settings are not applied to the workspace.
        const ProjectList left = m_projects.remove(current);
        // The workspace stays as it is, kept under the first project left.
        if (!left.projects.isEmpty())
            m_coordinator.setProject(left.projects.first().name, left.projects.first().pageRules);
        showCurrent();
    });
    question->open();
}

} // namespace sandlark

namespace sandlark {

namespace {

// Builds the dialog shared by export and import; the caller connects it and opens it. Saving
// accepts a file that does not exist yet, opening asks for an existing one. A name typed as "shop"
// becomes "shop.json".
QFileDialog* projectFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QStringLiteral("projectFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Project files (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    return dialog;
}

// Reports a failed export or import without blocking. Plain text keeps markup in a file path from
// being rendered.
void tell(QWidget* parent, const QString& text)
{
    auto* message = new QMessageBox(QMessageBox::Warning, QStringLiteral("Project File"), text, QMessageBox::Ok, parent);
    message->setObjectName(QStringLiteral("projectFileProblem"));
    message->setTextFormat(Qt::PlainText);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->open();
}

} // namespace

// The project is looked up when the file is chosen, so the export holds what is saved then and not
// workspace changes that were not saved.
void ProjectMenu::exportProject()
{
    QFileDialog* dialog = projectFileDialog(window(), QFileDialog::AcceptSave, QStringLiteral("Export Project"));
    dialog->selectFile(QStringLiteral("sandlark.json"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        const std::optional<Project> project = m_projects.find(m_coordinator.projectName());
        const std::optional<QByteArray> bytes = project ? ProjectFile::encode(*project) : std::nullopt;
        QSaveFile file(path);
        // The steps run in this order and stop at the first failure. QSaveFile writes to a
        // temporary file and replaces the target on commit, so a failed export leaves an existing
        // file as it was.
        if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
            tell(window(), QStringLiteral("The project could not be written to %1: %2").arg(path, file.errorString()));
    });
    dialog->open();
}

// Reads the chosen file, saves the project in it and then offers to switch to it.
void ProjectMenu::importProject()
{
    QFileDialog* dialog = projectFileDialog(window(), QFileDialog::AcceptOpen, QStringLiteral("Import Project"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QFile file(path);
        // A project is a few kilobytes; anything far larger is not one.
        constexpr qint64 maxProjectFileBytes = 1 << 20;
        // At most 1 << 20 = 1,048,576 bytes are read, so a longer file reaches the decoder cut
        // off. A file that cannot be opened and one that cannot be decoded end in the same
        // message.
        const std::optional<Project> project =
            file.open(QIODevice::ReadOnly) ? ProjectFile::decode(file.read(maxProjectFileBytes)) : std::nullopt;
        if (!project) {
            tell(window(), QStringLiteral("%1 is not a project file that can be read.").arg(path));
            return;
        }
        // Saved before the switch, because switchTo looks the project up by name. It also stays
        // saved when the user declines the switch.
        m_projects.save(*project);
        askToSwitch(*project);
    });
    dialog->open();
}

} // namespace sandlark
