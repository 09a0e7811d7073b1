// The viewer window on real library files, offscreen.

#include <QtTest>

class TestViewer final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {}
};

QTEST_MAIN(TestViewer)
#include "test_viewer.moc"
