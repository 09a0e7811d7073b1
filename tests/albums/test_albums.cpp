// The album tree builder and the tree search window against a real library file: the tree a
// build gives, its ids, errors and filter handling, the find entry, and the search window's
// finding, selecting and notification rules on real widgets.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "albums/RadioGroup.h"
#include "albums/TTreeMaker.h"
#include "albums/TfrmFindTree.h"
#include "albums/TfrmProgressForm.h"
#include "albums/TreeError.h"
#include "albums/TreeHooks.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "support/TestLibrary.h"
#include "ui/Dialogs.h"

namespace {

// The default album query. Siblings in the built tree follow the order of the dataset's rows, so
// sorting by name here is what gives name order. Rows with equal names keep whatever order the SQL
// leaves them in.
const QString kAlbumSql = QStringLiteral("Select * from Album order by name ASC");

// 家庭(4) > 家庭聚会ABC(5); Äpfel(6); Holiday(1) > beach(2), Mountain(3). In the library's
// name order (Chinese before letters, case and accents second) the tree in depth-first order
// is: 家庭, 家庭聚会ABC, Äpfel, Holiday, beach, Mountain.
const QString kSearchRows =
    QStringLiteral("1:Holiday:0;2:beach:1;3:Mountain:1;4:家庭:0;5:家庭聚会ABC:4;6:Äpfel:0");

// Runs `call` and returns the message of the TreeError it throws. Any other exception type passes
// through to the test. A call that returns normally gives "<no error>", so comparing it with an
// expected message fails visibly instead of matching nothing.
QString albumError(const std::function<void()>& call) {
    try {
        call();
    } catch (const albums::TreeError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Walks every node depth first, including children of collapsed nodes. Returns the first node
// whose caption matches, so with repeated captions the earliest in depth-first order wins. Returns
// null when no node matches.
QTreeWidgetItem* nodeByCaption(QTreeWidget* tree, const QString& caption) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption) return *it;
    return nullptr;
}

// Counts nodes at every depth, not only the top level. This lets a test check that each node in
// the view was announced exactly once.
int countNodes(QTreeWidget* tree) {
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

// Keeps only the actions named as the find entry. A second installation of the entry would show up
// here as a list of two.
QList<QAction*> findEntries(const QList<QAction*>& actions) {
    QList<QAction*> found;
    for (QAction* a : actions)
        if (a->objectName() == QStringLiteral("mniAutoFindTree")) found << a;
    return found;
}

}  // namespace

class TestAlbums final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The query is built on this connection and must go before it. The builder refers to both the
    // tree and the query. Each reset in this class follows that dependency order.
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<TTreeMaker> m_maker;
    // Message-box requests captured by recordDialogs, cleared after every test function.
    QList<ui::dialogs::Request> m_requests;

    // A fresh library whose Album table holds `rows`: "id:name:parent;..." ("null" for a NULL
    // parent), and the album query opened on it.
    void makeLibrary(const QString& rows, const QString& sql = kAlbumSql) {
        // The query holds a raw pointer to the connection it was created with. It is reset first
        // so it never outlives that connection.
        m_query.reset();
        m_conn.reset();
        // Every call rebuilds the same file in the temporary directory, so each test starts from
        // an empty Album table.
        const QString path = m_dir.filePath(QStringLiteral("lib.pmd"));
        QVERIFY(testsupport::makeEmptyLibrary(path));
        m_conn = std::make_unique<db::Connection>();
        // The read-write connection prefix followed directly by the file path.
        m_conn->setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        m_conn->open();
        // SkipEmptyParts lets an empty `rows` insert nothing and tolerates a trailing ';'. Each
        // row is "id:name:parent". Only the name is quoted; the parent is pasted in as written, so
        // "null" becomes SQL NULL. For example, "2:Lost:99" inserts values (2, 'Lost', 99).
        for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u':');
            m_conn->execute(
                QStringLiteral("insert into Album(id, name, parent_id) values (%1, %2, %3)")
                    .arg(f[0], db::quoted(f[1]), f[2]));
        }
        // Opened only after all inserts, so the query sees every row. A custom `sql` can change
        // the ordering or add rows through a union.
        m_query = std::make_unique<db::Query>(m_conn.get());
        m_query->setSql(sql);
        m_query->open();
    }

    // A builder wired the way the main window wires its own.
    void makeBuilder() {
        // The tree stays hidden unless a test shows it; the tests that click or press keys show it
        // themselves.
        m_tree = std::make_unique<QTreeWidget>();
        m_tree->setHeaderHidden(true);
        m_maker = std::make_unique<TTreeMaker>();
        m_maker->setTreeView(m_tree.get());
        m_maker->setDataSet(m_query.get());
        // The caption comes from `name`, a node's own id from `id`, and its parent's id from
        // `parent_id`.
        m_maker->setCaptionField(QStringLiteral("name"));
        m_maker->setSonIDField(QStringLiteral("id"));
        m_maker->setParentIDField(QStringLiteral("parent_id"));
    }

    void build(const QString& rows) {
        makeLibrary(rows);
        makeBuilder();
        // The root value "0": rows whose parent_id is 0 become top-level nodes, as in "1:A:0".
        m_maker->BuildTree(QStringLiteral("0"));
    }

    // "caption#id(child,...)" for every node, siblings separated by ','.
    QString dump(QTreeWidgetItem* node) const {
        QString id;
        // GetNodeId reads the node's position in the builder's id table. It throws TreeError for a
        // node the build did not make, so dump only suits built trees.
        m_maker->GetNodeId(node, id);
        QString text = node->text(0) + u'#' + id;
        if (node->childCount() > 0) {
            QStringList children;
            for (int i = 0; i < node->childCount(); ++i) children << dump(node->child(i));
            // Children keep the view's order. For example, Travel with children Berlin(Tegel) and
            // Paris gives "Travel#1(Berlin#4(Tegel#8),Paris#3(...))".
            text += u'(' + children.join(u',') + u')';
        }
        return text;
    }
    QString dump() const {
        QStringList top;
        // Top-level nodes joined by ','. An empty tree dumps as an empty string.
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) top << dump(m_tree->topLevelItem(i));
        return top.join(u',');
    }

    // A search window on the builder's tree, the way the find entry opens it (tree only).
    TfrmFindTree* findWindow() {
        // Parented to the tree and given no builder, so FormShow sets the window up to search
        // captions only. Callers here either own the returned window or let it delete itself on
        // close.
        auto* window = new TfrmFindTree(m_tree.get());
        window->SetTreeView(m_tree.get());
        window->FormShow();
        return window;
    }

    void recordDialogs() {
        // Each dialog request is stored and answered with a default Answer, so no message box
        // waits for a user during a test.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_requests << r;
            return ui::dialogs::Answer{};
        });
    }

