#pragma once

// The album tree as the program draws it, for tests above the albums layer.
//
//   testsupport::bindAlbumTree(maker, tree, &library.ADOQuery1());
//   maker.BuildTree(QStringLiteral("0"));

class QTreeWidget;
class TTreeMaker;

namespace db {
class Query;
}

namespace testsupport {

// Sets maker to draw the Album rows of albums (captions from name, nodes by id under
// parent_id) into tree.
void bindAlbumTree(TTreeMaker& maker, QTreeWidget* tree, db::Query* albums);

}  // namespace testsupport
