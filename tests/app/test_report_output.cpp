// The report output commands in the window: exports through the save dialog with the
// default name, errors without a success notice, the e-mail hand-over to the desktop
// mail program, the zoom and profile boxes, and the commands off without a report.
#include "app_fixture.h"

#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "crawler/smtp_standin.h"
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "reports/engine/report_definition.h"
#include "reports/engine/report_preview.h"
#include "reports/export/export_settings.h"
#include "reports/export/report_file_names.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// smallReport builds a one-page report with one master-data band over 80 records. Record 0 yields
// markup text and records 1 to 79 yield "row N", so exports can be checked for escaping and for
// the row count.
std::shared_ptr<const report::PreparedReport> smallReport()
{
    using namespace ovl::report;
    Report r;
    Band *band = r.addPage()->addBand(BandKind::MasterData);
    band->height = 20;
    // The callback maps a record index and field name to text. The field name is ignored, so every
    // field of a record reads the same.
    band->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 80, [](int record, const QString &) {
        return record == 0 ? QStringLiteral("<script>x</script>") : QStringLiteral("row %1").arg(record);
    });
    // A single memo bound to F0 prints each record's text once per band.
    MemoObject *cell = band->addMemo();
    cell->setBounds(0, 0, 300, 18);
    cell->dataField = QStringLiteral("F0");
    // prepare lays out the report. The shared, read-only result is what the window shows and
    // exports.
    return prepare(r);
}

// The output commands depend on the page on screen, so the structure tab and the report view page
// are selected before the prepared report is handed over. false marks it as the analysis report;
// the last test passes true on the details view.
void showOnAnalysisPage(TfrmOvelmark &w, std::shared_ptr<const report::PreparedReport> prepared)
{
    w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
    w.AnalysisPager->setCurrentWidget(w.pReportView);
    w.ShowPreparedReport(false, std::move(prepared));
}

// waitForExport waits up to 30 s for reportExportRunning to clear. It then processes events, so
// notices and messages posted at the end of an export arrive before the checks.
void waitForExport(TfrmOvelmark &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.reportExportRunning(), 30000);
    QCoreApplication::processEvents();
}

