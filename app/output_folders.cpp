/*
 * Checks that a folder lies below the program's root and then empties it, either by clearing what
 * it holds or by deleting and recreating it. IsInsideProgramTree is the gate that
 * EmptyProgramFolder passes before touching anything. A refusal sets both Refused and an Error
 * text, while any other failure sets only Error.
 */
#include "app/output_folders.h"

#include "settings/global_routines.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace ovl {

namespace {

QString resolvedFolder(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, and the callers treat that as
    // outside the tree.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : QDir::cleanPath(canonical);
}

} // namespace

bool IsInsideProgramTree(const QString &Root, const QString &Folder)
{
    if (Root.isEmpty() || Folder.isEmpty())
        return false;
    const QString root = resolvedFolder(Root);
    if (root.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QDir(Folder).absolutePath());
    const QString name = QFileInfo(folder).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The parent with its links resolved; the folder itself may be a link, which
    // the deletion removes as a link.
    const QString parent = resolvedFolder(QFileInfo(folder).absolutePath());
    if (parent.isEmpty())
        return false;
    // The appended slash keeps a parent of /opt/app2 from matching the root /opt/app. A Folder of
    // /opt/app/out has the root as its parent and passes, while a Folder equal to the root has the
    // root's own parent and fails.
    return parent == root || parent.startsWith(root + QLatin1Char('/'));
}

EmptyFolderResult EmptyProgramFolder(const QString &Root, const QString &Folder, EmptyFolderMode Mode)
{
    EmptyFolderResult r;
    if (!IsInsideProgramTree(Root, Folder)) {
        r.Refused = true;
        r.Error = QStringLiteral("The folder %1 is not inside the program's folder %2.").arg(Folder, Root);
        return r;
    }
    const QFileInfo info(Folder);
    if (Mode == EmptyFolderMode::ContentsOnly) {
        if (info.isSymLink()) {
            r.Refused = true;
            r.Error = QStringLiteral("The folder %1 is a link to another place.").arg(Folder);
            return r;
        }
        if (!info.exists()) {
            r.Ok = true;
            return r;
        }
        try {
            DeleteFilesInFolder(Folder, QStringLiteral("*.*"), true);
        } catch (const std::exception &e) {
            r.Error = QString::fromUtf8(e.what());
            return r;
        }
        // Only files and system entries are counted here, so a subfolder left behind is not
        // reported.
        const QStringList left = QDir(Folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        if (!left.isEmpty()) {
            r.Error = QStringLiteral("Could not delete %1 in %2.").arg(left.constFirst(), Folder);
            return r;
        }
        r.Ok = true;
        return r;
    }
    // A dangling link reports exists() as false, hence the isSymLink test; after a failed delete
    // the path is created again so the folder still exists.
    if ((info.exists() || info.isSymLink()) && !DeleteFolderTree(Folder)) {
        r.Error = QStringLiteral("Could not delete everything in %1.").arg(Folder);
        QDir().mkpath(Folder);
        return r;
    }
    if (!QDir().mkpath(Folder)) {
        r.Error = QStringLiteral("Could not create the folder %1.").arg(Folder);
        return r;
    }
    r.Ok = true;
    return r;
}

} // namespace ovl
