/*
 * Gathers a JSON report on the setup, the tools, the screens and the accessibility trees of Safari
 * and the Simulator. collect() awaits the setup probe and two command line tools in turn, then has
 * the trees read on its one worker thread. Reading Safari's tree is not passive: it presses the
 * Develop menu and its submenus open and cancels the menu afterwards. One TreeWriter counts the
 * elements of both applications against a shared limit, and without titles the written JSON is
 * renamed before it goes into the report.
 */
#include "app/DiagnosticReport.h"

#include "core/AccessibilityMenuNode.h"
#include "core/Error.h"
#include "core/SafariMenuTargetParser.h"
#include "core/TextComparison.h"
#include "platform/ScreenSnapshot.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace sandlark {

namespace {

const QString safariBundleIdentifier = QStringLiteral("com.apple.Safari");
const QString simulatorBundleIdentifier = QStringLiteral("com.apple.iphonesimulator");
const QString developMenuTitle = QStringLiteral("Develop");
// A device's submenu: the device item, its menu, the pages, and what a page may group below it.
constexpr int deviceSubmenuDepth = 4;

QJsonArray rectArray(const Rect& rect)
{
    return QJsonArray{rect.x, rect.y, rect.width, rect.height};
}

// Writes elements until the report holds `DiagnosticReport::elementLimit` of them.
class TreeWriter {
public:
    explicit TreeWriter(const AXSupport& ax) : m_ax(ax) {}

    int written() const { return m_written; }
    bool truncated() const { return m_truncated; }

    // Asked before each element that a loop writes. The report counts as truncated only when an
    // element was turned away: a tree that ends exactly at the limit does not.
    bool hasRoom()
    {
        if (m_written < DiagnosticReport::elementLimit)
            return true;
        m_truncated = true;
        return false;
    }

    // Writes one element without its children and counts it; it does not check the limit itself.
    QJsonObject describe(const AccessibilityElement& element)
    {
        ++m_written;
        QJsonObject node;
        const std::pair<const char*, const char*> texts[] = {
            {"AXRole", "role"}, {"AXSubrole", "subrole"}, {"AXTitle", "title"}, {"AXDescription", "description"}};
        for (const auto& [attribute, key] : texts) {
            const QString text = m_ax.string(element, QString::fromLatin1(attribute));
            if (!text.isEmpty())
                node.insert(QLatin1String(key), text);
        }
        if (const std::optional<double> enabled = m_ax.number(element, QStringLiteral("AXEnabled")))
            node.insert(QStringLiteral("enabled"), *enabled != 0);
        // Counts the direct children even where they are not written, so a reader can see where
        // the tree was cut.
        node.insert(QStringLiteral("childCount"), m_ax.children(element).size());
        const auto position = m_ax.accessibility().copyAttributeValue(element, QStringLiteral("AXPosition"));
        if (const Point* point = position ? std::get_if<Point>(&*position) : nullptr)
            node.insert(QStringLiteral("position"), QJsonArray{point->x, point->y});
        const auto size = m_ax.accessibility().copyAttributeValue(element, QStringLiteral("AXSize"));
        if (const Size* extent = size ? std::get_if<Size>(&*size) : nullptr)
            node.insert(QStringLiteral("size"), QJsonArray{extent->width, extent->height});
        return node;
    }

    // The element and up to `depth` levels below it.
    QJsonObject write(const AccessibilityElement& element, int depth)
    {
        // The parent is written and counted before its children, so a branch cut by the limit
        // still has its upper levels. At depth 0 the "children" key is absent, which differs from
        // an empty list, and this cut does not set truncated().
        QJsonObject node = describe(element);
        if (depth <= 0)
            return node;
        QJsonArray children;
        for (const AccessibilityElement& child : m_ax.children(element)) {
            if (!hasRoom())
                break;
            children.append(write(child, depth - 1));
        }
        node.insert(QStringLiteral("children"), children);
        return node;
    }

private:
    const AXSupport& m_ax;
    int m_written = 0;
    bool m_truncated = false;
};

// The title, or the description for elements without a title; renaming and page finding both rely
// on this one choice.
QString labelOf(const QJsonObject& node)
{
    const QString title = node.value(QLatin1String("title")).toString();
    return title.isEmpty() ? node.value(QLatin1String("description")).toString() : title;
}

// The written tree as the workspace's snapshot of a menu sees it.
AccessibilityMenuNode menuNode(const QJsonObject& node, const QStringList& path)
{
    // Nodes are identified by position as well as label: the third child of the first child,
    // labelled "A", gets the id "0.2|A", so equal labels stay apart. The positions are those in
    // the written array, which TitleHider walks in the same way. A node without an "enabled" key
    // counts as enabled.
    QList<AccessibilityMenuNode> children;
    const QJsonArray written = node.value(QLatin1String("children")).toArray();
    for (qsizetype index = 0; index < written.size(); ++index)
        children.append(menuNode(written[index].toObject(), path + QStringList{QString::number(index)}));
    const QString label = labelOf(node);
    return AccessibilityMenuNode(path.join(QLatin1Char('.')) + QLatin1Char('|') + label, label,
                                 node.value(QLatin1String("enabled")).toBool(true), children);
}

// Below a device's item, what the workspace would offer as pages becomes "Page 1", "Page 2", ... and any
// other labelled item "Item 1", ... (service workers and web apps name sites too); Safari's own settings and
// groups keep their titles, which tell them apart from pages.
struct TitleHider {
    QList<QList<int>> pages;
    int otherCount = 0;

