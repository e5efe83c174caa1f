// Installed products of the suite and the look-ups in the reference databases.
#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ovl {

namespace {

// Pairs a column id with the id of its caption text; both look-ups scan the table in order, so the
// first match wins.
struct ColumnCaption { const char *id; const char *textId; };

const ColumnCaption kColumnCaptions[] = {
    {"sColumnURL", "txtURL_2"},
    {"sColumnURLMimeType", "txtMIMEType_2"},
    {"sColumnHTTPStatus", "txtHTTPStatus_2"},
    {"sColumnURLTitleTag", "txtTitleTag_2"},
    {"sColumnURLKeywords", "txtKeywordsTag"},
    {"sColumnURLDescription", "txtDescriptionTag"},
    {"sColumnSiteRobotsTag", "txtRobotsTag"},
    {"sColumnPageRank", "txtPageRank_3"},
    {"sColumnURLInternalLinks", "txtInternalLinks_3"},
    {"sColumnURLExternalLinks", "txtExternalLinks_3"},
    {"sColumnURLIncomingLinks", "txtReferingLinks"},
    {"sColumnURLDataSize", "txtDataSize"},
    {"sColumnAnalysisTime", "txtAnalysisTime"},
    {"sColumnURLServerInfo", "txtServerInfo"},
    {"sColumnServerRetries", "txtServerRetries"},
};

// The program file named by the desktop entry of a product, empty when the desktop
// knows no entry for it. An entry counts when its command's program is the product's
// name (any case), as "/opt/tenvoric/ovelmark/Ovelmark" or "ovelmark %u".
QString findProductProgram(const QString &product, bool *entryFound)
{
    *entryFound = false;
    // XDG search order: the user's data folder first, then each system data folder, using the
    // standard defaults when the variables are unset.
    QStringList dirs;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << dataHome;
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    dirs << dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &d : dirs) {
        // Subfolders of each applications folder are searched too, and files are read in iteration
        // order until one matching entry is found.
        QDirIterator it(d + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            bool inEntry = false;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                // Group headers switch inEntry, so Exec lines of other groups, such as desktop
                // actions, are ignored.
                if (line.startsWith(QLatin1Char('['))) {
                    inEntry = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inEntry || !line.startsWith(QLatin1String("Exec=")))
                    continue;
                // Only the first Exec line of the main group is judged: a blank command or another
                // program's name ends this file with a break and moves on to the next file.
                const QStringList args = QProcess::splitCommand(line.mid(5));
                if (args.isEmpty())
                    break;
                const QString program = args.first();
                // Only the program's file name is compared, ignoring case: for product "Tool",
                // "Exec=/opt/x/TOOL %u" matches and returns "/opt/x/TOOL".
                if (QFileInfo(program).fileName().compare(product, Qt::CaseInsensitive) != 0)
                    break;
                *entryFound = true;
                if (QFileInfo(program).isAbsolute())
                    return program;
                // A bare program name is looked up in PATH; when that fails the bare name is
                // returned, and the caller's isFile check then marks the product as not installed.
                const QString found = QStandardPaths::findExecutable(program);
                return found.isEmpty() ? program : found;
            }
        }
    }
    return QString();
}

} // namespace

QString TApplicationSettingsObject::GetResStringFromTableRow(const QString &source) const
{
    // Maps a column id to its caption in the current language; an unknown id gives an empty
    // string.
    for (const ColumnCaption &c : kColumnCaptions)
        if (source == QLatin1String(c.id))
            return GlobalText(c.textId, FCurrentLanguageID);
    return QString();
}

QString TApplicationSettingsObject::GetTableRowFromResString(const QString &source) const
{
    // Compares against captions of the current language only, so a caption in another language
    // finds nothing and gives an empty string.
    for (const ColumnCaption &c : kColumnCaptions)
        if (source == GlobalText(c.textId, FCurrentLanguageID))
            return QString::fromLatin1(c.id);
    return QString();
}

void TApplicationSettingsObject::GetInstalledApps()
{
    // Each product points at its four settings fields so one loop can fill all of them.
    struct Product { const char *name; bool *installed; QString *version, *file; qint64 *size; };
    const Product products[] = {
        {"Lumbrisk", &LumbriskInstalled, &InstalledLumbriskVersion, &InstalledLumbriskFile, &InstalledLumbriskFileSize},
        {"Ovelmark", &OvelmarkInstalled, &InstalledOvelmarkVersion, &InstalledOvelmarkFile, &InstalledOvelmarkFileSize},
        {"Glimmerset", &GlimmersetInstalled, &InstalledGlimmersetVersion, &InstalledGlimmersetFile,
         &InstalledGlimmersetFileSize},
    };
    for (const Product &p : products) {
        bool entry = false;
        const QString path = findProductProgram(QString::fromLatin1(p.name), &entry);
        // With no desktop entry for the product its fields keep their previous values.
        if (!entry || path.isEmpty())
            continue;   // not known to the desktop: the fields stay as they were
        // An entry whose program is not an existing file marks the product as not installed,
        // clears version and file, and sets the size to -1.
        if (QFileInfo(path).isFile()) {
            *p.installed = true;
            *p.version = GetFileVersionText(path);
            *p.file = path;
            *p.size = GetFileSize64(path);
        } else {
            *p.installed = false;
            p.version->clear();
            p.file->clear();
            *p.size = -1;
        }
    }
}

} // namespace ovl
