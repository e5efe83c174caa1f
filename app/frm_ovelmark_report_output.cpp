// The main window's report output commands: the nineteen exports, printing, e-mail of
// an export, the zoom box and the profile boxes kept in step. Every command acts on
// the prepared pages already shown (nothing is prepared again), so an export shows
// exactly what the preview shows.
#include "app/frm_ovelmark.h"

#include "app/crawl_services.h"
#include "app/dialogs.h"
#include "crawler/domain_crawler.h"
#include "crawler/mail_notice.h"
#include "crawler/service_settings.h"
#include "reports/engine/chart_painter.h"
#include "reports/engine/report_definition.h"
#include "reports/engine/report_preview.h"
#include "reports/engine/report_printer.h"
#include "reports/export/export_settings.h"
#include "reports/export/report_export.h"
#include "reports/export/report_file_names.h"
#include "texts/text_format.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QMimeDatabase>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <map>
#include <thread>

namespace ovl {

using report::ExportFormat;

namespace {

// Charts are drawn with Qt Charts, which lives on the window's thread: each chart of a
// report is drawn here once into a picture at three times its size, and the export
// thread draws that. (Replayed drawing commands put pie slices far off their place.)
class PictureCharts : public report::ChartDrawer
{
public:
    // Walks every item of every page and draws each distinct chart once, on the window's thread,
    // into an image three times the item's size. A 200 by 100 item gives a 600 by 300 image, and
    // the painter is scaled so the chart still draws in the item's own units.
    explicit PictureCharts(const report::PreparedReport &prepared)
    {
        for (int p = 0; p < prepared.pageCount(); ++p)
            for (const report::PreparedItem &item : prepared.page(p).items)
                if (item.kind == report::ItemKind::Chart) {
                    const report::ChartSpec *spec = &prepared.chart(item.resource);
                    // Charts are keyed by the address of their spec, so the first item showing a
                    // spec fixes its picture, and later items of the same spec reuse it, stretched
                    // to their own rectangle. Items narrower or lower than 1 get no picture, since
                    // their image would be empty.
                    if (m_pictures.count(spec) || item.w < 1 || item.h < 1)
                        continue;
                    // Fractional sizes are cut by the int conversion: a width of 200.4 gives 601
                    // pixels, not 601.2.
                    QImage image(QSize(int(item.w * kScale), int(item.h * kScale)), QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.scale(kScale, kScale);
                    report::QtChartDrawer().draw(painter, QRectF(0, 0, item.w, item.h), *spec);
                    painter.end();
                    m_pictures[spec] = image;
                }
    }
    // Called from the export thread. It only reads the map filled in the constructor and stretches
    // the stored picture into the rectangle. A spec that got no picture, such as one shown only in
    // an item under 1 unit, draws nothing.
    void draw(QPainter &painter, const QRectF &rect, const report::ChartSpec &chart) const override
    {
        const auto it = m_pictures.find(&chart);
        if (it != m_pictures.end())
            painter.drawImage(rect, it->second);
    }

private:
    static constexpr double kScale = 3;
    // The keys point into the prepared report, so they stay valid only while that report lives;
    // the export thread holds shared pointers to both the report and this object.
    std::map<const report::ChartSpec *, QImage> m_pictures;
};

} // namespace

// The export running off the window's thread, joined when the window goes.
struct ReportOutputState
{
    // At most one export thread at a time. It stays joinable after its work ends until the next
    // export or the destructor joins it.
    std::thread worker;
    // Set on the window's thread when an export starts, and cleared there by the queued result
    // call. No other thread writes it.
    bool running = false;
    // Destroying a joinable std::thread ends the program, so the window waits here for a running
    // export to finish.
    ~ReportOutputState()
    {
        if (worker.joinable())
            worker.join();
    }
};

// The suggested name of a report file, also used for e-mail attachments. Without a crawler the
// host part is empty.
QString TfrmOvelmark::GenerateReportFilename(const QString &viewName) const
{
    return report::defaultExportName(uiText(TextId::txtReport_3), DomainCrawler ? DomainCrawler->FParsedURLHost : QString(),
                                     viewName, QDate::currentDate());
}

// Same pattern as GenerateReportFilename, but with the export word instead of the report word at
// the front.
QString TfrmOvelmark::GenerateExportFileNameFrom(const QString &viewName) const
{
    return report::defaultExportName(uiText(TextId::txtExport), DomainCrawler ? DomainCrawler->FParsedURLHost : QString(),
                                     viewName, QDate::currentDate());
}

// The report whose pages the output commands act on: the preview on the structure page or the one
// on the details page. On any other page, or with no pager, it is nullptr, and every command that
// uses it does nothing.
std::shared_ptr<const report::PreparedReport> TfrmOvelmark::outputReport() const
{
    QWidget *page = tbpAnalyserPager ? tbpAnalyserPager->currentWidget() : nullptr;
    report::ReportPreview *preview = nullptr;
    if (page && page == pWebSiteStructure)
        preview = ReportPreview;
    else if (page && page == pDetailsView)
        preview = URLReportPreview;
    return preview ? preview->report() : nullptr;
}

// Mirrors outputReport page for page, returning the definition behind the shown pages rather than
// the pages themselves.
std::shared_ptr<report::Report> TfrmOvelmark::outputDefinition() const
{
    QWidget *page = tbpAnalyserPager ? tbpAnalyserPager->currentWidget() : nullptr;
    if (page && page == pWebSiteStructure)
        return BaseReport;
    if (page && page == pDetailsView)
        return URLReport;
    return nullptr;
}

// False before createReportOutput has made the state, so button updates can run earlier.
bool TfrmOvelmark::reportExportRunning() const
{
    return m_reportOutput && m_reportOutput->running;
}

// After the new pages are set, the zoom box's mode is applied again so they open at the chosen
// zoom. The buttons are updated even when that preview does not exist.
void TfrmOvelmark::ShowPreparedReport(bool urlReport, std::shared_ptr<const report::PreparedReport> prepared)
{
    if (report::ReportPreview *preview = urlReport ? URLReportPreview : ReportPreview) {
        preview->setReport(prepared);
        cbZoomModeChange();
    }
    UpdateButtons();
}

// Must run before any export, because startReportExport uses m_reportOutput without checking it.
void TfrmOvelmark::createReportOutput()
{
    m_reportOutput = std::make_shared<ReportOutputState>();
    for (report::ReportPreview *preview : {ReportPreview, URLReportPreview})
        if (preview)
            QObject::connect(preview, &report::ReportPreview::urlActivated, this, [this](const QUrl &url) {
                // Links clicked in a preview open only after safeLinkUrl accepts them. An empty
                // result, or no desktop hook, leaves the click without effect.
                const QString safe = report::safeLinkUrl(url.toString());
                if (!safe.isEmpty() && m_options.openWithDesktop)
                    m_options.openWithDesktop(safe);
            });
    // The page width is the zoom at start.
    if (cbZoomMode)
        cbZoomMode->setCurrentIndex(2);
}

void TfrmOvelmark::connectReportOutputCommands()
{
    // The lambda keeps a reference to the command's entry in the list from exportCommands, not a
    // copy. Commands with no matching action are skipped.
    for (const report::ExportCommand &command : report::exportCommands())
        if (QAction *a = action(QString::fromLatin1(command.action)))
            QObject::connect(a, &QAction::triggered, this, [this, &command] { acReportExport(command); });
    QObject::connect(action(QStringLiteral("acPrintReport")), &QAction::triggered, this, [this] { acPrintReportExecute(); });
    QObject::connect(action(QStringLiteral("acEMailReport")), &QAction::triggered, this, [this] { acEMailReportExecute(); });
    QObject::connect(action(QStringLiteral("acSaveReport")), &QAction::triggered, this, [this] { acSaveReportExecute(); });
    QObject::connect(cbZoomMode, &QComboBox::currentIndexChanged, this, [this] { cbZoomModeChange(); });
    // The two profile boxes always show the same choice.
    QObject::connect(cbReportTemplate, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Each box changes the other only when their indexes differ, so the second change finds
        // the first box already in step and the pair stops after one round. The count check skips
        // an index the other box does not have.
        if (cbReportTemplate2->currentIndex() != index && index < cbReportTemplate2->count())
            cbReportTemplate2->setCurrentIndex(index);
    });
    QObject::connect(cbReportTemplate2, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (cbReportTemplate->currentIndex() != index && index < cbReportTemplate->count())
            cbReportTemplate->setCurrentIndex(index);
    });
}

