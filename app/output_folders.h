#pragma once
// Emptying the program's output folders without ever reaching outside its own folder
// tree: the folder must lie below the tree's root once every link on the way is
// resolved, and what it holds is deleted without following a symbolic link.
#include <QString>

namespace ovl {

enum class EmptyFolderMode {
    RecreateFolder, // delete the folder with everything in it, then create it again
    ContentsOnly,   // delete the files and subfolders, keep the folder itself
};

struct EmptyFolderResult
{
    bool Ok = false;
    bool Refused = false; // the folder is not inside the program's tree; nothing touched
    QString Error;        // what failed (English, for the log and the message)
};

// True when Folder names a folder strictly below Root, judged on the resolved paths of
// Root and of Folder's parent folder, and Folder is no ".." trick.
bool IsInsideProgramTree(const QString &Root, const QString &Folder);

EmptyFolderResult EmptyProgramFolder(const QString &Root, const QString &Folder, EmptyFolderMode Mode);

} // namespace ovl
