#pragma once

#include <vector>

#include <QString>

namespace db {
class Connection;
}

namespace exchange {

struct AlbumNode {
    qint64 id = 0;
    qint64 parentId = 0;
    QString name;
    QString remark;
    int depth = 0;  // 0 for the top album
};

// The album topId and, with subAlbums, every album below it, in the navigation tree's order:
// depth-first, each album before its children, siblings by name as the album query sorts
// them. An album reached twice (a parent cycle) is taken once. Empty when topId is no album.
std::vector<AlbumNode> albumsToWrite(db::Connection& library, qint64 topId, bool subAlbums);

}  // namespace exchange
