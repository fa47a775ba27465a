#include "fuzz/FuzzTargets.h"

#include "core/AccessibilityMenuNode.h"
#include "core/SafariMenuTargetParser.h"

#include <QStringList>

namespace sandlark::fuzz {

namespace {

// A menu tree from text: the first line names the device; every further line is one element, its
// depth the number of leading tabs (at most one deeper than the line before), "-" before the title
// marks it disabled. Built with an explicit stack: inputs may nest deeply.
AccessibilityMenuNode menuFrom(const QStringList& lines)
{
    AccessibilityMenuNode root(QStringLiteral("root"), QStringLiteral("Develop"), true);
    QList<AccessibilityMenuNode*> path{&root};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        qsizetype depth = 0;
        while (depth < line.size() && line[depth] == QLatin1Char('\t'))
            ++depth;
        line = line.mid(depth);
        depth = std::min(depth, path.size() - 1);
        path.resize(depth + 1);
        const bool enabled = !line.startsWith(QLatin1Char('-'));
        AccessibilityMenuNode& parent = *path.last();
        parent.children.append(AccessibilityMenuNode(QString::number(i) + QLatin1Char('|') + line,
                                                     enabled ? line : line.mid(1), enabled));
        path.append(&parent.children.last());
    }
    return root;
}

} // namespace

// Safari's Develop menu: the pages listed for a device have trimmed, non-empty titles and their paths
// lead from the device's item (empty when the item is itself the page) to an enabled leaf.
void developMenuTarget(const QByteArray& input)
{
    const QStringList lines = QString::fromUtf8(input).split(QLatin1Char('\n'));
    const AccessibilityMenuNode root = menuFrom(lines);
    for (const SafariTarget& target : SafariMenuTargetParser::targets(root, lines.first())) {
        require(!target.title.isEmpty() && target.title == target.title.trimmed(), "titles are trimmed");
        for (const int index : target.menuPath)
            require(index >= 0, "menu paths hold child indices");
    }
}

} // namespace sandlark::fuzz
