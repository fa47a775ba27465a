/*
 * Holds the command line's help texts and assembles them into the pages a user reads. One table,
 * built by all(), feeds both the command list in overview() and the single command's page(), which
 * a caller reaches through find(). Text blocks shared by several commands are constants joined
 * into the entries, so one edit reaches each page that uses them. The texts are put together by
 * plain concatenation: the blocks carry their own line ends and column padding, and nothing here
 * wraps or realigns them.
 */
#include "control/CommandHelp.h"

#include <QStringList>

namespace sandlark {

namespace {

// Opens both overview() and synopsisLines(). It ends with a line break, so synopsisLines() can
// append its sentence directly, while overview() adds one more break to get a blank line.
const QString usageLines =
    QStringLiteral("Usage: sandlark [--host | --simulated-mac[=STATE_FILE]] [--screenshot FILE]\n"
                   "       sandlark [OPTIONS] COMMAND [ARGUMENTS] [--json]\n"
                   "       sandlark [OPTIONS] 'sandlark://start?url=ADDRESS&device=NAME-OR-UDID'\n");

// Shared by the pages of start, location, capture, record, certificate and reset-permissions, so
// the wording has to hold for each of them. Descriptions begin after 19 characters, and the
// continuation lines are indented by 19 spaces to match; option lines written directly into an
// entry need the same padding to line up. The closing line break lets the next block follow
// without a separator.
const QString deviceOption =
    QStringLiteral("  --device D       the simulator: its UDID, its name, or NAME@RUNTIME when several share the name\n"
                   "                   (\"iPhone 16 Pro@18.2\"; the runtime matches by version from the start, so @18\n"
                   "                   takes 18.2). List them with: sandlark devices\n");

// Comes last among the options of the pages that use it. The diagnose entry writes its own --json
// and --help lines instead, because its report is JSON with or without the option and this
// description of --json would not fit it.
const QString commonOptions =
    QStringLiteral("  --json           print the outcome as one JSON object (docs/command-replies.schema.json)\n"
                   "  -h, --help       show this page\n");

// Puts the command's own meaning of status 0 into the common sentence; 1 and 2 read the same for
// each command. With "when the workspace runs" the line becomes "Exit status: 0 when the workspace
// runs, 1 failure, 2 usage error." The argument therefore has to read on after "0" and carry no
// full stop. The stop, status, devices, projects and quit entries leave this line out and end with
// the common options.
QString exitStatus(const QString& success)
{
    return QStringLiteral("Exit status: 0 %1, 1 failure, 2 usage error.\n").arg(success);
}

} // namespace

// The order of the entries is the order in which overview() prints them. The returned reference
// stays valid for the rest of the program, since the list is a const static that is never rebuilt.
// The limits and defaults quoted in the texts (4 devices, 30 s, 0.1 to 300 metres per second, 5
// minutes) are typed in by hand, so a change of behaviour has to be repeated here; the 1.4 of
// --speed, for one, equals the initial m_routeSpeed in WorkspaceLocation.
const QList<CommandHelp>& CommandHelp::all()
{
    // Built on the first call, and only once even if threads race for it. Building copies
    // deviceOption and commonOptions, so that first call has to come after this file's constants
    // are initialized: a call from main() does, one from another file's static initializer might
    // not. The fields are given by position: name, synopsis, summary, details. The first three
    // carry no closing line break, because overview() and page() add it, whereas details brings
    // its own.
    static const QList<CommandHelp> commands{
        {QStringLiteral("start"),
         QStringLiteral("start [--device D]... [--wait|--no-wait] [URL]\n"
                        "start --project NAME | --project-file FILE [--device D] [URL]"),
         QStringLiteral("start (or restart) the workspace and wait until it runs or fails"),
         QStringLiteral("Starts the workspace on the device (the workspace's devices as last used without --device;\n"
                        "--device given up to 4 times starts on all of them) with the address (the last one used\n"
                        "without URL), and waits until it runs or fails. Opens the window first when none is\n"
                        "running. Ctrl-C asks the window to stop the run.\n\n"
                        "Options:\n") +
             deviceOption +
             QStringLiteral("  URL              an http or https address; \"localhost:3000\" means http://localhost:3000\n"
                            "  --wait           a page on this machine (localhost, 127.0.0.1, [::1], a .test or .local\n"
                            "                   host) opens once its server answers, within the wait the settings\n"
                            "                   give (30 s unless changed); the default unless the window's\n"
                            "                   setting is off\n"
                            "  --no-wait        open the page at once\n"
                            "  --project NAME   start the saved project: its address, its devices (one this Mac\n"
                            "                   lacks is named, the others start), its place or route and its page\n"
                            "                   rules (URL and --device given beside it win).\n"
                            "                   List them with: sandlark projects\n"
                            "  --project-file FILE\n"
                            "                   save the project in FILE (docs/project.schema.json) under its name,\n"
                            "                   replacing one of that name, and start it\n") +
             commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("when the workspace runs"))},
        {QStringLiteral("reload"), QStringLiteral("reload [URL]"),
         QStringLiteral("open the page again (or another one) in the running workspace"),
         QStringLiteral("Opens the page again, or URL instead, in the running workspace, and waits until it runs\n"
                        "or fails. Ctrl-C asks the window to stop the run.\n\nOptions:\n") +
             commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("when the workspace runs"))},
        {QStringLiteral("stop"), QStringLiteral("stop"),
         QStringLiteral("stop the workspace (the simulator and Safari keep running)"),
         QStringLiteral("Stops the workspace; the simulator and Safari keep running.\n\nOptions:\n") + commonOptions},
        {QStringLiteral("status"), QStringLiteral("status"),
         QStringLiteral("phase, device, address, status and recovery lines"),
         QStringLiteral("Shows the workspace's phase, device, address, location and status.\n\nOptions:\n") +
             commonOptions},
        {QStringLiteral("devices"), QStringLiteral("devices"),
         QStringLiteral("the simulator devices as the device picker shows them"),
         QStringLiteral("Lists the simulator devices with their UDIDs; * marks the workspace's device. Works\n"
                        "without a window.\n\nOptions:\n") +
             commonOptions},
        {QStringLiteral("projects"), QStringLiteral("projects"),
         QStringLiteral("the saved projects with their address and devices"),
         QStringLiteral("Lists the saved projects: each with its address, its devices and how many page rules it\n"
                        "has. Says how many stored projects could not be read (they are kept as they are). Works\n"
                        "without a window.\n\nOptions:\n") +
             commonOptions},
        {QStringLiteral("check"), QStringLiteral("check"),
         QStringLiteral("the setup checks; exit status 0 only when all are satisfied"),
         QStringLiteral("Checks this Mac's setup: one row per requirement with what to do when it is missing,\n"
                        "then one summary line. Works without a window; on the simulated Mac it also names\n"
                        "the state file.\n\nOptions:\n") +
             commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("when every check passes"))},
        {QStringLiteral("location"),
         QStringLiteral("location set LAT,LON [--device D]... [--all]\n"
                        "location clear [--device D]... [--all]\n"
                        "location route FILE [--speed M/S] [--device D]... [--all]"),
         QStringLiteral("set, clear, or move the simulated position along a route"),
         QStringLiteral("  location set LAT,LON     set the simulated position (degrees: -90 to 90, -180 to 180)\n"
                        "  location clear           clear it\n"
                        "  location route FILE      move the device along a GPX or GeoJSON route\n\n"
                        "Without --device they act on the workspace's device; with it on that device only (the\n"
                        "workspace keeps its own). --device again names more devices, all at once; --all acts on\n"
                        "every device of the workspace. Each device is told apart in the reply: one that fails\n"
                        "does not hide the others that took it. Needs a running window.\n\nOptions:\n") +
             deviceOption +
             QStringLiteral("  --all            every device of the workspace (not with --device)\n") +
             QStringLiteral("  --speed M/S      route speed in metres per second, from 0.1 to 300 (default 1.4,\n"
                            "                   walking pace)\n") +
             commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("success"))},
        {QStringLiteral("diagnose"), QStringLiteral("diagnose [--output FILE] [--with-titles]"),
         QStringLiteral("write one JSON report of this Mac's setup and the windows and menus the workspace reads"),
         QStringLiteral("Writes one JSON report: the setup facts, where xcode-select points, the iOS runtimes, the\n"
                        "screens, Safari's menu bar down to the Develop menu's device submenus and their pages,\n"
                        "and the windows of Safari and the Simulator with their frames. It opens the Develop\n"
                        "menu and each device's submenu to read them, then closes the menu. No page content is\n"
                        "read, and page and Safari window titles are placeholders unless --with-titles. Works\n"
                        "without a window.\n\nOptions:\n"
                        "  --output FILE    write the report to FILE instead of standard output\n"
                        "  --with-titles    keep the page titles (a report may be shared: mind what it shows)\n"
                        "  --json           changes nothing: the report is JSON\n"
                        "  -h, --help       show this page\n\n") +
             exitStatus(QStringLiteral("when the report was written"))},
        {QStringLiteral("capture"), QStringLiteral("capture [--device D] [--output DIR]"),
         QStringLiteral("a screenshot of each workspace device, with its facts, also on the clipboard"),
         QStringLiteral("Saves a screenshot of each workspace device (or of D) in the capture folder (or DIR),\n"
                        "named by the time and the device, with a facts file of the same name beside it: the\n"
                        "address, the inspected page, the device, the location, the time. The picture goes on\n"
                        "the clipboard too. Needs a running window.\n\nOptions:\n") +
             deviceOption +
             QStringLiteral("  --output DIR     save there instead of the capture folder (made when missing)\n") +
             commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("when every screenshot is saved"))},
        {QStringLiteral("record"),
         QStringLiteral("record start [--device D] [--output DIR]\n"
                        "record stop"),
         QStringLiteral("record the device's screen until record stop, a workspace stop or the limit"),
         QStringLiteral("  record start             start recording each workspace device (or D)\n"
                        "  record stop              stop, and wait until the recording's file is finished\n\n"
                        "A recording also stops by itself at the recording limit (5 minutes unless set in the\n"
                        "Capture menu), when the workspace stops and when the window quits; each time its file\n"
                        "is finished and saved with its facts beside it. Needs a running window.\n\nOptions:\n") +
             deviceOption +
             QStringLiteral("  --output DIR     save there instead of the capture folder (made when missing)\n") +
             commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("success"))},
        {QStringLiteral("certificate"),
         QStringLiteral("certificate add FILE [--device D]\n"
                        "certificate list\n"
                        "certificate remove FINGERPRINT|SUBJECT"),
         QStringLiteral("trust a development certificate authority on the devices"),
         QStringLiteral("  certificate add FILE     trust the certificate authority in FILE (PEM or DER) on the device\n"
                        "                           now, when it is booted, and at every start, so that an erased or\n"
                        "                           new device trusts it too. Its subject, SHA-256 fingerprint and\n"
                        "                           expiry are shown first; a certificate that is not an authority\n"
                        "                           or has expired is refused.\n"
                        "  certificate list         the certificates trusted at every start, and mkcert's authority\n"
                        "                           when mkcert is installed\n"
                        "  certificate remove NAME  stop trusting it from now on (a fingerprint, or the start of one,\n"
                        "                           or a subject); devices keep it until they are erased\n\n"
                        "Works without a window.\n\nOptions:\n") +
             deviceOption + commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("success"))},
        {QStringLiteral("reset-permissions"), QStringLiteral("reset-permissions [--device D]"),
         QStringLiteral("make Safari ask for the location permission again"),
         QStringLiteral("Resets Safari's location permission on the booted device (simctl privacy ... reset\n"
                        "location com.apple.mobilesafari), so that a page asks again. Works without a window.\n\n"
                        "Options:\n") +
             deviceOption + commonOptions + QStringLiteral("\n") + exitStatus(QStringLiteral("success"))},
        {QStringLiteral("quit"), QStringLiteral("quit"), QStringLiteral("close the window as its Quit item does"),
         QStringLiteral("Closes the window as the menu's Quit does: the workspace stops first.\n\nOptions:\n") +
             commonOptions},
    };
    return commands;
}

