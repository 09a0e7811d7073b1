#pragma once

#include <functional>

class QTreeWidget;
class QWidget;
class TTreeMaker;

namespace store {
class PhotoLibrary;
}

namespace exchange {

// The album exchange commands of the main window: export an album as a package (N90Click),
// import a package under an album (N89Click) and write an album's photos into a folder
// (N103Click). The windows collect, AlbumPackage and FolderExport do the work, and these
// commands show the progress and report.
class ExchangeCommands final {
public:
    struct Context {
        store::PhotoLibrary* library = nullptr;
        QTreeWidget* tree = nullptr;
        TTreeMaker* treeMaker = nullptr;
        QWidget* parent = nullptr;
        std::function<void()> stopReaders;  // ends background reads of the library, before an import
        std::function<void()> rebuildTree;  // the album query and the tree, after an import
    };

    explicit ExchangeCommands(Context context);

    void N90Click();   // export an album package
    void N89Click();   // import an album package
    void N103Click();  // export to a folder

private:
    Context m_context;
};

}  // namespace exchange
