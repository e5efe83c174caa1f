/*
 * Shows source text, log files and sitemaps in a modal dialog, with regex-based syntax colouring,
 * file loading and saving, printing, find and replace. A caller builds the window, then calls one
 * entry routine. The file-mode routines pass through enterFileMode, which hides the Edit page. The
 * source-mode routines set EditorMode to 0 and SourceString, which SetLanguage and setSourceTitle
 * turn into the window title. A web source is fetched on a worker thread and handed back to the
 * GUI thread through a queued call; stopLiveFetch must run before a new fetch starts and before
 * destruction. loadFile records the encoding, line end and path that Save as later reuses.
 */
#include "texts/texts.h"

#include "platform/io/atomic_file.h"

#include "tools/source_viewer/frm_source_code_editor.h"

#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "tools/common/online_help.h"
#include "tools/ping/ping_server_object.h"
#include "tools/source_viewer/folding_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>


namespace ovl {
namespace {

// A text of the table in the current language.
QString uiText(TextId id)
{
    // Every caption, tooltip and dialog title in the window is fetched through this at the moment
    // it is set, so SetLanguage has to be called again after a language change.
    return texts::text(id);
}

// Colours by kind of token; one set of rules per styler.
class SourceHighlighter : public QSyntaxHighlighter
{
public:
    // All five formats are built up front, but each styler registers only the rules it needs.
    // Styler None registers no rules and no block comment, so highlightBlock leaves the text
    // uncoloured.
    SourceHighlighter(QTextDocument *doc, SourceStyler styler) : QSyntaxHighlighter(doc)
    {
        QTextCharFormat tag, attr, str, comment, keyword;
        tag.setForeground(QColor(0x00, 0x00, 0xA0));
        tag.setFontWeight(QFont::Bold);
        attr.setForeground(QColor(0xA0, 0x00, 0x00));
        str.setForeground(QColor(0x00, 0x80, 0x00));
        comment.setForeground(QColor(0x80, 0x80, 0x80));
        comment.setFontItalic(true);
        keyword.setForeground(QColor(0x00, 0x00, 0xC0));
        keyword.setFontWeight(QFont::Bold);
        // Rules are applied in the order they are pushed, and a later rule paints over an earlier
        // one wherever they overlap.
        auto rule = [this](const char *re, const QTextCharFormat &f) {
            m_rules.push_back({QRegularExpression(QString::fromLatin1(re)), f});
        };
        switch (styler) {
        case SourceStyler::HTML:
        case SourceStyler::XML:
            // Matches opening and closing tag names such as "<div" or "</a", a bare ">" or "/>",
            // and the XML declaration brackets "<?xml" and "?>".
            rule(R"(</?[A-Za-z_][\w:.-]*|/?>|<\?xml|\?>)", tag);
            // The lookahead takes a name only when "=" follows, so in `<a href="x">` just "href"
            // gets the attribute colour.
            rule(R"(\b[\w:-]+(?=\s*=))", attr);
            rule(R"("[^"]*"|'[^']*')", str);
            m_blockStart = QRegularExpression(QStringLiteral("<!--"));
            m_blockEnd = QRegularExpression(QStringLiteral("-->"));
            break;
        case SourceStyler::CSS:
            rule(R"([\w-]+(?=\s*:))", attr);
            // A selector is any name that is followed, before any other brace, by a "{". Because
            // this rule comes after the property rule, a name that matches both ends up with the
            // tag colour.
            rule(R"([.#]?[A-Za-z_][\w-]*(?=[^{}]*\{))", tag);
            rule(R"("[^"]*"|'[^']*')", str);
            m_blockStart = QRegularExpression(QStringLiteral("/\\*"));
            m_blockEnd = QRegularExpression(QStringLiteral("\\*/"));
            break;
        case SourceStyler::JS:
        case SourceStyler::PHP:
            rule(R"(\b(var|let|const|function|return|if|else|for|while|do|switch|case|break|continue|new|this|class|true|false|null|typeof|try|catch|finally|throw|echo|public|private|static|array|foreach|as)\b)", keyword);
            rule(R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*')", str);
            rule(R"(//[^\n]*)", comment);
            m_blockStart = QRegularExpression(QStringLiteral("/\\*"));
            m_blockEnd = QRegularExpression(QStringLiteral("\\*/"));
            break;
        case SourceStyler::Perl:
            rule(R"(\b(my|our|sub|return|if|elsif|else|unless|for|foreach|while|use|package|print)\b)", keyword);
            rule(R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*')", str);
            rule(R"(#[^\n]*)", comment);
            break;
        case SourceStyler::SQL:
            // The (?i) flag makes the keywords match in any case, so "SELECT" and "select" are
            // both coloured.
            rule(R"((?i)\b(select|from|where|insert|into|update|delete|set|values|create|table|and|or|not|null|order|by|group|join|on)\b)", keyword);
            rule(R"('[^']*')", str);
            break;
        case SourceStyler::None:
            break;
        }
        // This is kept apart from the rules because the block-comment pass in highlightBlock
        // paints with it after all the rules have run.
        m_commentFormat = comment;
    }

protected:
    void highlightBlock(const QString &line) override
    {
        // The whole line is scanned once per rule, and every match gets that rule's format.
        for (const auto &[re, format] : m_rules)
            for (auto it = re.globalMatch(line); it.hasNext();) {
                const auto m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
        // Perl, SQL and None never assign m_blockStart. A default QRegularExpression has an empty
        // pattern, which would match at every position, so the empty-pattern test is what skips
        // the block-comment pass for them.
        if (!m_blockStart.isValid() || m_blockStart.pattern().isEmpty())
            return;
        setCurrentBlockState(0);
        // A line that continues a comment from the line above starts in comment at column 0.
        // Otherwise the pass starts at the first opener, or is skipped when the line has none
        // (-1).
        int start = previousBlockState() == 1 ? 0 : int(line.indexOf(m_blockStart));
        while (start >= 0) {
            const auto end = m_blockEnd.match(line, start + (previousBlockState() == 1 && start == 0 ? 0 : 2));
            int length;
            if (!end.hasMatch()) {
                setCurrentBlockState(1);
                length = int(line.size()) - start;
            } else {
                length = int(end.capturedEnd()) - start;
            }
            setFormat(start, length, m_commentFormat);
            // The search resumes after the painted span, so one line can hold several complete
            // comments.
            start = int(line.indexOf(m_blockStart, start + length));
        }
    }

private:
    std::vector<std::pair<QRegularExpression, QTextCharFormat>> m_rules;
    QRegularExpression m_blockStart, m_blockEnd;
    QTextCharFormat m_commentFormat;
};

TLanguageID currentLanguage()
{
    // Falls back to English when no settings object exists, for example in tests.
    return ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : ::lIdEnglish;
}

// The name after the last backslash, slash or colon of a path.
QString fileNamePart(const QString &path)
{
    // The last of the three separators wins, whichever kind it is. "C:\logs\run.log" gives
    // "run.log" and "C:x.log" gives "x.log". With no separator the maximum is -1, so mid(0)
    // returns the whole path.
    const qsizetype at = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    return path.mid(at + 1);
}

} // namespace

// The order of construction matters here. Every action must exist before UpdateButtons and
// SetLanguage look them up by name, and the buttons must exist before SetLanguage checks them.
TfrmSourceCodeEditor::TfrmSourceCodeEditor(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSourceCodeEditor"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbpMainPager = new QTabWidget(this);
    tbpMainPager->setObjectName(QStringLiteral("tbpMainPager"));
    tbpMainPager->setMaximumHeight(80);
    // Each action is parented to the dialog itself, which is why action() can find it among the
    // dialog's direct children. An empty callable leaves the action unconnected.
    auto makeAction = [this](const char *name, const std::function<void()> &run) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, run);
        return a;
    };
    // Each call adds one tool bar to a page's horizontal layout. When holder is given, it receives
    // that bar so the bar can be hidden later.
    auto bar = [](QWidget *page, std::initializer_list<QAction *> actions, QWidget **holder = nullptr) {
        auto *tb = new QToolBar(page);
        tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        for (QAction *a : actions)
            tb->addAction(a);
        page->layout()->addWidget(tb);
        if (holder)
            *holder = tb;
        return tb;
    };
    pFile = new QWidget;
    pFile->setLayout(new QHBoxLayout);
    pFile->layout()->setContentsMargins(2, 2, 2, 2);
    bar(pFile, {makeAction("acLoadFromFile", [this] { acLoadFromFileExecute(); }),
                makeAction("acSaveAs", [this] { acSaveAsExecute(); })});
    bar(pFile, {makeAction("acPrint", [this] { acPrintExecute(); }),
                makeAction("acPrintOptions", [this] { acPrintOptionsExecute(); })});
    bar(pFile, {makeAction("acTransferToFTP", {}), makeAction("acFTPConnectionManager", {})}, &tbFTPTransfer);
    static_cast<QHBoxLayout *>(pFile->layout())->addStretch();
    // The FTP commands do nothing: their bar and buttons stay hidden in every mode.
    tbFTPTransfer->hide();
    // These two are also hidden one by one, in case the actions appear anywhere other than their
    // bar.
    action(QStringLiteral("acTransferToFTP"))->setVisible(false);
    action(QStringLiteral("acFTPConnectionManager"))->setVisible(false);
    pEdit = new QWidget;
    pEdit->setLayout(new QHBoxLayout);
    pEdit->layout()->setContentsMargins(2, 2, 2, 2);
    // These lambdas, and the ones below, run on SourceEditor through this. That is safe only
    // because the actions cannot be triggered before the constructor has created the editor.
    bar(pEdit, {makeAction("acUndo", [this] { SourceEditor->undo(); }), makeAction("acRedo", [this] { SourceEditor->redo(); })});
    bar(pEdit, {makeAction("acFind", [this] { acFindExecute(); }),
                makeAction("acFindReplace", [this] { acFindReplaceExecute(); })});
    bar(pEdit, {makeAction("acCut", [this] { SourceEditor->cut(); }), makeAction("acCopy", [this] { SourceEditor->copy(); }),
                makeAction("acPaste", [this] { SourceEditor->paste(); })});
    static_cast<QHBoxLayout *>(pEdit->layout())->addStretch();
    tbpMainPager->addTab(pFile, QString());
    tbpMainPager->addTab(pEdit, QString());
    layout->addWidget(tbpMainPager);

    SourceEditor = new FoldingEditor(this);
    SourceEditor->setObjectName(QStringLiteral("SourceEditor"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    // A size in points: a printer of 1,200 dots an inch draws a pixel size as a speck.
    font.setPointSize(10);
    SourceEditor->setFont(font);
    SourceEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The editor's signal only ever enables the action here. Disabling comes from UpdateButtons,
    // which reads the document's undo and redo state.
    connect(SourceEditor, &QPlainTextEdit::undoAvailable, this, [this](bool on) {
        if (on)
            action(QStringLiteral("acUndo"))->setEnabled(true);
    });
    connect(SourceEditor, &QPlainTextEdit::redoAvailable, this, [this](bool on) {
        if (on)
            action(QStringLiteral("acRedo"))->setEnabled(true);
    });
    // The filter goes on both the editor and its viewport, because QPlainTextEdit receives drag
    // and drop events on its viewport.
    SourceEditor->viewport()->installEventFilter(this);
    SourceEditor->installEventFilter(this);
    SourceEditor->setAcceptDrops(true);
    SourceEditor->viewport()->setAcceptDrops(true);
    layout->addWidget(SourceEditor, 1);

    auto *bottom = new QWidget(this);
    auto *bl = new QHBoxLayout(bottom);
    btnGerman = new QToolButton(bottom);
    btnGerman->setText(QStringLiteral("DE"));
    btnGerman->setCheckable(true);
    btnEnglish = new QToolButton(bottom);
    btnEnglish->setText(QStringLiteral("EN"));
    btnEnglish->setCheckable(true);
    btnHelp = new QToolButton(bottom);
    // The object name is kept exactly as it is; it does not match the button's role.
    btnHelp->setObjectName(QStringLiteral("AdvGlowButton41"));
    btnHelp->setText(QStringLiteral("?"));
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    btnClose = new QToolButton(bottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(::lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(::lIdEnglish); });
    connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);
    bl->addWidget(btnGerman);
    bl->addWidget(btnEnglish);
    bl->addWidget(btnHelp);
    bl->addStretch();
    bl->addWidget(btnClose);
    layout->addWidget(bottom);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->availableSize();
        // The window takes 80% of the available screen in each direction. An available size of
        // 1920x1040 gives 1536x832.
        resize(qRound(s.width() * 0.8), qRound(s.height() * 0.8));
    }

    // These values are copied once, here. Changes made to the settings later are not seen by an
    // open window, and tests may overwrite the public fields directly.
    if (ApplicationSettings) {
        fetchOptions.userAgent = ApplicationSettings->FCurrentUserAgent;
        databaseUser = ApplicationSettings->ResultDBUserName;
        databasePassword = ApplicationSettings->ResultDBPassword;
        helpBase = ApplicationSettings->MakerWebURL;
    }
    btnHelp->setEnabled(!helpBase.trimmed().isEmpty());
    // The file dialog does not ask before overwriting; acSaveAsExecute writes to the chosen path
    // without asking either.
    chooseSaveFile = [](QWidget *parent, const QString &proposal, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, QString(), proposal, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    choosePrinter = [](QWidget *parent, QPrinter &printer, bool setup) {
        QPrintDialog dialog(&printer, parent);
        if (setup) {
            dialog.setWindowTitle(uiText(TextId::txtPrinterSetup));
            // In set-up mode the page-range and selection options are turned off, because this
            // dialog only configures the printer.
            dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        }
        return dialog.exec() == QDialog::Accepted;
    };
    openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    chooseOpenFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("*.* (*);;HTML (*.htm *.html);;CSS (*.css);;PHP (*.php);;"
                                                           "TXT (*.txt *.doc *.sdoc)"));
    };
    showError = [](QWidget *parent, const QString &message) { QMessageBox::critical(parent, QString(), message); };

    // An empty LOGFileName makes the file-mode title just the viewer name. ShowPingLOGList relies
    // on this, since it never sets the name.
    LOGFileName.clear();
    UpdateButtons();
    tbpMainPager->setCurrentIndex(0);
    SetLanguage(currentLanguage());
    SourceEditor->clear();
}

TfrmSourceCodeEditor::~TfrmSourceCodeEditor()
{
    // A std::thread that is still joinable when destroyed terminates the program, so the fetch is
    // cancelled and joined before the members go.
    stopLiveFetch();
}

void TfrmSourceCodeEditor::stopLiveFetch()
{
    // Setting the shared flag makes the fetch's cancel callback return true. The join then waits
    // for the worker to finish.
    if (m_fetchCancel)
        *m_fetchCancel = true;
    if (m_fetch.joinable())
        m_fetch.join();
    delete m_fetchProgress;
    m_fetchProgress = nullptr;
}

QAction *TfrmSourceCodeEditor::action(const QString &name) const
{
    // Only direct children are searched, so the name must be one of the action names created in
    // the constructor.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QString TfrmSourceCodeEditor::title() const
{
    return windowTitle();
}

QString TfrmSourceCodeEditor::text() const
{
    return SourceEditor->toPlainText();
}

void TfrmSourceCodeEditor::SetLanguage(TLanguageID LanguageID)
{
    // The choice is written back to the shared settings, so windows opened later start in the same
    // language.
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    const bool german = LanguageID == ::lIdGerman;
    btnGerman->setChecked(german);
    btnEnglish->setChecked(!german);
    if (german)
        ApplyGermanTexts();
    else
        ApplyEnglishTexts();
    // In source mode the title adds SourceString, for example "<editor> - page.html". In file mode
    // it adds LOGFileName, and in both modes it falls back to the bare name when the string is
    // empty.
    if (EditorMode == 0)
        setWindowTitle(SourceString.isEmpty() ? uiText(TextId::txtSourceCodeEditor)
                                              : uiText(TextId::txtSourceCodeEditor) + QStringLiteral(" - ") + SourceString);
    else
        setWindowTitle(LOGFileName.isEmpty() ? uiText(TextId::txtLOGFileViewer)
                                             : uiText(TextId::txtLOGFileViewer) + QStringLiteral(" - ") + LOGFileName);
    btnClose->setText(uiText(TextId::txtClose));
    tbpMainPager->setTabText(0, uiText(TextId::txtFile));
    tbpMainPager->setTabText(1, uiText(TextId::txtEdit));
    struct Caption
    {
        const char *action;
        TextId id;
        bool hint;
    };
    // The file actions (hint true) get their caption as a tooltip too. The edit actions get only
    // their text.
    const Caption captions[] = {
        {"acTransferToFTP", TextId::txtTransferToFTP, true}, {"acFTPConnectionManager", TextId::txtFTPConnectionManager_2, true},
        {"acSaveAs", TextId::txtSaveAs, true},               {"acPrint", TextId::txtPrint, true},
        {"acPrintOptions", TextId::txtPrinterSetup, true},   {"acLoadFromFile", TextId::txtOpen, true},
        {"acUndo", TextId::txtUndo, false},                  {"acRedo", TextId::txtRedo, false},
        {"acCut", TextId::txtCut, false},                    {"acCopy", TextId::txtCopy, false},
        {"acPaste", TextId::txtPaste, false},                {"acFind", TextId::txtFind, false},
        {"acFindReplace", TextId::txtReplace, false},
    };
    for (const Caption &c : captions) {
        QAction *a = action(QString::fromLatin1(c.action));
        a->setText(uiText(c.id));
        if (c.hint)
            a->setToolTip(uiText(c.id));
    }
}

void TfrmSourceCodeEditor::UpdateButtons()
{
    action(QStringLiteral("acUndo"))->setEnabled(SourceEditor->document()->isUndoAvailable());
    action(QStringLiteral("acRedo"))->setEnabled(SourceEditor->document()->isRedoAvailable());
    // These six are always enabled, whatever the mode. Print, printer set-up, find and replace
    // keep their state from construction.
    for (const char *name : {"acFTPConnectionManager", "acSaveAs", "acTransferToFTP", "acCut", "acCopy", "acLoadFromFile"})
        action(QString::fromLatin1(name))->setEnabled(true);
}

void TfrmSourceCodeEditor::setStyler(SourceStyler styler)
{
    m_styler = styler;
    // The cast holds because the constructor always creates SourceEditor as a FoldingEditor.
    static_cast<FoldingEditor *>(SourceEditor)->setFoldStyler(styler);
    // The old highlighter is deleted before any new one is made, so at most one highlighter ever
    // colours the document. With styler None the text is left plain.
    delete m_highlighter;
    m_highlighter = nullptr;
    if (styler != SourceStyler::None)
        m_highlighter = new SourceHighlighter(SourceEditor->document(), styler);
}

void TfrmSourceCodeEditor::setSourceTitle()
{
    setWindowTitle(SourceString.isEmpty() ? uiText(TextId::txtSourceCodeEditor)
                                          : uiText(TextId::txtSourceCodeEditor) + QStringLiteral(" - ") + SourceString);
}

void TfrmSourceCodeEditor::enterFileMode()
{
    EditorMode = 1;
    // File mode offers no Open command and hides the Edit page, at index 1. The File page keeps
    // Save as and Print.
    action(QStringLiteral("acLoadFromFile"))->setVisible(false);
    tbpMainPager->setTabVisible(1, false);
}

void TfrmSourceCodeEditor::loadFile(const QString &path)
{
    const TextFileContent content = ReadTextFile(path);
    // The encoding and line end are stored so that Save as writes the file back the way it was
    // read.
    m_encoding = content.encoding;
    m_lineEnd = content.lineEnd;
    m_loadedFile = path;
    SourceEditor->setPlainText(content.text);
    QTextCursor c = SourceEditor->textCursor();
    // The cursor is moved to the start, so the view opens at the top of the file.
    c.movePosition(QTextCursor::Start);
    SourceEditor->setTextCursor(c);
}

void TfrmSourceCodeEditor::ShowLOG(const QString &OrigLOGFileName)
{
    enterFileMode();
    loadFile(OrigLOGFileName);
    // Only the name part goes into the title. ShowSitemapLOGList, by contrast, stores the full
    // path.
    LOGFileName = fileNamePart(OrigLOGFileName);
    tbFTPTransfer->hide();
    setStyler(SourceStyler::HTML);
    // This is called again so the title picks up the file name set just above.
    SetLanguage(currentLanguage());
    UpdateButtons();
}

void TfrmSourceCodeEditor::ShowPingLOGList()
{
    enterFileMode();
    tbFTPTransfer->hide();
    SourceEditor->clear();
    if (PingServerObject)
        SourceEditor->setPlainText(PingServerObject->PingLOG.Lines().join(QLatin1Char('\n')));
    setStyler(SourceStyler::HTML);
    SetLanguage(currentLanguage());
    UpdateButtons();
}

void TfrmSourceCodeEditor::ShowSitemap(int WorkMode, const QString &CreatedSitemap)
{
    enterFileMode();
    SourceEditor->clear();
    loadFile(CreatedSitemap);
    // Kinds 2 and 5 to 7 are coloured as XML, and 3 and 4 as HTML. Any other value keeps the
    // styler already set, which is None in a fresh window.
    switch (WorkMode) {
    case 2: case 5: case 6: case 7:
        setStyler(SourceStyler::XML);
        break;
    case 3: case 4:
        setStyler(SourceStyler::HTML);
        break;
    default:
        break;
    }
}

void TfrmSourceCodeEditor::ShowSitemapLOGList(const QString &CreationLOG)
{
    enterFileMode();
    SourceEditor->clear();
    loadFile(CreationLOG);
    // Here the full path, not just its name, goes into the title.
    LOGFileName = CreationLOG;
    tbFTPTransfer->hide();
    setStyler(SourceStyler::HTML);
    SetLanguage(currentLanguage());
    UpdateButtons();
}

void TfrmSourceCodeEditor::LoadDBSource(const QString &URL, qint64 ID, const QString &DBFileName)
{
    EditorMode = 0;
    SourceString = URL;
    const QString source = ReadDBSource(DBFileName, ID, databaseUser, databasePassword);
    // An empty result leaves whatever text the editor already held.
    if (!source.isEmpty())
        SourceEditor->setPlainText(source);
    // The styler is chosen from the URL rather than from the content.
    setStyler(StylerForName(URL));
    setSourceTitle();
}

void TfrmSourceCodeEditor::LoadSource(const QString &Source, bool IsWebSource)
{
    EditorMode = 0;
    SourceString = Source;
    if (IsWebSource) {
        // The fetch runs on its own thread; a window-modal progress box (after a
        // moment) lets the user cancel, and the text arrives through the event loop.
        stopLiveFetch();
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        m_fetchCancel = cancel;
        // The range 0..0 makes the dialog a busy indicator. Because its cancel button carries the
        // Close text, cancelling only sets the flag.
        m_fetchProgress = new QProgressDialog(Source, uiText(TextId::txtClose), 0, 0, this);
        m_fetchProgress->setWindowModality(Qt::WindowModal);
        // A fetch that finishes within 300 ms never shows the dialog.
        m_fetchProgress->setMinimumDuration(300);
        connect(m_fetchProgress, &QProgressDialog::canceled, this, [cancel] { *cancel = true; });
        // The options and source are copied into the lambda, so the worker never reads members
        // that the GUI thread may change.
        const LiveFetchOptions options = fetchOptions;
        m_fetch = std::thread([this, Source, options, cancel] {
            const QString text = FetchLiveSource(Source, options, [cancel] { return cancel->load(); }).text;
            // Queued to this window: dropped by Qt when the window is gone meanwhile
            // (its destructor waits for this thread first).
            QMetaObject::invokeMethod(
                this, [this, text, cancel] {
                    // Each fetch owns its own flag. A result whose flag is no longer m_fetchCancel
                    // belongs to a fetch that was replaced, and it is ignored.
                    if (cancel == m_fetchCancel)   // not a fetch replaced by a later one
                        finishLiveFetch(text);
                },
                Qt::QueuedConnection);
        });
    } else if (QFileInfo(Source).isFile()) {
        // A source that is neither a web page nor an existing file leaves the editor's text as it
        // was.
        loadFile(Source);
    }
    // The styler and title are set straight away, even while a web fetch is still running.
    setStyler(StylerForName(Source));
    setSourceTitle();
}

void TfrmSourceCodeEditor::finishLiveFetch(const QString &text)
{
    // The worker has already posted its result and is at its end, so this join returns at once. It
    // leaves m_fetch free for the next fetch.
    if (m_fetch.joinable())
        m_fetch.join();
    // Clearing the pointer is what makes IsFetching() return false.
    delete m_fetchProgress;
    m_fetchProgress = nullptr;
    SourceEditor->setPlainText(text);
}

void TfrmSourceCodeEditor::ShowSource(const QString &Source, const QString &SourceURLName)
{
    EditorMode = 0;
    // Only the file-name part of the URL is kept. It feeds both the title and the choice of
    // styler.
    SourceString = ExtractURLFileName(SourceURLName);
    SourceEditor->setPlainText(Source);
    setStyler(StylerForName(SourceString));
    setSourceTitle();
}

bool TfrmSourceCodeEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SourceEditor->viewport() || watched == SourceEditor) {
        // Drags carrying URLs are accepted on enter and move; without that, Qt would not deliver
        // the drop. Any other drag, such as plain text, falls through to the editor's normal
        // handling.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *e = static_cast<QDropEvent *>(event);
            if (e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *e = static_cast<QDropEvent *>(event);
            if (e->mimeData()->hasUrls()) {
                dropFiles(e->mimeData()->urls());
                e->acceptProposedAction();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSourceCodeEditor::dropFiles(const QList<QUrl> &urls)
{
    try {
        for (const QUrl &url : urls)
            if (url.isLocalFile())
                loadFile(url.toLocalFile());
    } catch (const std::exception &ex) {
        showError(this, QString::fromUtf8(ex.what()));
    }
}

void TfrmSourceCodeEditor::acLoadFromFileExecute()
{
    const QString file = chooseOpenFile ? chooseOpenFile(this) : QString();
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    try {
        loadFile(file);
    } catch (const std::exception &e) {
        showError(this, QString::fromUtf8(e.what()));
    }
}

QString TfrmSourceCodeEditor::proposedSaveName() const
{
    // A file that was loaded is proposed again under its own path.
    if (!m_loadedFile.isEmpty())
        return m_loadedFile;
    QString name = ExtractURLFileName(SourceString).trimmed();
    // A query or a character a file name cannot hold goes.
    name = name.left(name.indexOf(QLatin1Char('?')) < 0 ? name.size() : name.indexOf(QLatin1Char('?')));
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*\"<>|\\x{0}-\\x{1f}]")), QStringLiteral("_"));
    static const std::pair<SourceStyler, const char *> kExtensions[] = {
        {SourceStyler::HTML, ".html"}, {SourceStyler::XML, ".xml"}, {SourceStyler::CSS, ".css"},
        {SourceStyler::JS, ".js"},     {SourceStyler::PHP, ".php"}, {SourceStyler::Perl, ".pl"},
        {SourceStyler::SQL, ".sql"},
    };
    QString extension = QStringLiteral(".txt");
    // Each styler appears once in the table, so at most one entry matches. Styler None keeps
    // ".txt".
    for (const auto &[styler, ext] : kExtensions)
        if (styler == m_styler)
            extension = QString::fromLatin1(ext);
    // With the HTML styler, an empty name becomes "index.html" and "item" becomes "item.html". A
    // name that already has a dot keeps it as it is.
    if (name.isEmpty())
        name = QStringLiteral("index") + extension;
    else if (!name.contains(QLatin1Char('.')))
        name += extension;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The proposal goes into the user's Documents folder, or is left bare when that folder is
    // unknown.
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

void TfrmSourceCodeEditor::acSaveAsExecute()
{
    const QString proposal = proposedSaveName();
    // The proposal's type first, so that the dialog opens on it.
    QStringList types{QStringLiteral("HTML (*.htm *.html)"), QStringLiteral("CSS (*.css)"), QStringLiteral("PHP (*.php)"),
                      QStringLiteral("TXT (*.txt *.doc *.sdoc)")};
    const QString suffix = QFileInfo(proposal).suffix().toLower();
    QString first;
    for (const QString &t : types)
        if (!suffix.isEmpty()
            && (t.contains(QStringLiteral("*.") + suffix + QLatin1Char(' ')) || t.contains(QStringLiteral("*.") + suffix + QLatin1Char(')'))))
            first = t;
    QStringList ordered;
    if (!first.isEmpty()) {
        ordered << first;
        types.removeAll(first);
    }
    ordered << QStringLiteral("*.* (*)") << types;
    types = ordered;
    const QString file = chooseSaveFile ? chooseSaveFile(this, proposal, types.join(QStringLiteral(";;"))) : QString();
    if (file.isEmpty())
        return;
    // Trailing white space goes, in the editor too; the file keeps the encoding and the
    // line ends of the file it was read from.
    const QByteArray bytes = EncodeSavedText(SourceEditor->toPlainText(), m_encoding, m_lineEnd);
    const TextFileContent back = [&] {
        TextFileContent trimmed;
        QStringList lines = SourceEditor->toPlainText().split(QLatin1Char('\n'));
        for (QString &line : lines) {
            qsizetype end = line.size();
            // Trailing white space is removed from each line, the line break itself being the
            // split point. "a \t" becomes "a".
            while (end > 0 && line.at(end - 1).isSpace())
                --end;
            line.truncate(end);
        }
        trimmed.text = lines.join(QLatin1Char('\n'));
        return trimmed;
    }();
    // The editor is reset only when trimming changed something, so an unchanged text keeps its
    // cursor and its undo history.
    if (back.text != SourceEditor->toPlainText())
        SourceEditor->setPlainText(back.text);
    AtomicFile out(file);
    // The save counts only when the file opens, every byte is written and the commit succeeds.
    // Otherwise the error names the file and the reason.
    if (!out.open() || out.write(bytes) != bytes.size() || !out.commit())
        showError(this, uiText(TextId::txtTheFollowingFileCouldNotBeSaved) + file + QStringLiteral("\n") + out.errorString());
}

QPrinter &TfrmSourceCodeEditor::printer()
{
    // The printer is created on first use and then kept, so settings chosen in Printer setup carry
    // over to later prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TfrmSourceCodeEditor::acPrintExecute()
{
    QPrinter &p = printer();
    if (!choosePrinter || !choosePrinter(this, p, false))
        return;
    // The window title becomes the job name shown in the print queue.
    p.setDocName(windowTitle());
    SourceEditor->print(&p);
}

void TfrmSourceCodeEditor::acPrintOptionsExecute()
{
    // The printer chosen here is the one the next print goes to.
    if (choosePrinter)
        choosePrinter(this, printer(), true);
}

void TfrmSourceCodeEditor::btnHelpClick()
{
    // The language is read from the checked button, which SetLanguage keeps in step with the
    // current language.
    const TLanguageID language = btnGerman->isChecked() ? ::lIdGerman : ::lIdEnglish;
    const QString address = tools::ToolHelpAddress(helpBase, language);
    // The page is opened only when ToolHelpAddress returns a non-empty address, and only when an
    // opener is set.
    if (!address.isEmpty() && openUrl)
        openUrl(address);
}

namespace {

QTextDocument::FindFlags findFlags(bool matchCase, bool wholeWords)
{
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

bool sameText(const QString &a, const QString &b, bool matchCase)
{
    return a.compare(b, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

} // namespace

void TfrmSourceCodeEditor::acFindExecute()
{
    QDialog dlg(this);
    dlg.setWindowTitle(uiText(TextId::txtFind));
    auto *form = new QFormLayout(&dlg);
    auto *what = new QLineEdit(&dlg);
    auto *matchCase = new QCheckBox(QStringLiteral("Match case"), &dlg);
    matchCase->setChecked(true);
    auto *whole = new QCheckBox(QStringLiteral("Whole words only"), &dlg);
    whole->setChecked(true);
    form->addRow(uiText(TextId::txtFind), what);
    form->addRow(QString(), matchCase);
    form->addRow(QString(), whole);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText(TextId::txtFind));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // The search runs forward from the caret and selects the match it finds. Because the
        // dialog stays open, each Find click moves on to the next match.
        if (!SourceEditor->find(what->text(), findFlags(matchCase->isChecked(), whole->isChecked())))
            QMessageBox::information(&dlg, QString(),
                                     QStringLiteral("Finished searching the document. The search item was not found."));
    });
    dlg.exec();
}

bool TfrmSourceCodeEditor::replaceNext(const QString &what, const QString &with, bool matchCase, bool wholeWords)
{
    if (what.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = findFlags(matchCase, wholeWords);
    // A selection that is a match is replaced first; else the next match is found.
    if (!SourceEditor->textCursor().hasSelection()
        || !sameText(SourceEditor->textCursor().selectedText(), what, matchCase)) {
        if (!SourceEditor->find(what, flags))
            return false;
    }
    // The returned cursor is a copy, but inserting through it edits the shared document and
    // replaces the selection.
    SourceEditor->textCursor().insertText(with);
    // Selecting the next match here lets the next click replace it directly.
    SourceEditor->find(what, flags);   // the next match stands selected
    return true;
}

int TfrmSourceCodeEditor::replaceAll(const QString &what, const QString &with, bool matchCase, bool wholeWords)
{
    if (what.isEmpty())
        return 0;
    const QTextDocument::FindFlags flags = findFlags(matchCase, wholeWords);
    QTextDocument *doc = SourceEditor->document();
    QTextCursor edit(doc);
    // The edit block is held on a separate cursor, so every replacement falls into one undo step.
    edit.beginEditBlock();   // one undo step
    int count = 0;
    QTextCursor found = doc->find(what, 0, flags);
    while (!found.isNull()) {
        found.insertText(with);
        ++count;
        // The search resumes after the inserted text, so a replacement that contains the search
        // text is not matched again. Replacing "a" with "aa" in "a a" gives 2.
        found = doc->find(what, found.position(), flags);
    }
    edit.endEditBlock();
    return count;
}

void TfrmSourceCodeEditor::acFindReplaceExecute()
{
    QDialog dlg(this);
    dlg.setWindowTitle(uiText(TextId::txtReplace));
    auto *form = new QFormLayout(&dlg);
    auto *what = new QLineEdit(&dlg);
    auto *with = new QLineEdit(&dlg);
    auto *matchCase = new QCheckBox(QStringLiteral("Match case"), &dlg);
    matchCase->setChecked(true);
    auto *whole = new QCheckBox(QStringLiteral("Whole words only"), &dlg);
    whole->setChecked(true);
    form->addRow(uiText(TextId::txtFind), what);
    form->addRow(uiText(TextId::txtReplace), with);
    form->addRow(QString(), matchCase);
    form->addRow(QString(), whole);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    QPushButton *replace = buttons->addButton(uiText(TextId::txtReplace), QDialogButtonBox::ActionRole);
    QPushButton *all = buttons->addButton(QStringLiteral("Replace all"), QDialogButtonBox::ActionRole);
    // Making Replace the default button means Enter replaces the next match instead of closing the
    // dialog.
    replace->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(replace, &QPushButton::clicked, &dlg, [&] {
        if (!replaceNext(what->text(), with->text(), matchCase->isChecked(), whole->isChecked()))
            QMessageBox::information(&dlg, QString(), QStringLiteral("Text not found"));
    });
    connect(all, &QPushButton::clicked, &dlg, [&] {
        // A count of 0 means nothing matched, or that the search text was empty.
        if (replaceAll(what->text(), with->text(), matchCase->isChecked(), whole->isChecked()) == 0)
            QMessageBox::information(&dlg, QString(), QStringLiteral("Text not found"));
    });
    dlg.exec();
}

} // namespace ovl