// The box's index picks one of four modes in list order; for example, index 3 is WholePage. An
// empty box (index -1), an index past 3 or a missing box falls back to index 2, the page width.
void TfrmOvelmark::cbZoomModeChange()
{
    const report::ZoomMode modes[] = {report::ZoomMode::Default, report::ZoomMode::ManyPages, report::ZoomMode::PageWidth,
                                      report::ZoomMode::WholePage};
    const int index = cbZoomMode ? cbZoomMode->currentIndex() : 2;
    const report::ZoomMode mode = modes[index >= 0 && index < 4 ? index : 2];
    QWidget *page = tbpAnalyserPager ? tbpAnalyserPager->currentWidget() : nullptr;
    // Only the preview on the page on screen gets the mode; with no page, both do. The hidden
    // preview gets the mode again when ShowPreparedReport runs this for it.
    for (auto [preview, shownOn] : {std::pair{ReportPreview, pWebSiteStructure}, std::pair{URLReportPreview, pDetailsView}})
        if (preview && (page == shownOn || !page))
            preview->setZoomMode(mode);
}

QString TfrmOvelmark::reportTitle() const
{
    return lblAnalysisViewTitle ? lblAnalysisViewTitle->text() : QString();
}

// The report's name in the export and print notices: the view title for a view report,
// the report type for the others, empty (no notice) before any build.
QString TfrmOvelmark::reportNoticeName() const
{
    // ReportMode 1 to 4 pick the name; any other value gives an empty name, and callers then show
    // no notice.
    switch (ReportMode) {
    case 1: return reportTitle();
    case 2: return uiText(TextId::txtURLReport);
    case 3: return uiText(TextId::txtAnalysisReport);
    case 4: return uiText(TextId::txtDomainReport);
    default: return {};
    }
}