    void hide(QJsonObject& node, const QList<int>& path)
    {
        const QString label = labelOf(node);
        // With pages {0,1} and {0,3}, the node at {0,3} has index 1 and becomes "Page 2". A node
        // off the list is renamed only if it has a label, is not Safari's own item and is not the
        // root, whose empty path marks the item that hiding started from.
        const qsizetype page = pages.indexOf(path);
        if (page >= 0)
            retitle(node, QStringLiteral("Page %1").arg(page + 1));
        else if (!path.isEmpty() && !label.isEmpty() && !SafariMenuTargetParser::isSafariOwnItem(label))
            retitle(node, QStringLiteral("Item %1").arg(++otherCount));
        // The array and its objects are copies, so each renamed child has to be put back into the
        // array, and the array into the node.
        QJsonArray children = node.value(QLatin1String("children")).toArray();
        for (qsizetype index = 0; index < children.size(); ++index) {
            QJsonObject child = children[index].toObject();
            hide(child, path + QList<int>{int(index)});
            children[index] = child;
        }
        if (!children.isEmpty())
            node.insert(QStringLiteral("children"), children);
    }

    static void retitle(QJsonObject& node, const QString& title)
    {
        node.insert(QStringLiteral("title"), title);
        // labelOf() accepts the description as a label too, so the old name could still stand
        // there.
        node.remove(QStringLiteral("description"));
    }
};

void hidePageTitles(QJsonObject& deviceItem)
{
    TitleHider hider;
    // The pages have to be found while the real labels are still in the tree; hide() then
    // overwrites them. A new TitleHider for each call starts the numbers at 1 again for each
    // submenu.
    for (const SafariTarget& page : SafariMenuTargetParser::targets(menuNode(deviceItem, {}), labelOf(deviceItem)))
        hider.pages.append(page.menuPath);
    hider.hide(deviceItem, {});
}

// The Develop item and its menu, with each device's submenu opened and written down to its pages.
QJsonObject developTree(const AXSupport& ax, TreeWriter& writer, const AccessibilityElement& developItem,
                        bool withTitles)
{
    // Pressed before the read so that the menu is open while its entries are walked; the result is
    // not checked, and the entries are read either way.
    ax.perform(developItem, QStringLiteral("AXPress"));
    QJsonObject node = writer.describe(developItem);
    QJsonArray menus;
    for (const AccessibilityElement& menu : ax.children(developItem)) {
        // Running out of room leaves only the loops, so the AXCancel at the end still runs.
        if (!writer.hasRoom())
            break;
        QJsonObject menuObject = writer.describe(menu);
        QJsonArray entries;
        for (const AccessibilityElement& entry : ax.children(menu)) {
            if (!writer.hasRoom())
                break;
            // Only an item with a submenu is pressed: it opens the submenu; any other would run a command.
            if (ax.children(entry).isEmpty()) {
                entries.append(writer.describe(entry));
                continue;
            }
            // Any entry with a submenu gets here, whether or not it names a device, and its titles
            // are hidden in the same way.
            ax.perform(entry, QStringLiteral("AXPress"));
            QJsonObject submenu = writer.write(entry, deviceSubmenuDepth);
            if (!withTitles)
                hidePageTitles(submenu);
            entries.append(submenu);
        }
        menuObject.insert(QStringLiteral("children"), entries);
        menus.append(menuObject);
    }
    node.insert(QStringLiteral("children"), menus);
    // Meant to close the menu that the first press opened; the call's result goes into the report.
    node.insert(QStringLiteral("cancelled"), ax.perform(developItem, QStringLiteral("AXCancel")));
    return node;
}

QJsonObject windowsOf(const AXSupport& ax, TreeWriter& writer, const AccessibilityElement& application,
                      bool hideTitles)
{
    QJsonArray windows;
    // Separate counters: an inspector, another window and a second inspector become Page 1, Window
    // 1 and Page 2. These page numbers follow the order of the windows and are not tied to those
    // in the menus.
    int inspectors = 0;
    int others = 0;
    for (const AccessibilityElement& window : ax.windows(application)) {
        if (!writer.hasRoom())
            break;
        QJsonObject node = writer.describe(window);
        if (hideTitles) {
            const bool inspector = ax.isWebInspectorWindow(window);
            node.insert(QStringLiteral("title"), inspector ? QStringLiteral("Web Inspector \u2014 Page %1").arg(++inspectors)
                                                           : QStringLiteral("Window %1").arg(++others));
            node.remove(QStringLiteral("description"));
        }
        windows.append(node);
    }
    return QJsonObject{{QStringLiteral("windows"), windows}};
}

QJsonObject safariTree(const AXSupport& ax, TreeWriter& writer, bool withTitles)
{
    const std::optional<AccessibilityElement> application = ax.application(safariBundleIdentifier);
    if (!application)
        return QJsonObject{{QStringLiteral("running"), false}};
    // windowsOf() takes the opposite flag, hence the negation. The windows are written first and
    // use up room before the menus do.
    QJsonObject safari = windowsOf(ax, writer, *application, !withTitles);
    safari.insert(QStringLiteral("running"), true);
    if (const std::optional<AccessibilityElement> menuBar = ax.element(*application, QStringLiteral("AXMenuBar"))) {
        QJsonObject bar = writer.describe(*menuBar);
        QJsonArray items;
        for (const AccessibilityElement& item : ax.children(*menuBar)) {
            if (!writer.hasRoom())
                break;
            items.append(localizedCaseInsensitiveEquals(ax.label(item), developMenuTitle)
                             ? developTree(ax, writer, item, withTitles)
                             : writer.describe(item));
        }
        bar.insert(QStringLiteral("children"), items);
        safari.insert(QStringLiteral("menuBar"), bar);
    }
    return safari;
}

QJsonObject simulatorTree(const AXSupport& ax, TreeWriter& writer)
{
    // Shares the writer with Safari, which is read first: if Safari used up the limit, the window
    // list here stays empty.
    const std::optional<AccessibilityElement> application = ax.application(simulatorBundleIdentifier);
    if (!application)
        return QJsonObject{{QStringLiteral("running"), false}};
    // The Simulator's window titles name devices and runtimes, not pages.
    QJsonObject simulator = windowsOf(ax, writer, *application, false);
    simulator.insert(QStringLiteral("running"), true);
    return simulator;
}

QJsonObject setupFacts(const SetupFacts& facts)
{
    QJsonObject object{
        {QStringLiteral("appleSilicon"), facts.isAppleSilicon},
        {QStringLiteral("macOS"), QStringLiteral("%1.%2").arg(facts.macOSMajorVersion).arg(facts.macOSMinorVersion)},
        {QStringLiteral("simctlAvailable"), facts.simctlAvailable},
        {QStringLiteral("accessibilityTrusted"), facts.accessibilityTrusted},
        {QStringLiteral("accessibilityGrantedBefore"), facts.accessibilityGrantedBefore},
    };
    object.insert(QStringLiteral("xcode"), facts.xcodeVersion ? QJsonValue(*facts.xcodeVersion) : QJsonValue());
    object.insert(QStringLiteral("availableIOSRuntimes"),
                  facts.availableIOSRuntimeCount ? QJsonValue(*facts.availableIOSRuntimeCount) : QJsonValue());
    if (facts.unreadableReason)
        object.insert(QStringLiteral("unreadable"), *facts.unreadableReason);
    return object;
}

// The program's output, or why there is none.
Task<QJsonObject> runTool(CommandRunning& runner, QString program, QStringList arguments)
{
    std::optional<ProcessResult> result;
    QString failure;
    // Only an Error becomes text here; any other exception goes on to the caller. Callers
    // recognize success by the "output" key: an Error gives "error" alone, and a non-zero exit
    // gives "error" with "status".
    try {
        result = co_await runner.run(ProcessCommand(QUrl::fromLocalFile(program), arguments));
    } catch (const Error& error) {
        failure = error.description();
    }
    if (!result)
        co_return QJsonObject{{QStringLiteral("error"), failure}};
    if (result->terminationStatus != 0)
        co_return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(result->standardError).trimmed()},
                              {QStringLiteral("status"), result->terminationStatus}};
    co_return QJsonObject{{QStringLiteral("output"), QString::fromUtf8(result->standardOutput)}};
}

} // namespace