// readAll returns an empty array for a missing or unreadable file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReportFileNames, DefaultNamesInGermanAndEnglish)
{
    // With the same day, German writes the day first and English the month first, as the expected
    // names show.
    const QDate day(2026, 12, 16);
    const QLocale german(QLocale::German, QLocale::Germany), english(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        QString prefix, host, view;
        QLocale locale;
        QString expected;
    };
    // Worked example for the third case: in "H1 / H2 (count)", the spaces and the slash each
    // become a hyphen and the brackets are dropped, giving "H1---H2-count". Then <, >, :, quotes
    // and the trailing punctuation are dropped, leaving "-x-y". The apostrophe in "Tom's" is kept,
    // and tab and control characters vanish.
    const Case cases[] = {
        {QStringLiteral("Bericht"), QStringLiteral("www.example.org"), QStringLiteral("Tom's Page"), german,
         QStringLiteral("Bericht_www-example-org_Tom's-Page_16-12-2026")},
        {QStringLiteral("Report"), QStringLiteral("www.example.org"), QStringLiteral("Tom's Page"), english,
         QStringLiteral("Report_www-example-org_Tom's-Page_12-16-2026")},
        {QStringLiteral("Export"), QStringLiteral("a.b"), QStringLiteral("H1 / H2 (count) <x>: \"y\"?*|+=^[];,\\"), english,
         QStringLiteral("Export_a-b_H1---H2-count-x-y_12-16-2026")},
        {QStringLiteral("Report"), QStringLiteral("host"), QStringLiteral("tab\there\x01"), english,
         QStringLiteral("Report_host_tabhere_12-16-2026")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(report::defaultExportName(c.prefix, c.host, c.view, day, c.locale), c.expected) << c.expected.toStdString();
    // At most 255 bytes with the extension, cut at a character boundary.
    const QString longName = report::defaultExportName(QStringLiteral("Report"), QStringLiteral("h"), QString(300, QChar(0x00FC)), day, english);
    EXPECT_LE(longName.toUtf8().size() + 5, 255);
    EXPECT_EQ(QString::fromUtf8(longName.toUtf8()), longName);
}

TEST(AppReportOutput, ExportWritesTheFileNamedByDefaultAndNotifies)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    // FParsedURLHost supplies the host part of the default name.
    DomainCrawler->FParsedURLHost = QStringLiteral("www.example.org");
    ApplicationSettings->FntOnExportReport = true;
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FnmInfoCenterWin10 = true;
    // The CSV is written in UTF-8 with a comma delimiter, which is why it is read back with
    // fromUtf8.
    ApplicationSettings->FReportCSVUTF8 = true;
    ApplicationSettings->FReportCSVDelimiterChar = QStringLiteral(",");
    w.SetLanguage(lIdGerman);
    w.lblAnalysisViewTitle->setText(QStringLiteral("Kaputte Links"));
    showOnAnalysisPage(w, smallReport());
    // In mode 1, the notice quotes the view title ("Kaputte Links"). In mode 2 below, it names the
    // report type instead.
    w.ReportMode = 1;   // a view report
    ASSERT_TRUE(w.action(QStringLiteral("acReportCSVExport"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acReportXLSExport"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acReportPPTXExport"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acReportHTMLExportDummy"))->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // The fixture's save dialog returns the queued name and records the title, offered path and
    // filter in saveTitles, saveFolders and saveFilters.
    f.dialogs->saveNames.push_back(path);
    w.action(QStringLiteral("acReportCSVExport"))->trigger();
    waitForExport(w);
    ASSERT_EQ(f.dialogs->saveTitles.size(), 1);
    EXPECT_EQ(f.dialogs->saveTitles[0], QStringLiteral("Bericht exportieren"));
    // The offered path ends in the default name, with today's date as dd-MM-yyyy and the .csv
    // extension.
    EXPECT_TRUE(f.dialogs->saveFolders[0].endsWith(QStringLiteral("/Bericht_www-example-org_Kaputte-Links_")
                                                   + QLocale().toString(QDate::currentDate(), QStringLiteral("dd-MM-yyyy"))
                                                   + QStringLiteral(".csv")))
        << f.dialogs->saveFolders[0].toStdString();
    EXPECT_TRUE(f.dialogs->saveFilters[0].contains(QStringLiteral("*.csv")));
    const QString csv = QString::fromUtf8(readAll(path));
    // The markup of record 0 appears as plain text, followed by 79 "row " entries for records 1 to
    // 79.
    EXPECT_TRUE(csv.contains(QStringLiteral("<script>x</script>")));
    EXPECT_EQ(csv.count(QStringLiteral("row ")), 79);
    // A successful export shows no message box; success is reported only through the notification
    // channels.
    EXPECT_TRUE(f.dialogs->messages.isEmpty()) << f.dialogs->messages.join(u'\n').toStdString();
    EXPECT_TRUE(f.notifications->calls.join(u'\n').contains(QStringLiteral("Bericht exportiert")))
        << f.notifications->calls.join(u'\n').toStdString();
    EXPECT_TRUE(f.notifications->calls.join(u'\n').contains(QStringLiteral("\"Kaputte Links\"")));
    // A name whose dot is no extension ("3.524") gets the format's; the notice of a URL
    // report names the report type.
    w.ReportMode = 2;
    f.notifications->calls.clear();
    // "3.524" looks like an extension but is not one, so the export must append .csv rather than
    // keep the name as it is.
    f.dialogs->saveNames.push_back(dir.filePath(QStringLiteral("URL-Liste-3.524_17-12-2026")));
    w.action(QStringLiteral("acReportCSVExport"))->trigger();
    waitForExport(w);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("URL-Liste-3.524_17-12-2026.csv"))));
    EXPECT_TRUE(f.notifications->calls.join(u'\n').contains(QStringLiteral("\"URL Bericht\"")))
        << f.notifications->calls.join(u'\n').toStdString();
    // The preview still shows the same prepared pages, each once.
    ASSERT_TRUE(w.ReportPreview->report());
    // Exporting must not add pages to the preview: the thumbnail count still equals the page
    // count.
    EXPECT_EQ(w.ReportPreview->thumbnailCount(), w.ReportPreview->report()->pageCount());

    // Cancelled: nothing written, nothing said.
    const int notices = int(f.notifications->calls.size());
    // No save name is queued, so the dialog counts as cancelled: there is no new notice and no
    // PDF.
    w.action(QStringLiteral("acReportPDFExport"))->trigger();
    waitForExport(w);
    EXPECT_EQ(int(f.notifications->calls.size()), notices);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());

    // Every export's save dialog lists files of its format, as Qt's own dialog reads the filter.
    for (const report::ExportCommand &command : report::exportCommands()) {
        SCOPED_TRACE(command.action);
        f.dialogs->saveFilters.clear();
        w.action(QLatin1String(command.action))->trigger();   // cancelled
        waitForExport(w);
        ASSERT_EQ(f.dialogs->saveFilters.size(), 1);
        QFileDialog dialog(nullptr, QString(), dir.path(), f.dialogs->saveFilters[0]);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto *model = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(QDir::match(model->nameFilters(), QStringLiteral("report.") + QLatin1String(command.extension)))
            << f.dialogs->saveFilters[0].toStdString();
        EXPECT_FALSE(QDir::match(model->nameFilters(), QStringLiteral("notes.md")));
    }
}

