/*
 * Configures a TTreeMaker to fill a tree widget from an album query, giving the query's columns
 * for captions, node ids and parent ids.
 */
#include "support/AlbumTree.h"

#include "albums/TTreeMaker.h"

namespace testsupport {

void bindAlbumTree(TTreeMaker& maker, QTreeWidget* tree, db::Query* albums) {
    maker.setTreeView(tree);
    maker.setDataSet(albums);
    maker.setCaptionField(QStringLiteral("name"));
    maker.setSonIDField(QStringLiteral("id"));
    maker.setParentIDField(QStringLiteral("parent_id"));
}

}  // namespace testsupport
