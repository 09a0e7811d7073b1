#include "albums/TreeHooks.h"

#include <utility>

#include <QItemSelectionModel>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVariant>

namespace albums {
namespace {

// Dynamic property on a menu naming the tree it pops up for.
constexpr char kPopupTreeProperty[] = "fotarixPopupTree";

// The hidden child of a tree that holds its pop-up menu and selection handlers.
class TreeHooks final : public QObject {
    Q_OBJECT
public:
    explicit TreeHooks(QTreeWidget* tree) : QObject(tree), m_tree(tree) {
        QItemSelectionModel* model = tree->selectionModel();
        m_current = model->currentIndex();
        connect(model, &QItemSelectionModel::currentChanged, this, &TreeHooks::currentChanged);
        connect(model, &QItemSelectionModel::selectionChanged, this,
                &TreeHooks::selectionChanged);
        connect(tree, &QWidget::customContextMenuRequested, this, &TreeHooks::popup);
    }

    ~TreeHooks() override { forgetMenu(); }

    void setMenu(QMenu* menu) {
        forgetMenu();
        m_menu = menu;
        if (menu) menu->setProperty(kPopupTreeProperty, QVariant::fromValue<QObject*>(m_tree));
    }
    QMenu* menu() const { return m_menu; }

    TreeChangedHandler changed;
    TreeChangingHandler changing;

private:
    void forgetMenu() {
        if (m_menu && m_menu->property(kPopupTreeProperty).value<QObject*>() == m_tree)
            m_menu->setProperty(kPopupTreeProperty, QVariant());
        m_menu = nullptr;
    }

    void popup(const QPoint& pos) {
        if (m_menu) m_menu->popup(m_tree->viewport()->mapToGlobal(pos));
    }

    // The handlers hear of a node when it is current and selected, from whichever of the two
    // changes completes that: a click makes the node current and then selects it, a call of
    // setCurrentItem selects it while it is becoming current. A current node that is not
    // selected (set by the view when it gains the focus, or by Ctrl and the arrow keys) is no
    // selection. The tree's blocked signals keep quiet selecting quiet: the selection model's
    // own signals are not blocked with it.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) {
        m_current = current;
        if (m_tree->signalsBlocked()) return;
        QTreeWidgetItem* node = m_tree->currentItem();
        if (node && !node->isSelected()) return;
        if (node && changing && !changing(m_tree, node)) {
            // Refused: put the previous node back without telling anyone.
            const QSignalBlocker blocker(m_tree);
            QItemSelectionModel* model = m_tree->selectionModel();
            if (previous.isValid()) {
                model->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
            } else {
                model->clear();
            }
            return;
        }
        if (changed) changed(m_tree, node);
    }

    // The current node became selected while it stayed current. When the node is still on
    // its way to becoming current, currentChanged follows and reports it.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
        if (m_tree->signalsBlocked()) return;
        QItemSelectionModel* model = m_tree->selectionModel();
        const QModelIndex current = model->currentIndex();
        if (current != m_current || !selected.contains(current)) return;
        QTreeWidgetItem* node = m_tree->currentItem();
        if (changing && !changing(m_tree, node)) {
            const QSignalBlocker blocker(m_tree);
            model->select(selected, QItemSelectionModel::Deselect);
            model->select(deselected, QItemSelectionModel::Select);
            return;
        }
        if (changed) changed(m_tree, node);
    }

    QTreeWidget* m_tree;
    QPersistentModelIndex m_current;  // the current index as last announced by the model
    QPointer<QMenu> m_menu;
};

TreeHooks* findHooks(const QTreeWidget* tree) {
    return tree ? tree->findChild<TreeHooks*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TreeHooks* hooks(QTreeWidget* tree) {
    TreeHooks* h = findHooks(tree);
    return h ? h : new TreeHooks(tree);
}

}  // namespace

void setTreePopupMenu(QTreeWidget* tree, QMenu* menu) {
    if (!tree) return;
    hooks(tree)->setMenu(menu);
    tree->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

QMenu* treePopupMenu(const QTreeWidget* tree) {
    const TreeHooks* h = findHooks(tree);
    return h ? h->menu() : nullptr;
}

QTreeWidget* popupComponent(const QMenu* menu) {
    if (!menu) return nullptr;
    auto* tree = qobject_cast<QTreeWidget*>(menu->property(kPopupTreeProperty).value<QObject*>());
    // The property is cleared when the assignment ends; check it still holds.
    return tree && treePopupMenu(tree) == menu ? tree : nullptr;
}

void setTreeChangedHandler(QTreeWidget* tree, TreeChangedHandler handler) {
    if (tree) hooks(tree)->changed = std::move(handler);
}

TreeChangedHandler treeChangedHandler(const QTreeWidget* tree) {
    const TreeHooks* h = findHooks(tree);
    return h ? h->changed : TreeChangedHandler();
}

void setTreeChangingHandler(QTreeWidget* tree, TreeChangingHandler handler) {
    if (tree) hooks(tree)->changing = std::move(handler);
}

TreeChangingHandler treeChangingHandler(const QTreeWidget* tree) {
    const TreeHooks* h = findHooks(tree);
    return h ? h->changing : TreeChangingHandler();
}

QTreeWidgetItem* selectedNode(const QTreeWidget* tree) {
    if (!tree) return nullptr;
    QTreeWidgetItem* current = tree->currentItem();
    if (current && current->isSelected()) return current;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void selectTreeNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (!tree || !node) return;
    const QSignalBlocker blocker(tree);
    tree->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollToItem(node);
}

}  // namespace albums

#include "TreeHooks.moc"