DiagnosticReport::DiagnosticReport(Sources sources) : m_sources(std::move(sources))
{
    // One thread runs the tree reads of overlapping collect() calls one after another, so they do
    // not open and cancel the same menus at once.
    m_worker.setMaxThreadCount(1);
}

Task<QJsonObject> DiagnosticReport::xcodeSelectPath()
{
    const QStringList arguments{QStringLiteral("-p")};
    QJsonObject answer = co_await runTool(m_sources.runner, m_sources.xcodeSelect, arguments);
    // Success swaps "output" for "path", without the line end the tool prints; an error answer is
    // passed on as it is.
    if (answer.contains(QLatin1String("output")))
        co_return QJsonObject{{QStringLiteral("path"), answer.take(QLatin1String("output")).toString().trimmed()}};
    co_return answer;
}

Task<QJsonObject> DiagnosticReport::runtimes()
{
    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"),
                                QStringLiteral("runtimes")};
    QJsonObject answer = co_await runTool(m_sources.runner, m_sources.xcrun, arguments);
    if (!answer.contains(QLatin1String("output")))
        co_return answer;
    // Output that is not valid JSON gives an empty object, and so an empty "runtimes" list rather
    // than an error.
    const QJsonDocument listing = QJsonDocument::fromJson(answer.value(QLatin1String("output")).toString().toUtf8());
    QJsonArray kept;
    for (const QJsonValue runtime : listing.object().value(QLatin1String("runtimes")).toArray()) {
        QJsonObject entry;
        for (const char* key : {"name", "version", "buildversion", "identifier", "isAvailable"}) {
            const QJsonValue value = runtime.toObject().value(QLatin1String(key));
            if (!value.isUndefined())
                entry.insert(QLatin1String(key), value);
        }
        kept.append(entry);
    }
    co_return QJsonObject{{QStringLiteral("runtimes"), kept}};
}

