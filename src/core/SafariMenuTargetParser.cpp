#include "core/SafariMenuTargetParser.h"

#include "core/TextComparison.h"

#include <array>
#include <vector>

namespace sandlark::SafariMenuTargetParser {
namespace {

// Entries must be lower case, as they are searched for in lower-cased titles. A match anywhere in
// the title counts.
constexpr std::array<QStringView, 6> excludedTitles{
    u"connect via network", u"automatically show web inspector", u"automatically pause",
    u"service workers",     u"home screen web apps",             u"extensions",
};

} // namespace

bool isSafariOwnItem(const QString& title)
{
    const QString normalised = title.trimmed().toLower();
    for (const QStringView fragment : excludedTitles) {
        if (normalised.contains(fragment))
            return true;
    }
    return false;
}

namespace {

// Depth-first, pre-order, with an explicit stack: menus come from outside and may be arbitrarily deep.
const AccessibilityMenuNode* firstNode(const AccessibilityMenuNode& root, const QString& deviceName)
{
    std::vector<const AccessibilityMenuNode*> pending{&root};
    while (!pending.empty()) {
        const AccessibilityMenuNode* node = pending.back();
        pending.pop_back();
        if (localizedCaseInsensitiveContains(node->title, deviceName))
            return node;
        // Pushed from last to first so that the first child is popped next, which gives pre-order.
        for (qsizetype i = node->children.size(); i-- > 0;)
            pending.push_back(&node->children.at(i));
    }
    return nullptr;
}

// Records the node if it is an inspectable leaf; tells whether its children are to be visited.
bool visit(const AccessibilityMenuNode& node, const QList<int>& path, QList<SafariTarget>& results)
{
    if (isSafariOwnItem(node.title))
        return false;
    if (!node.children.isEmpty())
        return true;
    const QString title = node.title.trimmed();
    if (!title.isEmpty() && node.isEnabled)
        results.append(SafariTarget{node.id, title, path});
    return false;
}

void collectInspectableLeaves(const AccessibilityMenuNode& deviceNode, QList<SafariTarget>& results)
{
    struct Frame {
        const AccessibilityMenuNode* node;
        qsizetype nextChild;
    };
    QList<int> path;
    std::vector<Frame> frames;
    // A device node without children is judged as a leaf itself and, if recorded, has an empty
    // path.
    if (visit(deviceNode, path, results))
        frames.push_back({&deviceNode, 0});
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.nextChild == top.node->children.size()) {
            frames.pop_back();
            // The device node's own frame added no index to the path, so there is none to remove
            // when it goes.
            if (!frames.empty())
                path.removeLast();
            continue;
        }
        // Advanced before the push below, which may move the frames in memory and leave `top`
        // dangling; `child` points into the menu tree and stays valid.
        const qsizetype index = top.nextChild++;
        const AccessibilityMenuNode& child = top.node->children.at(index);
        path.append(int(index));
        // A node that is entered keeps its index in the path until its frame is popped; for others
        // it is removed at once.
        if (visit(child, path, results))
            frames.push_back({&child, 0});
        else
            path.removeLast();
    }
}

} // namespace

QList<SafariTarget> targets(const AccessibilityMenuNode& root, const QString& deviceName)
{
    QList<SafariTarget> results;
    if (const AccessibilityMenuNode* deviceNode = firstNode(root, deviceName))
        collectInspectableLeaves(*deviceNode, results);
    return results;
}

} // namespace sandlark::SafariMenuTargetParser