// Nothing happens without prepared pages or while another export runs, and `done` is not called
// then. Otherwise the charts are drawn here first, the commands are disabled, and the file is
// written on a worker thread. The outcome comes back to the window's thread through a queued call,
// where `done` runs.
void TfrmOvelmark::startReportExport(std::shared_ptr<const report::PreparedReport> prepared, ExportFormat format,
                                     const report::ExportOptions &options, const QString &path,
                                     std::function<void(const QStringList &files, const QString &error)> done,
                                     std::function<void(const QStringList &files)> afterWrite)
{
    if (!prepared || reportExportRunning())
        return;
    // Drawn before the thread starts, because Qt Charts may only be used on the window's thread.
    auto charts = std::make_shared<PictureCharts>(*prepared);
    // The previous export has finished, since running is false, but its thread object is still
    // joinable. Assigning a new thread to it without this join would end the program.
    if (m_reportOutput->worker.joinable())
        m_reportOutput->worker.join();
    m_reportOutput->running = true;
    UpdateButtons();
    QPointer<TfrmOvelmark> self(this);
    // The lambda copies the shared pointers, so the report and chart pictures stay alive while the
    // thread runs, even if the preview shows another report meanwhile.
    m_reportOutput->worker = std::thread([self, prepared, charts, format, options, path, done, afterWrite] {
        QStringList files;
        QString error;
        try {
            files = report::exportReport(format, *prepared, options, path, charts.get());
            // afterWrite runs on the worker thread, after the files are written and inside the
            // try, so its exceptions also end up in `error`.
            if (afterWrite)
                afterWrite(files);
        } catch (const report::ExportError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // If the window is already gone, no result is posted and `done` never runs.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, files, error, done] {
                    // Checked again on the window's thread, because the window may have gone while
                    // the call waited in the queue.
                    if (!self)
                        return;
                    self->m_reportOutput->running = false;
                    // The commands are back before a message about the export is shown.
                    self->UpdateButtons();
                    // `done` may show a modal dialog, during which the window can be closed, so
                    // `self` is checked again before the last button update.
                    done(files, error);
                    if (self)
                        self->UpdateButtons();
                },
                Qt::QueuedConnection);
    });
}

