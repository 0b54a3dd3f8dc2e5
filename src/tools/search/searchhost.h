#pragma once

#include <QString>
#include <string>

class FileRowList;

// What the search dialog needs of the main window.
class SearchHost {
public:
    virtual ~SearchHost() = default;

    // "Found Files": the list the rows go to.
    virtual FileRowList* foundFilesList() = 0;
    // Brings the "Found Files" page to the front.
    virtual void showFoundFilesPage() = 0;
    // Set for the duration of a search.
    virtual void setSearchRunning(bool running) = 0;
    // The folder selected in the folder tree when the dialog was asked for.
    virtual QString searchStartFolder() const = 0;
    // The code page whose upper-casing folds file contents.
    virtual std::string ansiCodePage() const = 0;
};