TEST(AppReportOutput, AFailedWriteIsReportedWithoutSuccessNotice)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    ApplicationSettings->FntOnExportReport = true;
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FnmInfoCenterWin10 = true;
    showOnAnalysisPage(w, smallReport());
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile(blocker).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("ro"));
    // ro loses write permission, and blocker is a plain file. Both targets below therefore cannot
    // be created.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const QString &target : {blocker + QStringLiteral("/r.pdf"), dir.filePath(QStringLiteral("ro/r.pdf"))}) {
        QFile probe(dir.filePath(QStringLiteral("ro/probe")));
        // If the probe can still be written into ro, as with root rights, the read-only case is
        // skipped.
        if (target.contains(QStringLiteral("/ro/")) && probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            continue;   // root writes into a read-only folder
        }
        f.dialogs->messages.clear();
        f.notifications->calls.clear();
        f.dialogs->saveNames.push_back(target);
        w.action(QStringLiteral("acReportPDFExport"))->trigger();
        waitForExport(w);
        // Each failed write must give exactly one message naming the target in native separators,
        // no notification, and no file.
        ASSERT_EQ(f.dialogs->messages.size(), 1) << target.toStdString();
        EXPECT_TRUE(f.dialogs->messages[0].contains(QDir::toNativeSeparators(target)));
        EXPECT_TRUE(f.notifications->calls.isEmpty()) << f.notifications->calls.join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(AppReportOutput, EMailHandsTheExportToTheMailProgram)
{
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("args.txt"));
    {
        // An xdg-email script placed first on PATH writes each argument on its own line to
        // args.txt, showing what the window passed to the mail program.
        QFile stub(bin.filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(log).toUtf8());
        stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);

    EMailReportRequest answer;
    answer.recipient = QStringLiteral("owner@example.org");
    answer.subject = QStringLiteral("Links");
    answer.action = QStringLiteral("acReportHTML5Export");
    bool accept = true;
    int asked = 0;
    // The options hook replaces the e-mail dialog. It counts the calls, fills the request from
    // answer and returns accept.
    WindowFixture f(true, [&](MainWindowOptions &o) {
        o.eMailReportDialog = [&](EMailReportRequest &r) {
            ++asked;
            r = answer;
            return accept;
        };
    });
    TfrmOvelmark &w = *f.window;
    DomainCrawler->FParsedURLHost = QStringLiteral("www.example.org");
    w.lblAnalysisViewTitle->setText(QStringLiteral("Links"));
    // Without a prepared report on screen, the e-mail command is off.
    EXPECT_FALSE(w.action(QStringLiteral("acEMailReport"))->isEnabled());
    showOnAnalysisPage(w, smallReport());
    ASSERT_TRUE(w.action(QStringLiteral("acEMailReport"))->isEnabled());
    // Nothing goes into the reports folder, where an export of the same name may be.
    QDir().mkpath(ApplicationSettings->ReportsFolder);
    // Emptying the reports folder first gives meaning to the later check that it stays empty.
    for (const QString &name : QDir(ApplicationSettings->ReportsFolder).entryList(QDir::Files))
        QFile::remove(QDir(ApplicationSettings->ReportsFolder).filePath(name));
    w.action(QStringLiteral("acEMailReport"))->trigger();
    waitForExport(w);
    // The script runs as a separate process, so the test polls for the log and for the recipient
    // in it before reading.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("owner@example.org"), 10000);
    const QStringList args = QString::fromUtf8(readAll(log)).split(u'\n', Qt::SkipEmptyParts);
    // The argument after --attach is the path of the attached file.
    const int at = int(args.indexOf(QStringLiteral("--attach")));
    ASSERT_GE(at, 0) << args.join(u' ').toStdString();
    const QString attached = args.value(at + 1);
    // The attachment is a file of its own in a folder only this user can read.
    EXPECT_FALSE(attached.startsWith(ApplicationSettings->ReportsFolder)) << attached.toStdString();
    EXPECT_TRUE(QDir(ApplicationSettings->ReportsFolder).entryList(QDir::Files).isEmpty());
    // The attachment's folder grants no read to group or others and no search to others.
    EXPECT_EQ(QFileInfo(QFileInfo(attached).absolutePath()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(attached.endsWith(QStringLiteral(".html")));
    // The HTML5 export escapes the markup of record 0.
    EXPECT_TRUE(QString::fromUtf8(readAll(attached)).contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_EQ(args.value(args.indexOf(QStringLiteral("--subject")) + 1), QStringLiteral("Links"));
    EXPECT_EQ(args.last(), QStringLiteral("owner@example.org"));

    // A recipient that would read as an option never reaches the program.
    QFile::remove(log);
    // A recipient starting with "--" is refused: the script never runs, so no log appears, and one
    // message is shown.
    answer.recipient = QStringLiteral("--attach=/etc/passwd");
    w.action(QStringLiteral("acEMailReport"))->trigger();
    waitForExport(w);
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(f.dialogs->messages.size(), 1);
    qputenv("PATH", oldPath);
}

// The attachments of a message as Python's mail parser reads them: "name|type|text".
static QString attachmentsOf(const QByteArray &message)
{
    // python3 walks the MIME parts. Each named part prints as name|type|decoded text with newlines
    // flattened, and an unnamed text/plain part prints as body|text. Standard error is appended,
    // so a parse failure shows up in the assertion output.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, email\nm = email.message_from_bytes(sys.stdin.buffer.read())\n"
                             "for p in m.walk():\n"
                             "  if p.get_filename(): print(p.get_filename() + '|' + p.get_content_type() + '|' + "
                             "p.get_payload(decode=True).decode('utf-8', 'replace').replace('\\n', ' '))\n"
                             "  elif p.get_content_type() == 'text/plain': print('body|' + p.get_payload(decode=True).decode())\n")});
    py.write(message);
    py.closeWriteChannel();
    py.waitForFinished(30000);
    return QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError());
}

