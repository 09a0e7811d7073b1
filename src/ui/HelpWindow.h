#pragma once

#include <QDialog>

class QTextBrowser;
class QUrl;

// The program's own help window: shows the shipped help page with no web browser needed.
// Links inside the help move within it; links to the web and mail go to the desktop.
class HelpWindow final : public QDialog {
    Q_OBJECT
public:
    // page: the help page's full path.
    explicit HelpWindow(const QString& page, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

private:
    void followLink(const QUrl& link);

    QTextBrowser* m_browser = nullptr;
};