// Compares the exact name, case included, so "record" is found but "Record" and "record start" are
// not. An unknown or empty name gives nullopt, which leaves the reply to the caller. The result is
// a copy, independent of the table.
std::optional<CommandHelp> CommandHelp::find(const QString& name)
{
    for (const CommandHelp& command : all()) {
        if (command.name == name)
            return command;
    }
    return std::nullopt;
}

// Joins three parts: the usage lines, one block of rows per table entry, and a fixed tail on the
// general options. A new entry in all() appears in the middle part by itself; the tail has to be
// edited by hand.
QString CommandHelp::overview()
{
    QString text = usageLines + QStringLiteral("\nWithout a command, opens the workspace window. Commands drive the "
                                               "running window (one per user):\n");
    for (const CommandHelp& command : all()) {
        // Each line of a synopsis is one form of the command and gets a row of its own. The split
        // keeps empty parts, so a line break at the end of a synopsis would print an empty row.
        const QStringList forms = command.synopsis.split(QLatin1Char('\n'));
        for (qsizetype index = 0; index < forms.size(); ++index) {
            const QString form = QStringLiteral("  ") + forms[index];
            // Only the first form carries the summary; further forms stand alone below it and may
            // be any length. Padding to 48 plus one space starts the summary after 49 characters:
            // "  stop" is 6 long and gets 42 spaces, then the one. The longest first form, that of
            // start, is exactly 48 with its indent, so the extra space is all that separates it
            // from its summary. A longer one is not cut off but pushes its summary out of the
            // column, so the width would have to grow with it.
            text += (index == 0 ? form.leftJustified(48) + QStringLiteral(" ") + command.summary : form) +
                    QLatin1Char('\n');
        }
    }
    // The sentence on commands that need no running window repeats what their own entries say with
    // "Works without a window", so the two have to be changed together. The same goes for the exit
    // statuses, which are written out here and not taken from exitStatus().
    return text +
           QStringLiteral(
               "\n"
               "devices, projects, check, certificate, reset-permissions and diagnose work without a running\n"
               "window.\n"
               "'sandlark COMMAND --help' shows a command's options. Progress goes to standard error, the\n"
               "outcome to standard output; --json prints the outcome as one JSON object. Exit status: 0\n"
               "success, 1 failure, 2 usage error.\n"
               "\n"
               "Options:\n"
               "  --host                      use this machine's own platform\n"
               "  --simulated-mac[=FILE]      use the simulated Mac (state in FILE, or in the per-user application\n"
               "                              data folder)\n"
               "  --screenshot FILE           render the window into a PNG file after the first setup check and\n"
               "                              device refresh, then exit\n"
               "  --json                      print the outcome of a command as JSON\n"
               "  --output DIR                where capture and record start save, instead of the capture folder\n"
               "  -h, --help                  show this help\n"
               "  -V, --version               show the version\n");
}

// Gives the usage rows, a blank line, then the details as they stand. The rows come from the same
// synopsis that overview() prints, so the two cannot disagree on a command's forms.
QString CommandHelp::page() const
{
    QString forms;
    // An empty `forms` marks the first pass, since each pass appends at least the prefix and a
    // line break. Both prefixes are 16 characters wide, which lines up the commands: for record,
    // "Usage: sandlark record start ..." stands above "       sandlark record stop".
    for (const QString& form : synopsis.split(QLatin1Char('\n')))
        forms += (forms.isEmpty() ? QStringLiteral("Usage: sandlark ") : QStringLiteral("       sandlark ")) + form +
                 QLatin1Char('\n');
    return forms + QLatin1Char('\n') + details;
}

// The short form without the command table: it shows the ways to call the program and points to
// --help for the rest.
QString CommandHelp::synopsisLines()
{
    return usageLines + QStringLiteral("Run 'sandlark --help' for the commands and options.\n");
}

} // namespace sandlark