// Asks for a file in the reports folder, suggesting the report file name plus the command's
// extension, and WithExtension adds the extension if it is missing. Cancelling gives an empty
// name, so only the buttons are updated.
void TfrmOvelmark::acReportExport(const report::ExportCommand &command)
{
    const QString title = reportTitle();
    const QString folder = ApplicationSettings ? ApplicationSettings->ReportsFolder : QString();
    const QString extension = QString::fromLatin1(command.extension);
    const QString file = WithExtension(
        dialogs().saveFileName(this, uiText(TextId::txtExportReport),
                               QStringLiteral("%1 (*.%2)").arg(QLatin1String(command.caption), extension), extension,
                               QDir(folder).filePath(GenerateReportFilename(title) + QLatin1Char('.') + extension)),
        extension);
    // Taken after the dialog closes, so the export writes the pages on screen when the user
    // confirms.
    const std::shared_ptr<const report::PreparedReport> prepared = outputReport();
    if (file.isEmpty() || !prepared || !ApplicationSettings) {
        UpdateButtons();
        return;
    }
    const report::ExportOptions options = report::exportOptionsFromSettings(*ApplicationSettings, command.format, title);
    // Read now, so the success notice names the report shown at the start of the export, even if
    // ReportMode changes before the export ends.
    const QString notice = reportNoticeName();
    // An export error is always shown. A success notice appears only when the print-and-export
    // setting asks for it and the report has a name.
    startReportExport(prepared, command.format, options, file, [this, notice](const QStringList &, const QString &error) {
        if (!error.isEmpty()) {
            dialogs().information(this, error);
            return;
        }
        if (ApplicationSettings && ApplicationSettings->FntOnExportReport && !notice.isEmpty())
            NotifyUser(uiText(TextId::txtReportExported),
                       texts::formatText(TextId::txtTheReportSWasSuccessfullyExported, {notice}));
    });
}

// Runs on the window's thread and blocks it, drawing the charts directly with Qt Charts instead of
// pictures. The printReport hook, when set, replaces the print dialog. Only Failed and Printed
// lead to a message; any other outcome is silent.
void TfrmOvelmark::acPrintReportExecute()
{
    const std::shared_ptr<const report::PreparedReport> prepared = outputReport();
    if (!prepared)
        return;
    const report::QtChartDrawer charts;
    const report::PrintOutcome outcome = m_options.printReport
                                             ? m_options.printReport(*prepared)
                                             : report::printReportWithDialog(this, *prepared, &charts);
    if (outcome == report::PrintOutcome::Failed)
        dialogs().information(this, uiText(TextId::txtTheReportCouldNotBePrinted));
    else if (outcome == report::PrintOutcome::Printed && ApplicationSettings && ApplicationSettings->FntOnPrintReport &&
             !reportNoticeName().isEmpty())
        NotifyUser(uiText(TextId::txtReportPrinted),
                   texts::formatText(TextId::txtTheReportSWasSuccessfullyPrinted, {reportNoticeName()}));
}

// Saves the report definition as a .kvr file, not its pages. This needs a file name, pages on
// screen and no view report being built. Only DefinitionError is caught here.
void TfrmOvelmark::acSaveReportExecute()
{
    const QString title = reportTitle();
    const QString folder = ApplicationSettings ? ApplicationSettings->ReportsFolder : QString();
    const QString file = WithExtension(
        dialogs().saveFileName(this, uiText(TextId::txtExportReport), QStringLiteral("Ovelmark Report (*.kvr)"),
                               QStringLiteral("kvr"), QDir(folder).filePath(GenerateReportFilename(title) + QStringLiteral(".kvr"))),
        QStringLiteral("kvr"));
    // The definition of the report shown: saved only while its pages are on screen.
    const std::shared_ptr<report::Report> definition = outputReport() ? outputDefinition() : nullptr;
    if (!file.isEmpty() && definition && !viewReportBusy()) {
        try {
            report::saveReportDefinition(*definition, file);
        } catch (const report::DefinitionError &e) {
            dialogs().information(this, e.message());
        }
    }
    UpdateButtons();
}

