// Builds the album tree of generated libraries of 1,000, 10,000 and 50,000 albums the way the
// main window does — the album query opened ("order by name", sorted by the locale collation)
// and the tree built and shown — and prints that time beside a baseline doing the same work in
// the same run: the same rows read in the same order straight from the engine and put into a
// QTreeWidget with a hash from parent id to children. The two take turns, with the same number
// of runs, and the best of each is printed with their ratio; growth with the number of albums is
// printed as a ratio against the smallest library.
//
// The albums form a random tree several levels deep: a few top-level albums, and every other
// album placed under an earlier one, most often a recent one, so that chains run deep while
// siblings spread out. The tree is shown (offscreen) as the main window's tree is.
#include <algorithm>
#include <cstdio>
#include <random>
#include <functional>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "albums/TTreeMaker.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Cursor.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "support/BenchClock.h"

namespace {

using bench::msSince;

using bench::Clock;

struct Generated {
    int maxDepth = 0;
    int topLevel = 0;
};

Generated fillLibrary(db::Connection& conn, int albums) {
    static const QStringList words = {QStringLiteral("旅行"),    QStringLiteral("家庭"),
                                      QStringLiteral("Holiday"), QStringLiteral("聚会"),
                                      QStringLiteral("Beach"),   QStringLiteral("毕业"),
                                      QStringLiteral("婚礼"),    QStringLiteral("Mountains"),
                                      QStringLiteral("宝宝"),    QStringLiteral("风景")};
    std::mt19937 random(20090101u + static_cast<unsigned>(albums));
    std::vector<int> depth(static_cast<size_t>(albums) + 1, 0);
    Generated facts;

    conn.execute(QStringLiteral(
        "create table Album(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE LOCALE,"
        " parent_id INTEGER, remark TEXT)"));
    db::Transaction transaction(conn);
    QStringList values;
    for (int id = 1; id <= albums; ++id) {
        int parent = 0;
        if (id > 1 && std::uniform_int_distribution<int>(0, 99)(random) >= 2) {
            // Mostly one of the last few albums (deep chains), sometimes any earlier one.
            const bool recent = std::uniform_int_distribution<int>(0, 2)(random) > 0;
            const int low = recent ? std::max(1, id - 8) : 1;
            parent = std::uniform_int_distribution<int>(low, id - 1)(random);
        }
        depth[static_cast<size_t>(id)] = parent ? depth[static_cast<size_t>(parent)] + 1 : 0;
        facts.maxDepth = std::max(facts.maxDepth, depth[static_cast<size_t>(id)]);
        if (!parent) ++facts.topLevel;
        const QString name =
            words[static_cast<int>(random() % words.size())] + QString::number(random() % 10000);
        values << QStringLiteral("(%1, %2, %3)").arg(id).arg(db::quoted(name)).arg(parent);
        if (values.size() == 500 || id == albums) {
            conn.execute(QStringLiteral("insert into Album(id, name, parent_id) values ") +
                         values.join(u','));
            values.clear();
        }
    }
    transaction.commit();
    return facts;
}

// The baseline: the rows in the same order, children grouped under their parent's id, and the
// nodes added depth first from the root value 0, as a hand-written tree fill would.
void baselineTree(const db::Connection& conn, QTreeWidget& tree) {
    struct Row {
        qint64 id;
        QString name;
    };
    QHash<qint64, std::vector<Row>> children;
    db::Cursor rows(conn, QStringLiteral("select id, name, parent_id from Album order by name ASC"));
    while (rows.next()) children[rows.integer(2)].push_back({rows.integer(0), rows.text(1)});
    tree.clear();
    std::function<void(qint64, QTreeWidgetItem*)> add = [&](qint64 parent, QTreeWidgetItem* under) {
        const auto found = children.constFind(parent);
        if (found == children.constEnd()) return;
        for (const Row& row : *found) {
            auto* node = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(&tree);
            node->setText(0, row.name);
            node->setData(0, Qt::UserRole, row.id);
            add(row.id, node);
        }
    };
    add(0, nullptr);
}

int countNodes(QTreeWidget& tree) {
    int nodes = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++nodes;
    return nodes;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::vector<int> sizes = {1000, 10000, 50000};
    const int runs = 3;
    std::vector<double> best;

    std::printf("%8s %6s %6s %12s %12s %14s %14s %8s\n", "albums", "top", "depth", "open ms",
                "build ms", "program ms", "baseline ms", "ratio");
    for (const int size : sizes) {
        const QString path = dir.filePath(QStringLiteral("lib%1.pmd").arg(size));
        QFile(path).open(QIODevice::WriteOnly);
        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        conn.open();
        const Generated facts = fillLibrary(conn, size);

        QTreeWidget tree;
        tree.setHeaderHidden(true);
        tree.resize(220, 600);
        tree.show();
        QTreeWidget plainTree;
        plainTree.setHeaderHidden(true);
        plainTree.resize(220, 600);
        plainTree.show();

        double openMs = 1e300;
        double buildMs = 1e300;
        double programMs = 1e300;
        double baselineMs = 1e300;
        for (int run = 0; run < runs; ++run) {
            // The program: the album query opened, then the tree built and painted.
            auto start = Clock::now();
            db::Query query(&conn);
            query.setSql(QStringLiteral("Select * from Album order by name ASC"));
            query.open();
            const double opened = msSince(start);
            TTreeMaker maker;
            maker.setTreeView(&tree);
            maker.setDataSet(&query);
            maker.setCaptionField(QStringLiteral("name"));
            maker.setSonIDField(QStringLiteral("id"));
            maker.setParentIDField(QStringLiteral("parent_id"));
            const auto buildStart = Clock::now();
            maker.BuildTree(QStringLiteral("0"));
            buildMs = std::min(buildMs, msSince(buildStart));
            QApplication::processEvents();  // layout and first paint of the rebuilt tree
            openMs = std::min(openMs, opened);
            programMs = std::min(programMs, msSince(start));

            // The baseline: the same rows in the same order into a plain tree, painted.
            start = Clock::now();
            baselineTree(conn, plainTree);
            QApplication::processEvents();
            baselineMs = std::min(baselineMs, msSince(start));
        }
        for (QTreeWidget* built : {&tree, &plainTree}) {
            if (countNodes(*built) != size) {
                std::fprintf(stderr, "tree has %d nodes for %d albums\n", countNodes(*built), size);
                return 1;
            }
        }
        best.push_back(programMs);
        std::printf("%8d %6d %6d %12.1f %12.1f %14.1f %14.1f %7.2fx\n", size, facts.topLevel,
                    facts.maxDepth, openMs, buildMs, programMs, baselineMs, programMs / baselineMs);
    }
    std::printf("program time (query + build + paint) ratio 50,000 / 1,000 albums: %.1f"
                " (linear would be 50)\n",
                best.back() / best.front());
    return 0;
}