TEST(AppReportOutput, EMailOverTheSettingsServerSendsTheExportAsAttachment)
{
    // The local SMTP server in Plain mode records every command and message it receives.
    ovl::test::SmtpStandIn smtp(ovl::test::SmtpStandIn::Mode::Plain);
    EMailReportRequest answer;
    int asked = 0;
    EMailReportRequest offered;
    WindowFixture f(true, [&](MainWindowOptions &o) {
        // The hook copies the request as the window filled it into offered before replacing it
        // with answer, so the defaults can be checked.
        o.eMailReportDialog = [&](EMailReportRequest &r) {
            ++asked;
            offered = r;
            r = answer;
            return true;
        };
        // adjustServices sets the sender address and a 10000 time-out in the service settings the
        // window uses.
        o.adjustServices = [](TServiceSettings &s) {
            s.EMailSenderAddress = QStringLiteral("reports@example.com");
            s.EMailTimeOut = 10000;
        };
    });
    TfrmOvelmark &w = *f.window;
    DomainCrawler->FParsedURLHost = QStringLiteral("www.example.org");
    ApplicationSettings->FEMailSMTPServer = QStringLiteral("127.0.0.1");
    ApplicationSettings->FEMailPort = smtp.port();
    // With encryption 0 the connection is plain. A user name and password are set so the checks
    // can show that the login never leaves.
    ApplicationSettings->FEMailEncryption = 0;
    ApplicationSettings->FEMailUserName = QStringLiteral("user");
    ApplicationSettings->FEMailPasswort = QStringLiteral("s3cret");
    ApplicationSettings->FRecipientEMail2 = QStringLiteral("notice@example.org");
    w.SetLanguage(lIdEnglish);
    w.lblAnalysisViewTitle->setText(QStringLiteral("Links"));
    showOnAnalysisPage(w, smallReport());

    answer.smtp = true;
    answer.recipient = QStringLiteral("owner@example.org");
    answer.subject = QStringLiteral("Broken links");
    answer.message = QStringLiteral("See the attachment.");
    answer.action = QStringLiteral("acReportCSVExport");
    w.action(QStringLiteral("acEMailReport"))->trigger();
    waitForExport(w);
    ASSERT_EQ(asked, 1);
    // The server of the settings is offered, to the notice's first recipient.
    EXPECT_TRUE(offered.smtp);
    EXPECT_EQ(offered.recipient, QStringLiteral("notice@example.org"));
    ASSERT_EQ(smtp.messages().size(), 1u) << f.dialogs->messages.join(u'\n').toStdString();
    const QByteArray msg = smtp.messages()[0];
    EXPECT_TRUE(msg.contains("Subject: Broken links\r\n"));
    EXPECT_TRUE(msg.contains("To: \"owner@example.org\" <owner@example.org>\r\n"));
    // The attachment name must equal GenerateReportFilename("Links") plus .csv, with type
    // text/csv. It must contain the full CSV, including row 79.
    const QString parts = attachmentsOf(msg);
    EXPECT_TRUE(parts.contains(u"body|See the attachment.")) << parts.toStdString();
    const QString name = w.GenerateReportFilename(QStringLiteral("Links")) + QStringLiteral(".csv");
    EXPECT_TRUE(parts.contains(name + QStringLiteral("|text/csv|"))) << parts.toStdString();
    EXPECT_TRUE(parts.contains(u"<script>x</script>")) << parts.toStdString();
    EXPECT_TRUE(parts.contains(u"row 79")) << parts.toStdString();
    // Exactly one RCPT TO goes out, for the chosen recipient only.
    int rcpt = 0;
    for (const auto &c : smtp.commands()) {
        rcpt += c.line.startsWith("RCPT TO:<owner@example.org>") ? 1 : 0;
        // A plain connection never carries the login.
        EXPECT_FALSE(c.line.startsWith("AUTH")) << c.line.constData();
        EXPECT_FALSE(c.line.contains("s3cret"));
    }
    EXPECT_EQ(rcpt, 1);
    EXPECT_FALSE(msg.contains("s3cret"));
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_EQ(f.dialogs->messages[0], QStringLiteral("The report has been sent to owner@example.org."));

    // TLS asked for, but the server offers none: nothing goes out, the failure is shown.
    ApplicationSettings->FEMailEncryption = 1;
    f.dialogs->messages.clear();
    w.action(QStringLiteral("acEMailReport"))->trigger();
    waitForExport(w);
    EXPECT_EQ(smtp.messages().size(), 1u);
    ASSERT_EQ(f.dialogs->tasks.size(), 1u);
    EXPECT_EQ(f.dialogs->tasks[0].instruction, uiText(TextId::txtTheReportCouldNotBeSentByEMail));
    EXPECT_FALSE(f.dialogs->tasks[0].content.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(f.dialogs->messages.isEmpty());

    // The server needs a recipient: an empty one is refused before anything is written.
    answer.recipient.clear();
    f.dialogs->tasks.clear();
    w.action(QStringLiteral("acEMailReport"))->trigger();
    waitForExport(w);
    EXPECT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_TRUE(f.dialogs->tasks.empty());
}

TEST(AppReportOutput, SaveWritesTheDefinitionOfTheReportShown)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    DomainCrawler->FParsedURLHost = QStringLiteral("www.example.org");
    w.SetLanguage(lIdEnglish);
    w.lblAnalysisViewTitle->setText(QStringLiteral("Links"));
    EXPECT_FALSE(w.action(QStringLiteral("acSaveReport"))->isEnabled());
    // BaseReport is the definition the save command writes, separate from the prepared pages on
    // screen. Its memo holds markup to show that the text comes back unchanged.
    w.BaseReport->clear();
    report::Band *band = w.BaseReport->addPage()->addBand(report::BandKind::MasterData);
    band->height = 20;
    band->addMemo()->text = QStringLiteral("<script>x</script>");
    showOnAnalysisPage(w, smallReport());
    ASSERT_TRUE(w.action(QStringLiteral("acSaveReport"))->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.kvr"));
    f.dialogs->saveNames.push_back(path);
    w.action(QStringLiteral("acSaveReport"))->trigger();
    ASSERT_EQ(f.dialogs->saveTitles.size(), 1);
    EXPECT_EQ(f.dialogs->saveTitles[0], QStringLiteral("Export report"));
    EXPECT_TRUE(f.dialogs->saveFilters[0].contains(QStringLiteral("*.kvr")));
    EXPECT_TRUE(f.dialogs->saveFolders[0].contains(QStringLiteral("/Report_www-example-org_Links_")));
    // readReportDefinition parses the saved file. The first object of the first band on the single
    // page is the memo.
    const std::unique_ptr<report::Report> back = report::readReportDefinition(readAll(path));
    ASSERT_EQ(back->pages().size(), 1u);
    const auto &memo = static_cast<const report::MemoObject &>(*back->pages()[0]->bands()[0]->objects()[0]);
    EXPECT_EQ(memo.text, QStringLiteral("<script>x</script>"));
    EXPECT_TRUE(f.dialogs->messages.isEmpty());

    // A file that cannot be written is reported.
    QFile(dir.filePath(QStringLiteral("blocker"))).open(QIODevice::WriteOnly);
    f.dialogs->saveNames.push_back(dir.filePath(QStringLiteral("blocker/r.kvr")));
    w.action(QStringLiteral("acSaveReport"))->trigger();
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_TRUE(f.dialogs->messages[0].contains(QStringLiteral("blocker")));
}

TEST(AppReportOutput, ZoomAndProfileBoxesAndCommandsWithoutAReport)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
    w.AnalysisPager->setCurrentWidget(w.pReportView);
    // UpdateButtons recomputes which commands are on. With no report shown, every output command
    // listed must be off.
    w.UpdateButtons();
    for (const char *name : {"acExportReport", "acPrintReport", "acReportPDFExport", "acReportCSVExport", "acEMailReport",
                             "acSaveReport", "acReportHTMLExportDummy"})
        EXPECT_FALSE(w.action(QString::fromLatin1(name))->isEnabled()) << name;

    showOnAnalysisPage(w, smallReport());
    // A newly shown report starts at index 2, page width. Index 3 selects whole page and index 1
    // many pages.
    EXPECT_EQ(w.cbZoomMode->currentIndex(), 2);
    EXPECT_EQ(w.ReportPreview->zoomMode(), report::ZoomMode::PageWidth);
    w.cbZoomMode->setCurrentIndex(3);
    EXPECT_EQ(w.ReportPreview->zoomMode(), report::ZoomMode::WholePage);
    w.cbZoomMode->setCurrentIndex(1);
    EXPECT_EQ(w.ReportPreview->zoomMode(), report::ZoomMode::ManyPages);
    w.SetLanguage(lIdEnglish);
    // After the language switch, the zoom box items are retranslated.
    EXPECT_EQ(w.cbZoomMode->itemText(3), uiText(TextId::txtWholePage));

    // Both template boxes are padded to three items. Selecting an index in either box selects the
    // same index in the other.
    for (QComboBox *box : {w.cbReportTemplate, w.cbReportTemplate2})
        while (box->count() < 3)
            box->addItem(QStringLiteral("p%1").arg(box->count()));
    w.cbReportTemplate2->setCurrentIndex(2);
    EXPECT_EQ(w.cbReportTemplate->currentIndex(), 2);
    w.cbReportTemplate->setCurrentIndex(1);
    EXPECT_EQ(w.cbReportTemplate2->currentIndex(), 1);

    // The detail view's report is its own.
    w.tbpAnalyserPager->setCurrentWidget(w.pDetailsView);
    w.DetailsPager->setCurrentWidget(w.pURLReportView);
    w.UpdateButtons();
    EXPECT_FALSE(w.action(QStringLiteral("acReportPDFExport"))->isEnabled());
    const auto urlReport = smallReport();
    w.ShowPreparedReport(true, urlReport);
    EXPECT_TRUE(w.action(QStringLiteral("acReportPDFExport"))->isEnabled());
    EXPECT_EQ(w.outputReport(), urlReport);
}
