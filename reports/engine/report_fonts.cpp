/*
 * Makes report layout independent of the fonts a machine happens to have. A fixed folder holds
 * twelve font files, layoutFamily maps a report's font name to one of three families, and
 * loadReportFonts checks the files and registers them with the application. The check and the
 * registration run once per process. Their outcome, an empty text or a message, is kept and
 * returned unchanged on every later call, so a failure is not retried.
 */
#include "reports/engine/report_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <mutex>

namespace ovl::report {

namespace {

// Regular, bold, italic and bold italic for each of the sans, serif and mono families; both the
// missing-file check and the registration walk this list.
const char *const kFiles[] = {
    "LiberationSans-Regular.ttf",  "LiberationSans-Bold.ttf",  "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
    "LiberationSerif-Italic.ttf",  "LiberationSerif-BoldItalic.ttf", "LiberationMono-Regular.ttf",
    "LiberationMono-Bold.ttf",     "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf",
};

} // namespace

QString reportFontFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype/liberation2");
}

QString layoutFamily(const QString &reportFamily)
{
    // Matching is exact after trimming and lowering case, so "  Courier New " becomes Liberation
    // Mono, while "Courier New Bold" or "Arial" falls through to Liberation Sans.
    const QString name = reportFamily.trimmed().toLower();
    static const char *const serif[] = {"times new roman", "times", "serif", "liberation serif"};
    static const char *const mono[] = {"courier new", "courier", "monospace", "liberation mono"};
    for (const char *s : serif)
        if (name == QLatin1String(s))
            return QStringLiteral("Liberation Serif");
    for (const char *s : mono)
        if (name == QLatin1String(s))
            return QStringLiteral("Liberation Mono");
    return QStringLiteral("Liberation Sans");
}

QStringList missingReportFontFiles(const QString &folder)
{
    QStringList missing;
    const QDir dir(folder);
    for (const char *file : kFiles)
        if (!QFileInfo(dir.filePath(QLatin1String(file))).isFile())
            missing << QLatin1String(file);
    return missing;
}

QString loadReportFonts()
{
    static std::once_flag once;
    static QString error;
    std::call_once(once, [] {
        const QString folder = reportFontFolder();
        const QStringList missing = missingReportFontFiles(folder);
        if (!missing.isEmpty()) {
            error = QStringLiteral("The fonts reports are laid out with are missing from %1 (%2). "
                                   "Install the Debian package fonts-liberation2.")
                        .arg(QDir::toNativeSeparators(folder), missing.join(QLatin1String(", ")));
            return;
        }
        // Registering application fonts needs a graphical application object, so without one the
        // registration is refused before any file is tried.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            error = QStringLiteral("The report fonts can only be loaded in a program with a graphical interface.");
            return;
        }
        QStringList failed;
        for (const char *file : kFiles) {
            const QString path = QDir(folder).filePath(QLatin1String(file));
            // addApplicationFont returns -1 for a file it cannot load; the remaining files are
            // still registered, and every failed path is collected for the message.
            if (QFontDatabase::addApplicationFont(path) < 0)
                failed << path;
        }
        if (!failed.isEmpty())
            error = QStringLiteral("The report fonts could not be read: %1. Reinstall the Debian package "
                                   "fonts-liberation2.")
                        .arg(failed.join(QLatin1String(", ")));
    });
    return error;
}

} // namespace ovl::report
