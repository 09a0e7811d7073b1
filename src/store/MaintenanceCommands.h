#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace store {

class PhotoLibrary;

// The library maintenance commands of the main window: new, open, backup, restore, optimise,
// repair and properties. The windows collect, the functions of Maintenance.h do the file work,
// and these commands ask, report and restart.
class MaintenanceCommands final {
public:
    struct Context {
        PhotoLibrary* library = nullptr;
        QWidget* parent = nullptr;
        QString libraryPath;                              // the open library (PicDbPath)
        std::function<void()> stopReaders;                // ends background reads of the library
        std::function<void()> reloadAlbums;               // album query and tree, after a reconnect
        std::function<void(const QString&)> setNextLibrary;  // the library the next start opens
        std::function<void()> restart;                    // starts the program again, ends this one
    };

    explicit MaintenanceCommands(Context context);

    void N82Click();   // new library
    void N86Click();   // open library
    void N114Click();  // backup
    void N115Click();  // restore
    void N117Click();  // optimise
    void N37Click();   // repair
    void showProperties();  // Tag 110

private:
    void compact(bool repair);
    bool reconnect();

    Context m_context;
};

}  // namespace store