// The small e-mail dialog: recipient, subject, message and the format of the attachment.
bool TfrmOvelmark::askEMailReport(EMailReportRequest &request)
{
    if (m_options.eMailReportDialog)
        return m_options.eMailReportDialog(request);
    QDialog dialog(this);
    dialog.setWindowTitle(uiText(TextId::txtEMailReport_2));
    auto *form = new QFormLayout(&dialog);
    auto *to = new QLineEdit(request.recipient, &dialog);
    auto *subject = new QLineEdit(request.subject, &dialog);
    auto *body = new QPlainTextEdit(request.message, &dialog);
    auto *format = new QComboBox(&dialog);
    for (const report::ExportCommand &c : report::exportCommands())
        format->addItem(QString::fromLatin1(c.caption), QString::fromLatin1(c.action));
    // If the request's action matches no command, the box has no choice, and the action read back
    // after OK is empty.
    format->setCurrentIndex(format->findData(request.action));
    // The desktop mail program, or the server of the e-mail settings when one is set.
    auto *via = new QComboBox(&dialog);
    via->addItem(uiText(TextId::txtTheDesktopEMailProgram), false);
    const QString server = ApplicationSettings ? ApplicationSettings->FEMailSMTPServer.trimmed() : QString();
    if (!server.isEmpty()) {
        via->addItem(texts::formatText(TextId::txtTheSMTPServerOfTheEMailSettingsS, {server}), true);
        // Without a server, only the desktop item exists, so request.smtp reads back false
        // whatever it was before.
        via->setCurrentIndex(request.smtp ? 1 : 0);
    }
    form->addRow(uiText(TextId::txtSendWith), via);
    form->addRow(uiText(TextId::txtRecipient), to);
    form->addRow(uiText(TextId::txtSubject), subject);
    form->addRow(uiText(TextId::txtMessage), body);
    form->addRow(uiText(TextId::txtFileFormat), format);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.recipient = to->text().trimmed();
    request.subject = subject->text();
    request.message = body->toPlainText();
    // The format is stored as the command's action name, which acEMailReportExecute matches
    // against the export commands again.
    request.action = format->currentData().toString();
    request.smtp = via->currentData().toBool();
    return true;
}

