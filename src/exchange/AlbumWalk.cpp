/*
 * Loads every album once, groups them by parent with siblings in name order, and walks from topId
 * depth-first with an explicit stack, setting each child's depth from its parent.
 */
#include "exchange/AlbumWalk.h"

#include <QHash>
#include <QSet>

#include "platform/db/Cursor.h"

namespace exchange {

std::vector<AlbumNode> albumsToWrite(db::Connection& library, qint64 topId, bool subAlbums) {
    QHash<qint64, QList<AlbumNode>> children;
    AlbumNode top;
    bool found = false;
    {
        // Sorting by name in the query gives each parent's child list its sibling order.
        db::Cursor rows(library, QStringLiteral("select id, parent_id, name, remark from Album order by name ASC"));
        while (rows.next()) {
            const AlbumNode node{rows.integer(0), rows.integer(1), rows.text(2), rows.text(3), 0};
            if (node.id == topId) {
                top = node;
                found = true;
            }
            children[node.parentId].append(node);
        }
    }
    std::vector<AlbumNode> result;
    if (!found) return result;
    QSet<qint64> taken;
    // Depth-first with an explicit stack: children pushed in reverse so the first comes out first.
    std::vector<AlbumNode> stack{top};
    while (!stack.empty()) {
        AlbumNode node = stack.back();
        stack.pop_back();
        // The taken set keeps an album reached again through a cycle from being written twice.
        if (taken.contains(node.id)) continue;
        taken.insert(node.id);
        result.push_back(node);
        // Without subAlbums the walk ends after the top album.
        if (!subAlbums) break;
        const QList<AlbumNode>& below = children.value(node.id);
        for (auto it = below.crbegin(); it != below.crend(); ++it) {
            AlbumNode child = *it;
            child.depth = node.depth + 1;
            stack.push_back(child);
        }
    }
    return result;
}

}  // namespace exchange
