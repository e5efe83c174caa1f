// Time and memory of loading large settings files at start-up: the settings file with
// a URL history of 100,000 entries, a ping server list of 50,000 servers and a report
// template file of 5,000 templates. Each case runs in a child process of its own, so
// that its memory figures are its own.
//   bench_settings_load [history|ping|templates] [entries]
#include "bench/bench_memory.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "settings/settings_load_notice.h"
#include "tools/ping/ping_server_object.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

using namespace ovl;

namespace {

using Clock = std::chrono::steady_clock;

// Measures milliseconds on the steady clock, so a change of the system time during a case cannot
// skew the figure.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The process's CPU time: on a busy machine the wall time says more about the others.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2500.0.
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A short write counts as a failure just like a failed open; either way the process exits with
// status 1, and the parent then reports the case as failed.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Builds the settings text with CRLF line ends, a count of n and keys URLHistoryEntry0 to
// URLHistoryEntry(n-1). Each entry holds a different URL, so for n = 2 the file has site0 and
// site1 and no duplicates.
QByteArray historyFile(int n)
{
    QByteArray text = "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\n[Application]\r\nLanguageID=1\r\n"
                      "[Ovelmark]\r\nURLHistoryEntryCount=" + QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i)
        text += "URLHistoryEntry" + QByteArray::number(i) + "=https://www.site" + QByteArray::number(i) +
                ".example/some/path/index.html\r\n";
    return text;
}

// All n servers sit in the single group 0, and each server's ServerIndex equals its section
// number: [PingServer7] has ServerIndex=7.
QByteArray pingFile(int n)
{
    QByteArray text = "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerListFile\r\n"
                      "[PingServerGroups]\r\nPingServerGroupCount=1\r\n"
                      "[PingServerGroup0]\r\nGermanDesc=Gruppe\r\nEnglishDesc=Group\r\nGroupIndex=0\r\n"
                      "ParentGroup=-1\r\nHasChildren=0\r\n[PingServer]\r\nPingServerCount=" + QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        text += "[PingServer" + k + "]\r\nURL=http://ping" + k + ".example/rpc\r\nGermanDesc=Server " + k +
                "\r\nEnglishDesc=Server " + k + "\r\nServerIndex=" + k + "\r\nGroupIndex=0\r\n";
    }
    return text;
}

// Each template gets 14 sections: its main section, a page-count section, ten page sections, a
// variable-count section and one variable section. So n = 5000 gives 70,000 sections. IDs start at
// 100000 so they are all different: template 7 has TemplateID=100007.
QByteArray templatesFile(int n)
{
    QByteArray text = "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFileType=ReportTemplateList\r\n"
                      "[ReportTemplates]\r\nReportTemplateCount=" + QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        text += "[ReportTemplate" + k + "]\r\nTemplateID=" + QByteArray::number(100000 + i) +
                "\r\nTemplateName=Template " + k + "\r\nTemplateDescription=A template\r\nTopMargin=1.5\r\n"
                "HeaderTextColor=clBlack\r\nCoverSheetDisclaimerCount=2\r\nCoverSheetDisclaimerLine0=First line\r\n"
                "CoverSheetDisclaimerLine1=Second line\r\n";
        text += "[ReportTemplate" + k + "AnalyseReportPages]\r\nAnalyseReportPageCount=10\r\n";
        for (int j = 0; j < 10; ++j)
            text += "[ReportTemplate" + k + "AnalyseReportPage" + QByteArray::number(j) +
                    "]\r\nViewItemSelected=1\r\nViewItemNumber=" + QByteArray::number(j * 3) + "\r\nViewItemLimit=-1\r\n";
        text += "[ReportTemplate" + k + "TemplateVariables]\r\nTemplateVariablesCount=1\r\n"
                "[ReportTemplate" + k + "TemplateVariable0]\r\nItemVariable=|NAME|\r\nItemValue=Value\r\n"
                "ItemDescription=A variable\r\n";
    }
    return text;
}