// Flow: ask in the dialog, check the format and recipient, export into a private temporary folder,
// then hand the file to xdg-email or send it over the server on the worker thread. Nothing happens
// while another export runs.
void TfrmOvelmark::acEMailReportExecute()
{
    // The e-mail command sits on the analysis reports' ribbon and always sends the
    // analysis report.
    const std::shared_ptr<const report::PreparedReport> prepared = ReportPreview ? ReportPreview->report() : nullptr;
    if (!prepared || !ApplicationSettings || reportExportRunning())
        return;
    EMailReportRequest request;
    request.subject = reportTitle();
    // With a server in the e-mail settings, the report goes there by default, to the
    // first recipient of the crawl notice.
    if (!ApplicationSettings->FEMailSMTPServer.trimmed().isEmpty()) {
        request.smtp = true;
        // value(0) gives an empty recipient when the settings list none.
        request.recipient = EMailRecipients(EMailSettingsFrom(*ApplicationSettings)).value(0);
    }
    if (!askEMailReport(request)) {
        UpdateButtons();
        return;
    }
    // Stays nullptr when no command has the chosen action, which the check below reports as a
    // recipient message.
    const report::ExportCommand *command = nullptr;
    for (const report::ExportCommand &c : report::exportCommands())
        if (QString::fromLatin1(c.action) == request.action)
            command = &c;
    // A recipient goes to the mail program as an argument and to the server as an
    // envelope address: only a plain address, so it can never be taken for an option
    // or a command. The server needs one; the mail program asks for it when empty.
    static const QRegularExpression address(QStringLiteral("^[^@\\s\"<>,;:-][^@\\s\"<>,;:]*@[^@\\s\"<>,;:]+$"));
    // Sending uses the server only while one is still configured. Otherwise the request falls back
    // to the desktop program.
    const bool smtp = request.smtp && !ApplicationSettings->FEMailSMTPServer.trimmed().isEmpty();
    // The pattern needs exactly one '@', no spaces, quotes, angle brackets, commas, semicolons or
    // colons, and a first character other than '-'. A recipient starting with "--" therefore
    // fails. An empty recipient passes only for the desktop program.
    if (!command || ((smtp || !request.recipient.isEmpty()) && !address.match(request.recipient).hasMatch())) {
        dialogs().information(this, uiText(TextId::txtRecipient) + QStringLiteral(": ") + request.recipient);
        return;
    }
    const QString title = reportTitle();
    // The attachment goes into a folder of its own that only this user can read, never
    // over an export of the same name in the reports folder. The desktop mail program
    // reads it after this command has ended, so that folder stays; the server's is
    // removed once the mail is sent.
    auto attachmentFolder = std::make_shared<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("ovelmark-mail-XXXXXX")));
    if (!attachmentFolder->isValid()) {
        dialogs().information(this, attachmentFolder->errorString());
        return;
    }
    // For the server, the folder's last owner is the `done` callback that captures it, so it is
    // removed after the result is shown. For the desktop program, nothing else holds it, so it is
    // released when this method returns, with removal off.
    attachmentFolder->setAutoRemove(smtp);
    const QString file = attachmentFolder->filePath(GenerateReportFilename(title) + u'.' + QString::fromLatin1(command->extension));
    const report::ExportOptions options = report::exportOptionsFromSettings(*ApplicationSettings, command->format, title);
    if (!smtp) {
        startReportExport(prepared, command->format, options, file, [this, request](const QStringList &files, const QString &error) {
            if (!error.isEmpty()) {
                dialogs().information(this, error);
                return;
            }
            // Each attachment gets its own --attach, and the recipient comes last as a plain
            // argument. The program is started detached and is not waited for.
            QStringList args{QStringLiteral("--utf8")};
            if (!request.subject.isEmpty())
                args << QStringLiteral("--subject") << request.subject;
            if (!request.message.isEmpty())
                args << QStringLiteral("--body") << request.message;
            for (const QString &f : files)
                args << QStringLiteral("--attach") << f;
            if (!request.recipient.isEmpty())
                args << request.recipient;
            const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
            if (program.isEmpty() || !QProcess::startDetached(program, args))
                dialogs().information(this, uiText(TextId::txtNoEMailProgramCouldBeStartedXdgEmail));
        });
        return;
    }

    // Over the server: the export and the sending both run off the window's thread, on
    // copies of the settings taken now (the password comes from the keyring with them).
    const TEMailSettings account = EMailSettingsFrom(*ApplicationSettings);
    const TSmtpSecurity security = SmtpSecurityFor(account.FEMailEncryption, account.FEMailPort);
    const TServiceSettings services = ServiceSettingsNow();
    // Written only by `send` on the worker thread and read only in `done`, which is posted after
    // `send` has returned.
    auto sendError = std::make_shared<QString>();
    // Runs as afterWrite on the worker thread. Each file is read whole into memory, and its MIME
    // type is chosen by extension. The first unreadable file stops the send with its error. A
    // failed send with no message records "SMTP".
    auto send = [account, security, services, request, sendError](const QStringList &files) {
        TMailMessage message;
        message.Recipients = {request.recipient};
        message.Subject = request.subject;
        message.Body = request.message;
        const QMimeDatabase mimes;
        for (const QString &f : files) {
            QFile in(f);
            if (!in.open(QIODevice::ReadOnly)) {
                *sendError = in.errorString();
                return;
            }
            message.Attachments.push_back(
                {QFileInfo(f).fileName(), in.readAll(), mimes.mimeTypeForFile(f, QMimeDatabase::MatchExtension).name().toLatin1()});
        }
        QString error;
        if (!SendMail(account, security, message, services, &error))
            *sendError = error.isEmpty() ? QStringLiteral("SMTP") : error;
    };
    // The callback shows the export error first, then the send error, and the recipient notice
    // only when both are empty.
    startReportExport(
        prepared, command->format, options, file,
        [this, request, sendError, attachmentFolder](const QStringList &, const QString &error) {
            if (!error.isEmpty())
                dialogs().information(this, error);
            else if (!sendError->isEmpty())
                dialogs().taskMessage(this, Dialogs::TaskIcon::Error, QApplication::applicationName(),
                                      uiText(TextId::txtTheReportCouldNotBeSentByEMail), *sendError);
            else
                dialogs().information(this, texts::formatText(TextId::txtTheReportHasBeenSentToS, {request.recipient}));
        },
        send);
}

} // namespace ovl