private slots:
    // Runs after every test function. Removing the responder stops a lambda that captures `this`
    // from being called later. The builder goes before the tree and query it refers to, and the
    // query before its connection.
    void cleanup() {
        ui::dialogs::setResponder({});
        m_requests.clear();
        m_maker.reset();
        m_tree.reset();
        m_query.reset();
        m_conn.reset();
    }

    // ---- the tree a build gives -------------------------------------------------------------

    void emptyDatasetGivesEmptyTree() {
        // No rows at all: the build adds no node, announces nothing and creates no pop-up menu or
        // find entry. Compare findEntryOpensOneWindowPerTree, where a single row is enough to get
        // the entry.
        makeLibrary(QString());
        makeBuilder();
        int added = 0;
        m_maker->setAfterAddNode([&](QObject*, QTreeWidgetItem*) { ++added; });
        m_maker->BuildTree(QStringLiteral("0"));
        QCOMPARE(m_tree->topLevelItemCount(), 0);
        QCOMPARE(added, 0);
        QVERIFY(!albums::treePopupMenu(m_tree.get()));
        QVERIFY(findEntries(m_tree->actions()).isEmpty());
        // Drawing is enabled again after the build, even though there was nothing to draw.
        QVERIFY(m_tree->updatesEnabled());
    }

    void buildsTree_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tree");
        // The order in which nodes are added, which is also the order of their positions in
        // the id table: the top level first, then below each top-level node from the last to
        // the first, depth first, the children of a node added together before any of their
        // own children.
        QTest::addColumn<QString>("added");
        // Trace of the "added" column: the top level Family, Travel; then Travel's children
        // Berlin, Paris together; then Berlin's Tegel; then Paris's Eiffel, Louvre; and last
        // Family's Kids.
        QTest::newRow("nested levels, siblings by name")
            << "1:Travel:0;2:Family:0;3:Paris:1;4:Berlin:1;5:Louvre:3;6:Kids:2;7:Eiffel:3;"
               "8:Tegel:4"
            << kAlbumSql
            << "Family#2(Kids#6),Travel#1(Berlin#4(Tegel#8),Paris#3(Eiffel#7,Louvre#5))"
            << "Family#2,Travel#1,Berlin#4,Paris#3,Tegel#8,Eiffel#7,Louvre#5,Kids#6";
        // Lost's parent 99 does not exist, LostChild hangs only from Lost, and NoParent has a NULL
        // parent. None of these can be reached from root 0, so only A and B get ids, at positions
        // 0 and 1.
        QTest::newRow("orphans left out")
            << "1:A:0;2:Lost:99;3:LostChild:2;4:B:1;5:NoParent:null" << kAlbumSql << "A#1(B#4)"
            << "A#1,B#4";
        // X and Y name each other as parent and Self names itself. None leads to 0, so none is
        // built, and the build still ends.
        QTest::newRow("cycles off the root left out")
            << "1:A:0;5:X:6;6:Y:5;7:Self:7" << kAlbumSql << "A#1"
            << "A#1";
        // With "id DESC" as the second key, Same#3 comes before Same#2 in the tree. The builder
        // keeps the dataset's order for equal captions rather than sorting them again.
        QTest::newRow("equal names keep dataset order")
            << "1:Top:0;2:Same:1;3:Same:1;4:Other:1"
            << "Select * from Album order by name ASC, id DESC"
            << "Top#1(Other#4,Same#3,Same#2)"
            << "Top#1,Other#4,Same#3,Same#2";
        // An album whose id is the root value, below an album it names again as child.
        QTest::newRow("cycle through the root value")
            << "0:Zero:5;5:Five:0" << kAlbumSql << "Five#5(Zero#0)"
            << "Five#5,Zero#0";
        // A dataset whose ids repeat: a row naming an ancestor's id is not expanded again.
        QTest::newRow("repeated id below itself")
            << "1:A:0;2:B:1;3:C:2"
            << "Select id, name, parent_id from Album union all Select 2, 'B again', 3"
            << "A#1(B#2(C#3(B again#2)))"
            << "A#1,B#2,C#3,B again#2";
    }
    void buildsTree() {
        QFETCH(QString, rows);
        QFETCH(QString, sql);
        QFETCH(QString, tree);
        QFETCH(QString, added);
        makeLibrary(rows, sql);
        makeBuilder();
        QList<QTreeWidgetItem*> nodes;
        // Checks each announcement as it happens: the sender is the builder, and the node is
        // already in the tree when it is announced.
        m_maker->setAfterAddNode([&](QObject* sender, QTreeWidgetItem* node) {
            QCOMPARE(sender, m_maker.get());
            QVERIFY(node->treeWidget() == m_tree.get());
            nodes << node;
        });
        m_maker->BuildTree(QStringLiteral("0"));
        QCOMPARE(dump(), tree);

        // Every node was announced once, in the order of the walk, and carries the position
        // its id was appended at.
        QCOMPARE(nodes.size(), countNodes(m_tree.get()));
        QStringList order;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            QString id;
            m_maker->GetNodeId(nodes[i], id);
            order << nodes[i]->text(0) + u'#' + id;
            // The UserRole value is the node's index in the id table, which equals its place in
            // the announcement order.
            QCOMPARE(nodes[i]->data(0, Qt::UserRole).toInt(), int(i));
        }
        QCOMPARE(order.join(u','), added);
        // After a build, every node that has children is expanded, which keeps deep nodes visible
        // for clicks.
        for (QTreeWidgetItemIterator it(m_tree.get()); *it; ++it)
            QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());
        QVERIFY(!albums::selectedNode(m_tree.get()));
        // The build reads the dataset through to its end and leaves it there.
        QVERIFY(m_query->eof());
    }

    // Siblings come in the library's name order: numbers by their value, Chinese by pinyin
    // (an-hui, bei-jing, cheng-du, shang-hai, xi-an, xiang-ce), Chinese before letters.
    void treeInTheLibrarysNameOrder() {
        // Name order comes from the library's collation. Under another system locale the Chinese
        // names compare differently, so the expected string would not hold.
        const QLocale::Language language = QLocale::system().language();
        if (language != QLocale::C && language != QLocale::Chinese)
            QSKIP("names sort by pinyin under a Chinese or C system locale only");
        // Among top-level nodes, 相册9 precedes 相册10 because the numbers compare by value. apple
        // precedes Zoo regardless of case.
        build(QStringLiteral("1:相册10:0;2:上海:0;3:相册9:0;4:北京:0;5:安徽:0;6:西安:4;7:成都:4;"
                             "8:相册2:4;9:Zoo:0;10:apple:0"));
        QCOMPARE(dump(), QStringLiteral("安徽#5,北京#4(成都#7,西安#6,相册2#8),上海#2,相册9#3,"
                                        "相册10#1,apple#10,Zoo#9"));
    }

    void rebuildReplacesNodesQuietly() {
        build(QStringLiteral("1:A:0;2:B:1"));
        int changes = 0;
        // The handler counts each reported change of the chosen album.
        albums::setTreeChangedHandler(m_tree.get(),
                                      [&](QTreeWidget*, QTreeWidgetItem*) { ++changes; });
        m_tree->setCurrentItem(nodeByCaption(m_tree.get(), QStringLiteral("B")));
        QCOMPARE(changes, 1);

        m_conn->execute(
            QStringLiteral("insert into Album(id, name, parent_id) values (3, 'C', 2)"));
        // Reopening the query makes it read the newly inserted row C.
        m_query->close();
        m_query->open();
        m_maker->BuildTree(QStringLiteral("0"));
        QCOMPARE(dump(), QStringLiteral("A#1(B#2(C#3))"));
        // The rebuild drops the old nodes, and with them the selection of B, without reporting
        // that loss to the handler.
        QVERIFY(!albums::selectedNode(m_tree.get()));
        QCOMPARE(changes, 1);  // the rebuild told nobody
    }

    // ---- ids and errors ---------------------------------------------------------------------

    void nodeIdsAndSelection() {
        build(QStringLiteral("1:A:0;2:B:1;3:C:0"));
        QString id = QStringLiteral("stale");
        // A null node clears the id instead of throwing. This is why `id` starts out non-empty
        // here.
        m_maker->GetNodeId(nullptr, id);
        QCOMPARE(id, QString());

        // A node the builder never made has no position, and is rejected as an album that does not
        // exist.
        QTreeWidgetItem foreign(QStringList{QStringLiteral("x")});
        QCOMPARE(albumError([&] { m_maker->GetNodeId(&foreign, id); }),
                 QStringLiteral("指定的相册不存在。"));
        // A, B and C hold positions 0 to 2, so 3 lies past the end of the id table.
        foreign.setData(0, Qt::UserRole, 3);  // one past the last position
        QCOMPARE(albumError([&] { m_maker->GetNodeId(&foreign, id); }),
                 QStringLiteral("指定的相册不存在。"));

        QCOMPARE(albumError([&] { m_maker->GetSelectedId(id); }),
                 QStringLiteral("不存在选择的相册。"));
        // A current node that is not selected is no selection.
        m_tree->setCurrentItem(m_tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        QCOMPARE(albumError([&] { m_maker->CheckSelected(); }),
                 QStringLiteral("不存在选择的相册。"));

        // selectTreeNode selects B, and GetSelectedId returns B's id as text.
        albums::selectTreeNode(m_tree.get(), nodeByCaption(m_tree.get(), QStringLiteral("B")));
        m_maker->GetSelectedId(id);
        QCOMPARE(id, QStringLiteral("2"));

        // The builder watches the tree. After the tree is destroyed, both reading a selection and
        // building report the missing tree instead of touching freed memory.
        m_tree.reset();  // a destroyed tree clears the builder's reference
        QVERIFY(!m_maker->treeView());
        QCOMPARE(albumError([&] { m_maker->GetSelectedId(id); }), QStringLiteral("导航树不存在。"));
        QCOMPARE(albumError([&] { m_maker->BuildTree(QStringLiteral("0")); }),
                 QStringLiteral("导航树不存在。"));
    }

    // A build that cannot read its rows leaves no tree and no ids from the build before.
    void closedDatasetRaisesAndEmptiesTheTree() {
        // A build with rows succeeds first, so there are nodes and ids to lose.
        build(QStringLiteral("1:A:0;2:B:1"));
        int changes = 0;
        albums::setTreeChangedHandler(m_tree.get(),
                                      [&](QTreeWidget*, QTreeWidgetItem*) { ++changes; });
        m_query->close();
        // With the query closed, reading rows throws DbError out of BuildTree. The tree has
        // already been emptied by then.
        QVERIFY_THROWS_EXCEPTION(db::DbError, m_maker->BuildTree(QStringLiteral("0")));
        QCOMPARE(m_tree->topLevelItemCount(), 0);
        QTreeWidgetItem stale(QStringList{QStringLiteral("A")});
        // Position 0 was valid before the failed build. It is rejected now because the id table
        // was cleared too.
        stale.setData(0, Qt::UserRole, 0);
        QString id;
        QCOMPARE(albumError([&] { m_maker->GetNodeId(&stale, id); }),
                 QStringLiteral("指定的相册不存在。"));
        QVERIFY(m_tree->updatesEnabled());
        // Emptying the tree during the failed build reported nothing to the handler.
        QCOMPARE(changes, 0);
    }

    // The view makes its first node current when it gains the focus, without selecting it:
    // that chooses no album. Clicks select and are reported once each; a click the veto
    // refuses puts the selection back.
    void onlySelectedNodesReachTheHandler() {
        build(kSearchRows);
        QList<QTreeWidgetItem*> changes;
        albums::setTreeChangedHandler(m_tree.get(), [&](QTreeWidget*, QTreeWidgetItem* node) {
            changes << node;
        });
        // The veto refuses only the node captioned "beach".
        albums::setTreeChangingHandler(m_tree.get(), [](QTreeWidget*, QTreeWidgetItem* node) {
            return node->text(0) != QStringLiteral("beach");
        });
        m_tree->resize(300, 300);
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        // A tab focus-in event is sent directly, so the test does not depend on which window the
        // platform activates.
        QApplication::sendEvent(m_tree.get(), &focusIn);
        QTreeWidgetItem* first = m_tree->topLevelItem(0);
        QCOMPARE(m_tree->currentItem(), first);
        QVERIFY(!albums::selectedNode(m_tree.get()));
        QVERIFY(changes.isEmpty());

        // Clicks the centre of the node's row in the viewport. This needs the node laid out and
        // visible, which the expanded tree and the shown window provide.
        const auto click = [&](const QString& caption) {
            QTreeWidgetItem* node = nodeByCaption(m_tree.get(), caption);
            QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {},
                              m_tree->visualItemRect(node).center());
            return node;
        };
        // Clicking the node that is already current still counts as a choice and is reported.
        click(first->text(0));  // the current node, now selected
        QTreeWidgetItem* mountain = click(QStringLiteral("Mountain"));
        QCOMPARE(changes, (QList<QTreeWidgetItem*>{first, mountain}));
        // The refused click reports nothing, and the selection returns to Mountain.
        click(QStringLiteral("beach"));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(albums::selectedNode(m_tree.get()), mountain);
    }

    // ---- filter mode and failures -----------------------------------------------------------

    void filterStateAfterBuild_data() {
        // True makes the builder read the whole table despite the user's filter; false builds from
        // the rows the filter lets through.
        QTest::addColumn<bool>("filterMode");
        QTest::addColumn<QString>("parentField");
        QTest::addColumn<QString>("tree");  // empty: the build fails
        // Filter mode ignores "parent_id = '0'" and builds all four rows. A missing parent column
        // makes the build throw DbError. Scan mode sees only A and D, so B and C cannot be
        // reached.
        QTest::newRow("filter mode") << true << "parent_id"
                                     << "A#1(B#2(C#3)),D#4";
        QTest::newRow("filter mode, missing column") << true << "no_such_column"
                                                     << "";
        QTest::newRow("scan mode builds from the rows the filter shows") << false << "parent_id"
                                                                         << "A#1,D#4";
    }
    void filterStateAfterBuild() {
        QFETCH(bool, filterMode);
        QFETCH(QString, parentField);
        QFETCH(QString, tree);
        makeLibrary(QStringLiteral("1:A:0;2:B:1;3:C:2;4:D:0"));
        makeBuilder();
        const QString userFilter = QStringLiteral("parent_id = '0'");
        m_query->setFilter(userFilter);
        m_query->setFiltered(true);
        m_maker->setFilterDataSet(filterMode);
        m_maker->setParentIDField(parentField);

        if (tree.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, m_maker->BuildTree(QStringLiteral("0")));
        } else {
            m_maker->BuildTree(QStringLiteral("0"));
            QCOMPARE(dump(), tree);
        }
        // Whether the build succeeds or fails, the user's filter text and flag are as they were,
        // only the two filtered rows are counted, controls are enabled and drawing is on.
        QCOMPARE(m_query->filter(), userFilter);
        QVERIFY(m_query->filtered());
        QCOMPARE(m_query->recordCount(), 2);
        QVERIFY(!m_query->controlsDisabled());
        QVERIFY(m_tree->updatesEnabled());
    }

    void failureKeepsNodesAddedSoFar() {
        makeLibrary(QStringLiteral("1:A:0;2:B:0;3:B1:2;4:B2:2;5:B3:2;6:A1:1"));
        makeBuilder();
        m_maker->setFilterDataSet(true);
        m_query->setFilter(QStringLiteral("name = 'A'"));
        // The filter is set but inactive. The checks after the failure expect exactly this
        // combination back.
        m_query->setFiltered(false);
        int calls = 0;
        m_maker->setAfterAddNode([&](QObject*, QTreeWidgetItem*) {
            // The third announcement throws. The exception leaves BuildTree unchanged, as
            // std::runtime_error.
            if (++calls == 3) throw std::runtime_error("decoration failed");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_maker->BuildTree(QStringLiteral("0")));
        // The top level, then the last top-level node's children: the third node added stays,
        // the ones after it do not.
        QCOMPARE(dump(), QStringLiteral("A#1,B#2(B1#3)"));
        // The failure still re-enables drawing and the dataset's controls.
        QVERIFY(m_tree->updatesEnabled());
        QVERIFY(!m_query->controlsDisabled());
        QCOMPARE(m_query->filter(), QStringLiteral("name = 'A'"));
        QVERIFY(!m_query->filtered());
    }

    void progressWindowDuringBuild() {
        // C's parent 9 does not exist, so four rows are visited but only three nodes are built.
        makeLibrary(QStringLiteral("1:A:0;2:B:1;3:C:9;4:D:0"));
        makeBuilder();
        m_maker->setShowProgress(true);
        QPointer<TfrmProgressForm> seen;
        int maximum = -1;
        int value = -1;
        m_maker->setAfterAddNode([&](QObject*, QTreeWidgetItem*) {
            // Looks among top-level windows for a progress form that is shown and active at the
            // moment a node is announced. The last sighting wins.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<TfrmProgressForm*>(w);
                if (!p || !p->isVisible() || !p->active()) continue;
                seen = p;
                maximum = p->bar()->maximum();
                value = p->bar()->value();
            }
        });
        m_maker->BuildTree(QStringLiteral("0"));
        QCOMPARE(dump(), QStringLiteral("A#1(B#2),D#4"));
        QCOMPARE(maximum, 4);  // one step for every row visited
        // The value was read at the last announcement (B, after A and D), when all four rows had
        // been stepped over.
        QCOMPARE(value, 4);
        // The QPointer went null, so the form was deleted before BuildTree returned.
        QVERIFY(seen.isNull());  // it was shown during the build and is gone after it

        // Without the option no progress window appears.
        m_maker->setShowProgress(false);
        bool shown = false;
        m_maker->setAfterAddNode([&](QObject*, QTreeWidgetItem*) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmProgressForm*>(w)) shown = true;
        });
        m_maker->BuildTree(QStringLiteral("0"));
        QVERIFY(!shown);
    }

    void progressFormProcessesEventsOnlyWhileActive() {
        TfrmProgressForm form;
        // The fixed size and geometry checked here are the form's layout.
        QCOMPARE(form.size(), QSize(396, 63));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form.bar()->geometry(), QRect(14, 30, 371, 21));
        QCOMPARE(form.bar()->value(), 0);
        QVERIFY(form.findChild<QLabel*>()->text() ==
                QStringLiteral("请稍候,系统正在生成相册导航树....."));
        QVERIFY(!form.active());

        bool ran = false;
        // A zero-delay timer only runs once events are processed. The flag therefore shows whether
        // a call processed events.
        QTimer::singleShot(0, &form, [&] { ran = true; });
        form.SetMax(10);
        form.SetPosition(3);
        form.StepBy(2);
        // 3 + 2 = 5. While inactive, SetMax, SetPosition and StepBy left the timer pending.
        QCOMPARE(form.bar()->value(), 5);
        QVERIFY(!ran);
        form.SetActive(true);
        // Once active, StepBy processes pending events, so the timer fires and the bar reaches 6.
        form.StepBy(1);
        QVERIFY(ran);
        QCOMPARE(form.bar()->value(), 6);
    }

    // ---- the find entry ---------------------------------------------------------------------

    void findEntryInstalledOnce() {
        makeLibrary(QStringLiteral("1:A:0"));
        makeBuilder();
        // The main window's own pop-up menu, assigned before the first build.
        QMenu popup;
        popup.addAction(QStringLiteral("新建相册"));
        popup.addAction(QStringLiteral("删除相册"));
        // Records the tree as the menu's owner component and switches the tree to a custom context
        // menu.
        albums::setTreePopupMenu(m_tree.get(), &popup);
        QCOMPARE(albums::popupComponent(&popup), m_tree.get());
        QCOMPARE(m_tree->contextMenuPolicy(), Qt::CustomContextMenu);

        m_maker->BuildTree(QStringLiteral("0"));
        // Building twice checks that the entry is not added again.
        m_maker->BuildTree(QStringLiteral("0"));
        const QList<QAction*> items = popup.actions();
        // Two entries of the menu's own, a separator, then the find entry at the bottom.
        QCOMPARE(items.size(), 4);
        QVERIFY(items[2]->isSeparator());
        QAction* entry = items[3];
        QCOMPARE(entry->objectName(), QStringLiteral("mniAutoFindTree"));
        QCOMPARE(entry->text(), QStringLiteral("查找(&F)"));
        QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QVERIFY(entry->isVisible());
        // The entry belongs to the tree and is also one of the tree's own actions. That is what
        // lets its Ctrl+F shortcut work while the tree has focus.
        QCOMPARE(entry->parent(), m_tree.get());
        QCOMPARE(findEntries(m_tree->actions()), QList<QAction*>{entry});
    }

    void findEntryWithoutMenuOrAtTop() {
        QTreeWidget tree;
        // With no menu assigned, the tree gets a new menu that it owns, holding only the entry and
        // no separator.
        TTreeMaker::InstallFindMenu(&tree, true);
        QMenu* created = albums::treePopupMenu(&tree);
        QVERIFY(created);
        QCOMPARE(created->parent(), &tree);
        QCOMPARE(created->actions().size(), 1);
        QCOMPARE(created->actions()[0]->objectName(), QStringLiteral("mniAutoFindTree"));

        QTreeWidget other;
        QMenu popup;
        popup.addAction(QStringLiteral("新建相册"));
        albums::setTreePopupMenu(&other, &popup);
        // With false on an existing menu, the entry and a separator go ahead of the menu's own
        // item. The second call adds nothing.
        TTreeMaker::InstallFindMenu(&other, false);
        TTreeMaker::InstallFindMenu(&other, false);
        const QList<QAction*> items = popup.actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->objectName(), QStringLiteral("mniAutoFindTree"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->text(), QStringLiteral("新建相册"));
    }

    void findEntryOpensOneWindowPerTree() {
        build(QStringLiteral("1:A:0"));
        QAction* entry = findEntries(m_tree->actions()).value(0);
        QVERIFY(entry);
        entry->trigger();
        // openFor finds the search window belonging to the tree. Opened from the tree, it has no
        // builder and is the tree's child.
        TfrmFindTree* window = TfrmFindTree::openFor(m_tree.get());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->treeView(), m_tree.get());
        QVERIFY(!window->treeMaker());
        QCOMPARE(window->parent(), m_tree.get());
        entry->trigger();
        // A second trigger reuses the open window rather than making another.
        QCOMPARE(m_tree->findChildren<TfrmFindTree*>().size(), 1);

        // Closed, the window is freed; the next use opens a new one.
        QPointer<TfrmFindTree> closed(window);
        window->btnCancelClick();
        // Cancelling closes the window and schedules its deletion. Handling DeferredDelete here
        // carries the deletion out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
        QVERIFY(!TfrmFindTree::openFor(m_tree.get()));
    }

    void ctrlFOpensSearchFromTree() {
        build(QStringLiteral("1:A:0"));
        m_tree->show();
        m_tree->activateWindow();
        // The entry's shortcut only fires in the active window, so the test waits for activation
        // before pressing keys.
        QVERIFY(QTest::qWaitForWindowActive(m_tree.get()));
        m_tree->setFocus();
        QTest::keyClick(m_tree.get(), Qt::Key_F, Qt::ControlModifier);
        TfrmFindTree* window = TfrmFindTree::openFor(m_tree.get());
        QVERIFY(window);
        QCOMPARE(window->treeView(), m_tree.get());
        window->close();
    }

    void showFindTreeForBuilder() {
        QWidget owner;
        makeLibrary(QStringLiteral("1:A:0;2:B:1"));
        makeBuilder();
        // The builder's parent, not the tree, becomes the window's parent. Both the builder and
        // the window are freed with `owner` at the end of this function.
        auto* maker = new TTreeMaker(&owner);
        maker->setTreeView(m_tree.get());
        TTreeMaker::ShowFindTree(maker);
        TfrmFindTree* window = TfrmFindTree::openFor(&owner);
        QVERIFY(window);
        QCOMPARE(window->treeMaker(), maker);
        QCOMPARE(window->treeView(), m_tree.get());
        QVERIFY(window->cboFindItem->isEnabled());  // ids are searchable through a builder
        // A second call reuses the window attached to the owner.
        TTreeMaker::ShowFindTree(maker);
        QCOMPARE(owner.findChildren<TfrmFindTree*>().size(), 1);
    }

    // ---- the search window ------------------------------------------------------------------

    void searchWindowControls() {
        build(kSearchRows);
        std::unique_ptr<TfrmFindTree> window(findWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("查找"));
        QCOMPARE(window->size(), QSize(448, 271));
        QCOMPARE(window->cboFindItem->count(), 2);
        QCOMPARE(window->cboFindItem->itemText(0), QStringLiteral("相册名"));
        QCOMPARE(window->cboFindItem->itemText(1), QStringLiteral("相册编号"));
        // Opened without a builder, the window can search only captions, so the choice of field is
        // disabled.
        QVERIFY(!window->cboFindItem->isEnabled());  // no builder: captions only
        QVERIFY(window->edtFindValue->text().isEmpty());
        QVERIFY(!window->chkIgnoreCase->isChecked());
        QVERIFY(window->chkLikeFind->isChecked());
        QCOMPARE(window->rgFindWay->itemIndex(), 0);
        QCOMPARE(window->rgFindArea->itemIndex(), 0);
        QCOMPARE(window->rgFindStart->itemIndex(), 0);
        QCOMPARE(window->rgFindStart->itemText(0), QStringLiteral("从当前节点开始查找"));
        QCOMPARE(window->btnFindNext->text(), QStringLiteral("下一个(&N)"));
        QCOMPARE(window->btnFind->text(), QStringLiteral("确定(&O)"));
        QVERIFY(window->btnFind->isDefault());
        QCOMPARE(window->btnCancel->text(), QStringLiteral("取消(&C)"));
        QVERIFY(window->btnFindNext->isEnabled());
        // Each control also carries its object name, so lookups by name find it.
        for (const char* name :
             {"cboFindItem", "edtFindValue", "chkIgnoreCase", "chkLikeFind", "rgFindWay",
              "rgFindArea", "rgFindStart", "btnFindNext", "btnFind", "btnCancel"})
            QVERIFY2(window->findChild<QWidget*>(QString::fromLatin1(name)), name);

        // A window with nothing to search offers no search.
        TfrmFindTree empty;
        // With no tree to search, both search buttons are disabled.
        empty.FormShow();
        QVERIFY(!empty.btnFindNext->isEnabled());
        QVERIFY(!empty.btnFind->isEnabled());
    }

    // Depth-first order of kSearchRows: 家庭, 家庭聚会ABC, Äpfel, Holiday, beach, Mountain. An empty
    // value with fuzzy matching matches any node, so those rows show only where a search starts
    // and where it stops.
    void findsNode_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<int>("way");    // 0 forward, 1 backward
        QTest::addColumn<int>("start");  // 0 current node, 1 first (or last) node
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("found");  // empty: nothing found
        // clang-format off
        QTest::newRow("forward from the last node")
            << "" << false << true << 0 << 0 << "Mountain" << "";
        QTest::newRow("backward from the first node")
            << "" << false << true << 1 << 0 << "家庭" << "";
        // With no selection, a forward search starts at the first node and includes it. The same
        // search backward finds nothing.
        QTest::newRow("no selection, forward")
            << "" << false << true << 0 << 0 << "" << "家庭";
        QTest::newRow("no selection, backward")
            << "" << false << true << 1 << 0 << "" << "";
        QTest::newRow("ignore case, exact")
            << "BEACH" << true << false << 0 << 0 << "" << "beach";
        QTest::newRow("case counts")
            << "BEACH" << false << false << 0 << 0 << "" << "";
        QTest::newRow("exact needs the whole text")
            << "beac" << false << false << 0 << 0 << "" << "";
        QTest::newRow("fuzzy inside the text")
            << "ount" << false << true << 0 << 0 << "" << "Mountain";
        QTest::newRow("Chinese with ignore case")
            << "家庭聚会abc" << true << false << 0 << 0 << "" << "家庭聚会ABC";
        // Ignoring case lowers only A to Z, so "äpfel" still differs from "Äpfel".
        QTest::newRow("only A to Z are lowered")
            << "äpfel" << true << false << 0 << 0 << "" << "";
        QTest::newRow("non-ASCII as typed")
            << "Äpfel" << true << false << 0 << 0 << "" << "Äpfel";
        // Forward from beach, the next caption containing "a" is Mountain. Backward from Mountain,
        // the previous one is beach.
        QTest::newRow("forward from current")
            << "a" << false << true << 0 << 0 << "beach" << "Mountain";
        QTest::newRow("backward from current")
            << "a" << false << true << 1 << 0 << "Mountain" << "beach";
        // The first-node start includes that node: Holiday is the first caption containing "o",
        // even though beach is selected.
        QTest::newRow("from the first node")
            << "o" << false << true << 0 << 1 << "beach" << "Holiday";
        // Backward from the last node includes Mountain itself.
        QTest::newRow("from the last node")
            << "" << false << true << 1 << 1 << "Holiday" << "Mountain";
        // clang-format on
    }
    void findsNode() {
        QFETCH(QString, value);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, fuzzy);
        QFETCH(int, way);
        QFETCH(int, start);
        QFETCH(QString, selected);
        QFETCH(QString, found);
        build(kSearchRows);
        QTreeWidgetItem* before =
            selected.isEmpty() ? nullptr : nodeByCaption(m_tree.get(), selected);
        if (before) albums::selectTreeNode(m_tree.get(), before);
        std::unique_ptr<TfrmFindTree> window(findWindow());
        window->edtFindValue->setText(value);
        window->chkIgnoreCase->setChecked(ignoreCase);
        window->chkLikeFind->setChecked(fuzzy);
        // Clicking the button, rather than setting the index, runs the window's handler for a
        // change of direction.
        window->rgFindWay->button(way)->click();
        window->rgFindStart->setItemIndex(start);

        window->btnFindNextClick();
        QTreeWidgetItem* now = albums::selectedNode(m_tree.get());
        if (found.isEmpty())
            QCOMPARE(now, before);  // nothing found: the selection stays
        else
            QCOMPARE(now ? now->text(0) : QString(), found);
        // After every search the start choice is back on the current node.
        QCOMPARE(window->rgFindStart->itemIndex(), 0);
    }

    void repeatedSearchesGoOnAndStopAtTheEnd() {
        build(kSearchRows);
        std::unique_ptr<TfrmFindTree> window(findWindow());
        window->edtFindValue->setText(QStringLiteral("a"));
        QStringList hits;
        for (int i = 0; i < 5; ++i) {
            window->btnFindNextClick();
            hits << albums::selectedNode(m_tree.get())->text(0);
        }
        // Holiday is the first caption containing "a". After Mountain there is no further match,
        // so the selection stays put.
        QCOMPARE(hits, (QStringList{"Holiday", "beach", "Mountain", "Mountain", "Mountain"}));

        // The first-node start is one-shot: it starts over once, then goes on from there.
        window->rgFindStart->setItemIndex(1);
        window->btnFindNextClick();
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("Holiday"));
        QCOMPARE(window->rgFindStart->itemIndex(), 0);
        window->btnFindNextClick();
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("beach"));
    }

    // The builder gives the window access to the id table, so the second field matches ids
    // exactly: "3" is Mountain.
    void searchesIdsThroughBuilder() {
        build(kSearchRows);
        TfrmFindTree window;
        window.SetTreeMaker(m_maker.get());
        window.FormShow();
        QVERIFY(window.cboFindItem->isEnabled());
        window.cboFindItem->setCurrentIndex(1);
        window.chkLikeFind->setChecked(false);
        window.edtFindValue->setText(QStringLiteral("3"));
        window.btnFindNextClick();
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("Mountain"));
    }

    void directionCaptions() {
        TfrmFindTree window;
        // The backward choice relabels the find-next button and the last start option. The forward
        // choice puts both labels back.
        window.rgFindWay->button(1)->click();
        QCOMPARE(window.btnFindNext->text(), QStringLiteral("上一个(&N)"));
        QCOMPARE(window.rgFindStart->itemText(1), QStringLiteral("从最后一个节点开始查找"));
        window.rgFindWay->button(0)->click();
        QCOMPARE(window.btnFindNext->text(), QStringLiteral("下一个(&N)"));
        QCOMPARE(window.rgFindStart->itemText(1), QStringLiteral("从第一个节点开始查找"));
    }

    void areaChoiceFollowsSelectionMode() {
        build(kSearchRows);
        std::unique_ptr<TfrmFindTree> window(findWindow());
        // The album tree allows one selected node at a time, so there is no area to choose.
        QVERIFY(!window->rgFindArea->isEnabled());  // the album tree selects one node

        m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The window reads the selection mode when it is given the tree, so it is handed the tree
        // again after the mode changes.
        window->SetTreeView(m_tree.get());
        QVERIFY(window->rgFindArea->isEnabled());
        window->rgFindArea->setItemIndex(1);
        // Forward, only selected nodes are looked at.
        nodeByCaption(m_tree.get(), QStringLiteral("beach"))->setSelected(true);
        nodeByCaption(m_tree.get(), QStringLiteral("Mountain"))->setSelected(true);
        window->edtFindValue->setText(QString());
        window->rgFindStart->setItemIndex(1);
        // With area 1 only selected nodes are searched. Starting from the first node, the first
        // selected match in depth-first order is beach.
        QCOMPARE(window->FindNode()->text(0), QStringLiteral("beach"));

        m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
        // Back in single selection, the area choice is disabled and reset to 0.
        window->SetTreeView(m_tree.get());
        QVERIFY(!window->rgFindArea->isEnabled());
        QCOMPARE(window->rgFindArea->itemIndex(), 0);
    }

    void foundNodeNotifiesOnce() {
        build(kSearchRows);
        QList<QTreeWidgetItem*> changes;
        albums::setTreeChangedHandler(m_tree.get(), [&](QTreeWidget* tree, QTreeWidgetItem* node) {
            QCOMPARE(tree, m_tree.get());
            changes << node;
        });
        int rawSignals = 0;
        // Counts the tree's own current-item signal, to tell it apart from the handler call.
        connect(m_tree.get(), &QTreeWidget::currentItemChanged, this, [&] { ++rawSignals; });

        std::unique_ptr<TfrmFindTree> window(findWindow());
        window->edtFindValue->setText(QStringLiteral("Mountain"));
        window->btnFindNextClick();
        QTreeWidgetItem* mountain = nodeByCaption(m_tree.get(), QStringLiteral("Mountain"));
        QCOMPARE(changes, QList<QTreeWidgetItem*>{mountain});
        // The search reported Mountain to the handler once, while this connection saw no
        // currentItemChanged signal.
        QCOMPARE(rawSignals, 0);
        QCOMPARE(albums::selectedNode(m_tree.get()), mountain);

        // A change made on the tree itself reaches the handler once as well.
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last(), m_tree->topLevelItem(0));
    }

    void changingHandlerMayRefuse() {
        build(kSearchRows);
        recordDialogs();
        int changes = 0;
        albums::setTreeChangedHandler(m_tree.get(),
                                      [&](QTreeWidget*, QTreeWidgetItem*) { ++changes; });
        QList<QTreeWidgetItem*> asked;
        albums::setTreeChangingHandler(m_tree.get(), [&](QTreeWidget*, QTreeWidgetItem* node) {
            asked << node;
            return node->text(0) != QStringLiteral("beach");
        });

        std::unique_ptr<TfrmFindTree> window(findWindow());
        window->edtFindValue->setText(QStringLiteral("beach"));
        window->btnFindNextClick();
        // The veto was asked once about the found node and refused it. No change was reported and
        // nothing was selected.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(changes, 0);
        QVERIFY(!albums::selectedNode(m_tree.get()));
        // The refusal is reported in a single warning with only an OK button, recorded here
        // instead of shown.
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests[0].title, QStringLiteral("系统提示"));
        QCOMPARE(m_requests[0].text, QStringLiteral("找到了一个匹配的节点,但该树不允许选中该节点"));
        QCOMPARE(m_requests[0].icon, QMessageBox::Warning);
        QCOMPARE(m_requests[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        // The handlers are back in place: a refused change on the tree is undone quietly.
        QTreeWidgetItem* holiday = nodeByCaption(m_tree.get(), QStringLiteral("Holiday"));
        // After the search, the change and veto handlers still act on direct changes: Holiday is
        // accepted, beach is refused, and the selection stays on Holiday.
        m_tree->setCurrentItem(holiday);
        QCOMPARE(changes, 1);
        m_tree->setCurrentItem(nodeByCaption(m_tree.get(), QStringLiteral("beach")));
        QCOMPARE(changes, 1);
        QCOMPARE(albums::selectedNode(m_tree.get()), holiday);
    }

    void f3AndButtons() {
        build(kSearchRows);
        auto* window = findWindow();
        QPointer<TfrmFindTree> alive(window);
        window->edtFindValue->setText(QStringLiteral("家庭"));
        // F3 in the text field searches on. It first finds 家庭 (no selection, so the search starts
        // at the first node), then 家庭聚会ABC, whose caption contains it.
        QTest::keyClick(window->edtFindValue, Qt::Key_F3);
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("家庭"));
        QTest::keyClick(window->edtFindValue, Qt::Key_F3);
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("家庭聚会ABC"));

        // With the find-next button disabled, F3 does not search, and the first-node start stays
        // chosen.
        window->btnFindNext->setEnabled(false);
        window->rgFindStart->setItemIndex(1);
        QTest::keyClick(window->edtFindValue, Qt::Key_F3);
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("家庭聚会ABC"));

        // 确定 finds, selects and closes.
        window->show();
        // Because that start is still chosen, the button searches from the first node and finds 家庭
        // rather than moving on from 家庭聚会ABC. It then closes the window, which deletes itself.
        window->btnFind->click();
        QCOMPARE(albums::selectedNode(m_tree.get())->text(0), QStringLiteral("家庭"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs each private slot in
// turn, calling cleanup after each. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestAlbums)
#include "test_albums.moc"