int runCase(const QString &which, int entries)
{
    // HOME and the XDG paths point into the temporary folder. This way the settings object, built
    // later, finds its file locations there and not in the user's real configuration.
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (dir.path() + QStringLiteral("/Documents")).toUtf8());
    QDir().mkpath(dir.path() + QStringLiteral("/Documents"));
    const QString file = dir.filePath(QStringLiteral("bench.adf"));
    // Any name other than "history" or "ping" runs the templates case.
    QByteArray bytes = which == QLatin1String("history") ? historyFile(entries)
                       : which == QLatin1String("ping") ? pingFile(entries)
                                                         : templatesFile(entries);
    const qint64 fileBytes = bytes.size();
    write(file, bytes);
    // The release must happen before the memory baseline below is read.
    bytes = QByteArray(); // the generator's copy is not the loader's memory

    qint64 loaded = 0;
    // First is the resident size; the growth printed later is measured from it.
    const double before = bench::memoryMB().first;
    const auto t = Clock::now();
    const double cpuBefore = cpuMs();
    if (which == QLatin1String("history")) {
        TApplicationSettingsObject s(asmOvelmark, std::make_shared<MemorySecretStore>());
        // QFile::copy does not overwrite an existing file, so the settings object's own file is
        // removed and its folder made before the generated file is copied in.
        QFile::remove(s.SettingsFileName);
        QDir().mkpath(QFileInfo(s.SettingsFileName).absolutePath());
        QFile::copy(file, s.SettingsFileName);
        // The history case starts its own clocks only here, leaving the construction and the copy
        // out of its figures. The other two cases time from the clock above, store construction
        // included.
        const auto t0 = Clock::now();
        const double cpu0 = cpuMs();
        s.LoadSettings();
        // A non-empty Cuts list means the loader kept less than the file held, and the printed
        // line then ends with the note.
        const bool cut = !s.LoadNotice.Cuts.empty();
        const double ms = msSince(t0);
        const double cpu = cpuMs() - cpu0;
        loaded = s.OvelmarkURLHistory.size();
        const auto [rss, hwm] = bench::memoryMB();
        // Sizes are in MiB (1048576 bytes). rss minus before is the growth since the baseline,
        // while hwm is the process's absolute peak.
        std::printf("%-10s %7d entries  %6.1f MB file  %8.1f ms (cpu %8.1f ms)  %6lld kept  rss +%.1f MB  peak %.1f MB%s\n",
                    qPrintable(which), entries, fileBytes / 1048576.0, ms, cpu, static_cast<long long>(loaded),
                    rss - before, hwm, cut ? "  (cut, with a note)" : "");
        return 0;
    }
    if (which == QLatin1String("ping")) {
        TPingServerObject store;
        PingServerObject = &store; // the store's entries look their indexes up in the one store
        store.ServerFileName = file;
        store.LoadServerList();
        loaded = store.PingServerList.Count();
        // Cleared before the store goes out of scope, so no global pointer is left naming it.
        PingServerObject = nullptr;
    } else {
        TReportProfilesObject store(file);
        store.Load();
        loaded = store.count();
    }
    const double ms = msSince(t);
    const double cpu = cpuMs() - cpuBefore;
    const auto [rss, hwm] = bench::memoryMB();
    std::printf("%-10s %7d entries  %6.1f MB file  %8.1f ms (cpu %8.1f ms)  %6lld kept  rss +%.1f MB  peak %.1f MB\n",
                qPrintable(which), entries, fileBytes / 1048576.0, ms, cpu, static_cast<long long>(loaded), rss - before,
                hwm);
    return 0;
}

} // namespace

// With an argument, one case runs in this process; without one, the parent starts itself again
// once per case and waits for each.
int main(int argc, char **argv)
{
    if (argc >= 2) {
        QCoreApplication app(argc, argv);
        const QString which = QString::fromLocal8Bit(argv[1]);
        // A second argument goes through atoi, so a value that is not a number gives 0 entries;
        // the defaults are the sizes named above.
        const int entries = argc >= 3 ? std::atoi(argv[2])
                            : which == QLatin1String("history") ? 100000
                            : which == QLatin1String("ping")    ? 50000
                                                                : 5000;
        return runCase(which, entries);
    }
    // Every case in a child process of its own.
    for (const char *which : {"history", "ping", "templates"}) {
        // Flushing before fork keeps text still in the stdout buffer from being printed a second
        // time by the child.
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            char *args[] = {argv[0], const_cast<char *>(which), nullptr};
            // Executing the binary again through the Linux /proc link gives the child a fresh
            // address space instead of a copy of the parent's memory; argv[0] is kept as its name.
            execv("/proc/self/exe", args);
            // Reached only if execv fails; _exit skips the copied stdio buffers and exit handlers,
            // and 127 makes the parent report the case as failed.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Both a death by signal and a non-zero exit print the failure line, and the loop goes on
        // with the next case.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "%s: failed\n", which);
    }
    return 0;
}
