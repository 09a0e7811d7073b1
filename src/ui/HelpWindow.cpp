/*
 * A help dialog that shows a local page in a QTextBrowser. Every clicked link comes to followLink,
 * which keeps local pages inside the browser and hands any other address to the desktop through
 * shell::openUrl.
 */
#include "ui/HelpWindow.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/Shell.h"

HelpWindow::HelpWindow(const QString& page, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Without this the browser would follow links itself, and web addresses would never reach
    // followLink.
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    m_browser->setSource(QUrl::fromLocalFile(page));
    // The title is read from the page just loaded, so it is the help page's own document title.
    setWindowTitle(m_browser->documentTitle());
}

void HelpWindow::followLink(const QUrl& link)
{
    // Resolving against the current page makes relative links and "#anchor" links work from any
    // page.
    const QUrl url = m_browser->source().resolved(link);
    if (url.isLocalFile())
        m_browser->setSource(url);  // a place in the help, or another local page of it
    else
        ui::shell::openUrl(url);
}