QJsonObject DiagnosticReport::accessibilityTrees(bool withTitles) const
{
    ScreenSnapshot screens(m_sources.screens);
    const AXSupport ax(m_sources.accessibility, m_sources.applications, screens);
    // One writer for both applications, so elementCount and truncated cover both trees and are
    // read after them.
    TreeWriter writer(ax);
    QJsonObject trees{{QStringLiteral("trusted"), ax.isProcessTrusted()}};
    trees.insert(QStringLiteral("safari"), safariTree(ax, writer, withTitles));
    trees.insert(QStringLiteral("simulator"), simulatorTree(ax, writer));
    trees.insert(QStringLiteral("elementCount"), writer.written());
    trees.insert(QStringLiteral("truncated"), writer.truncated());
    return trees;
}

Task<QJsonObject> DiagnosticReport::collect(bool withTitles)
{
    QJsonObject report{
        {QStringLiteral("format"), QLatin1String(format)},
        {QStringLiteral("formatVersion"), formatVersion},
        {QStringLiteral("platform"), m_sources.platform},
        {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("withTitles"), withTitles},
    };
    // The trees record their own check later, so "trusted" there can differ from the setup's value
    // if the permission changes meanwhile.
    const bool trusted = m_sources.accessibility.isProcessTrusted();
    const SetupFacts facts = co_await m_sources.probe.facts(trusted, std::nullopt);
    report.insert(QStringLiteral("setup"), setupFacts(facts));
    // The steps run in turn, and a tool that fails leaves its "error" in its own section without
    // stopping the rest.
    const QJsonObject developerFolder = co_await xcodeSelectPath();
    report.insert(QStringLiteral("xcodeSelect"), developerFolder);
    const QJsonObject installed = co_await runtimes();
    report.insert(QStringLiteral("runtimes"), installed);

    QJsonArray screens;
    for (const Screen& screen : m_sources.screens.screens())
        screens.append(QJsonObject{{QStringLiteral("name"), screen.name},
                                   {QStringLiteral("frame"), rectArray(screen.frame)},
                                   {QStringLiteral("visibleFrame"), rectArray(screen.visibleFrame)}});
    report.insert(QStringLiteral("screens"), screens);

    // The trees are read off the UI thread: each read waits on another application.
    auto read = [this, withTitles] { return accessibilityTrees(withTitles); };
    // The job captures `this`, so the object has to outlive it; the report is completed only after
    // the finished trees are back.
    const QJsonObject trees = co_await runInBackground(m_sources.scheduler, std::move(read), &m_worker);
    report.insert(QStringLiteral("accessibility"), trees);
    co_return report;
}

} // namespace sandlark
