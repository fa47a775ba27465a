#include "core/AccessibilityMenuNode.h"

#include <utility>
#include <vector>

namespace sandlark {

AccessibilityMenuNode::AccessibilityMenuNode(QString id, QString title, bool isEnabled,
                                             QList<AccessibilityMenuNode> children)
    : id(std::move(id)), title(std::move(title)), isEnabled(isEnabled), children(std::move(children))
{
}

AccessibilityMenuNode::~AccessibilityMenuNode()
{
    // A list still shared with another copy of the tree is only released by the member's destructor.
    if (children.isEmpty() || !children.isDetached())
        return;
    // Each node taken from `pending` hands its children over before it dies, so no destructor here
    // ever destroys a list of its own.
    QList<AccessibilityMenuNode> pending = std::exchange(children, {});
    while (!pending.isEmpty()) {
        AccessibilityMenuNode node = pending.takeLast();
        if (node.children.isDetached())
            pending.append(std::exchange(node.children, {}));
    }
}

bool AccessibilityMenuNode::operator==(const AccessibilityMenuNode& other) const
{
    std::vector<std::pair<const AccessibilityMenuNode*, const AccessibilityMenuNode*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->id != right->id || left->title != right->title || left->isEnabled != right->isEnabled
            || left->children.size() != right->children.size())
            return false;
        if (left->children.constData() == right->children.constData())
            continue; // the same shared list
        for (qsizetype i = 0; i < left->children.size(); ++i)
            pending.emplace_back(&left->children.at(i), &right->children.at(i));
    }
    return true;
}

} // namespace sandlark
