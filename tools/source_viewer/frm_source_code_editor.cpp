#include "texts/texts.h"

#include "platform/io/atomic_file.h"

#include "tools/source_viewer/frm_source_code_editor.h"

#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "tools/ping/ping_server_object.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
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
    return texts::text(id);
}

// Colours by kind of token; one set of rules per styler.
class SourceHighlighter : public QSyntaxHighlighter
{
public:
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
        auto rule = [this](const char *re, const QTextCharFormat &f) {
            m_rules.push_back({QRegularExpression(QString::fromLatin1(re)), f});
        };
        switch (styler) {
        case SourceStyler::HTML:
        case SourceStyler::XML:
            rule(R"(</?[A-Za-z_][\w:.-]*|/?>|<\?xml|\?>)", tag);
            rule(R"(\b[\w:-]+(?=\s*=))", attr);
            rule(R"("[^"]*"|'[^']*')", str);
            m_blockStart = QRegularExpression(QStringLiteral("<!--"));
            m_blockEnd = QRegularExpression(QStringLiteral("-->"));
            break;
        case SourceStyler::CSS:
            rule(R"([\w-]+(?=\s*:))", attr);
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
            rule(R"((?i)\b(select|from|where|insert|into|update|delete|set|values|create|table|and|or|not|null|order|by|group|join|on)\b)", keyword);
            rule(R"('[^']*')", str);
            break;
        case SourceStyler::None:
            break;
        }
        m_commentFormat = comment;
    }

protected:
    void highlightBlock(const QString &line) override
    {
        for (const auto &[re, format] : m_rules)
            for (auto it = re.globalMatch(line); it.hasNext();) {
                const auto m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
        if (!m_blockStart.isValid() || m_blockStart.pattern().isEmpty())
            return;
        setCurrentBlockState(0);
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
    return ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : ::lIdEnglish;
}

// The name after the last backslash, slash or colon of a path.
QString fileNamePart(const QString &path)
{
    const qsizetype at = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    return path.mid(at + 1);
}

} // namespace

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
    auto makeAction = [this](const char *name, const std::function<void()> &run) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, run);
        return a;
    };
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
    bar(pFile, {makeAction("acPrint", {}), makeAction("acPrintOptions", {})});
    bar(pFile, {makeAction("acTransferToFTP", {}), makeAction("acFTPConnectionManager", {})}, &tbFTPTransfer);
    static_cast<QHBoxLayout *>(pFile->layout())->addStretch();
    tbFTPTransfer->hide();
    // Printing is not offered: the commands stay in place, disabled.
    action(QStringLiteral("acPrint"))->setEnabled(false);
    action(QStringLiteral("acPrintOptions"))->setEnabled(false);
    pEdit = new QWidget;
    pEdit->setLayout(new QHBoxLayout);
    pEdit->layout()->setContentsMargins(2, 2, 2, 2);
    bar(pEdit, {makeAction("acUndo", [this] { SourceEditor->undo(); }), makeAction("acRedo", [this] { SourceEditor->redo(); })});
    bar(pEdit, {makeAction("acFind", [this] { acFindExecute(); }),
                makeAction("acFindReplace", [this] { acFindReplaceExecute(); })});
    bar(pEdit, {makeAction("acCut", [this] { SourceEditor->cut(); }), makeAction("acCopy", [this] { SourceEditor->copy(); }),
                makeAction("acPaste", [this] { SourceEditor->paste(); })});
    static_cast<QHBoxLayout *>(pEdit->layout())->addStretch();
    tbpMainPager->addTab(pFile, QString());
    tbpMainPager->addTab(pEdit, QString());
    layout->addWidget(tbpMainPager);

    SourceEditor = new QPlainTextEdit(this);
    SourceEditor->setObjectName(QStringLiteral("SourceEditor"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    SourceEditor->setFont(font);
    SourceEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(SourceEditor, &QPlainTextEdit::undoAvailable, this, [this](bool on) {
        if (on)
            action(QStringLiteral("acUndo"))->setEnabled(true);
    });
    connect(SourceEditor, &QPlainTextEdit::redoAvailable, this, [this](bool on) {
        if (on)
            action(QStringLiteral("acRedo"))->setEnabled(true);
    });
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
    btnClose = new QToolButton(bottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(::lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(::lIdEnglish); });
    connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);
    bl->addWidget(btnGerman);
    bl->addWidget(btnEnglish);
    bl->addStretch();
    bl->addWidget(btnClose);
    layout->addWidget(bottom);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->availableSize();
        resize(qRound(s.width() * 0.8), qRound(s.height() * 0.8));
    }

    if (ApplicationSettings) {
        fetchOptions.userAgent = ApplicationSettings->FCurrentUserAgent;
        databaseUser = ApplicationSettings->ResultDBUserName;
        databasePassword = ApplicationSettings->ResultDBPassword;
    }
    chooseSaveFile = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(),
                                            QStringLiteral("*.* (*);;HTML (*.htm *.html);;CSS (*.css);;PHP (*.php);;"
                                                           "TXT (*.txt *.doc *.sdoc)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    };
    chooseOpenFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("*.* (*);;HTML (*.htm *.html);;CSS (*.css);;PHP (*.php);;"
                                                           "TXT (*.txt *.doc *.sdoc)"));
    };
    showError = [](QWidget *parent, const QString &message) { QMessageBox::critical(parent, QString(), message); };

    LOGFileName.clear();
    UpdateButtons();
    tbpMainPager->setCurrentIndex(0);
    SetLanguage(currentLanguage());
    SourceEditor->clear();
}

TfrmSourceCodeEditor::~TfrmSourceCodeEditor()
{
    stopLiveFetch();
}

void TfrmSourceCodeEditor::stopLiveFetch()
{
    if (m_fetchCancel)
        *m_fetchCancel = true;
    if (m_fetch.joinable())
        m_fetch.join();
    delete m_fetchProgress;
    m_fetchProgress = nullptr;
}

QAction *TfrmSourceCodeEditor::action(const QString &name) const
{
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
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    const bool german = LanguageID == ::lIdGerman;
    btnGerman->setChecked(german);
    btnEnglish->setChecked(!german);
    if (german)
        ApplyGermanTexts();
    else
        ApplyEnglishTexts();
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
    for (const char *name : {"acFTPConnectionManager", "acSaveAs", "acTransferToFTP", "acCut", "acCopy", "acLoadFromFile"})
        action(QString::fromLatin1(name))->setEnabled(true);
}

void TfrmSourceCodeEditor::setStyler(SourceStyler styler)
{
    m_styler = styler;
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
    action(QStringLiteral("acLoadFromFile"))->setVisible(false);
    tbpMainPager->setTabVisible(1, false);
}

void TfrmSourceCodeEditor::loadFile(const QString &path)
{
    const TextFileContent content = ReadTextFile(path);
    m_fileHadBom = content.hadByteOrderMark;
    SourceEditor->setPlainText(content.text);
    QTextCursor c = SourceEditor->textCursor();
    c.movePosition(QTextCursor::Start);
    SourceEditor->setTextCursor(c);
}

void TfrmSourceCodeEditor::ShowLOG(const QString &OrigLOGFileName)
{
    enterFileMode();
    loadFile(OrigLOGFileName);
    LOGFileName = fileNamePart(OrigLOGFileName);
    tbFTPTransfer->hide();
    setStyler(SourceStyler::HTML);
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
    tbFTPTransfer->show();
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
    if (!source.isEmpty())
        SourceEditor->setPlainText(source);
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
        m_fetchProgress = new QProgressDialog(Source, uiText(TextId::txtClose), 0, 0, this);
        m_fetchProgress->setWindowModality(Qt::WindowModal);
        m_fetchProgress->setMinimumDuration(300);
        connect(m_fetchProgress, &QProgressDialog::canceled, this, [cancel] { *cancel = true; });
        const LiveFetchOptions options = fetchOptions;
        m_fetch = std::thread([this, Source, options, cancel] {
            const QString text = FetchLiveSource(Source, options, [cancel] { return cancel->load(); }).text;
            // Queued to this window: dropped by Qt when the window is gone meanwhile
            // (its destructor waits for this thread first).
            QMetaObject::invokeMethod(
                this, [this, text, cancel] {
                    if (cancel == m_fetchCancel)   // not a fetch replaced by a later one
                        finishLiveFetch(text);
                },
                Qt::QueuedConnection);
        });
    } else if (QFileInfo(Source).isFile()) {
        loadFile(Source);
    }
    setStyler(StylerForName(Source));
    setSourceTitle();
}

void TfrmSourceCodeEditor::finishLiveFetch(const QString &text)
{
    if (m_fetch.joinable())
        m_fetch.join();
    delete m_fetchProgress;
    m_fetchProgress = nullptr;
    SourceEditor->setPlainText(text);
}

void TfrmSourceCodeEditor::ShowSource(const QString &Source, const QString &SourceURLName)
{
    EditorMode = 0;
    SourceString = ExtractURLFileName(SourceURLName);
    SourceEditor->setPlainText(Source);
    setStyler(StylerForName(SourceString));
    setSourceTitle();
}

bool TfrmSourceCodeEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SourceEditor->viewport() || watched == SourceEditor) {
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
    if (file.isEmpty())
        return;
    try {
        loadFile(file);
    } catch (const std::exception &e) {
        showError(this, QString::fromUtf8(e.what()));
    }
}

void TfrmSourceCodeEditor::acSaveAsExecute()
{
    const QString file = chooseSaveFile ? chooseSaveFile(this) : QString();
    if (file.isEmpty())
        return;
    // Trailing white space goes, in the editor too.
    const QByteArray bytes = EncodeSavedText(SourceEditor->toPlainText(), m_fileHadBom);
    QString cleaned = QString::fromUtf8(m_fileHadBom ? bytes.mid(3) : bytes);
    cleaned.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cleaned.chop(1);
    if (cleaned != SourceEditor->toPlainText())
        SourceEditor->setPlainText(cleaned);
    AtomicFile out(file);
    if (!out.open() || out.write(bytes) != bytes.size() || !out.commit())
        showError(this, uiText(TextId::txtTheFollowingFileCouldNotBeSaved) + file + QStringLiteral("\n") + out.errorString());
}

void TfrmSourceCodeEditor::acFindExecute()
{
    QDialog dlg(this);
    dlg.setWindowTitle(uiText(TextId::txtFind));
    auto *form = new QFormLayout(&dlg);
    auto *what = new QLineEdit(&dlg);
    auto *matchCase = new QCheckBox(&dlg);
    matchCase->setChecked(true);
    auto *whole = new QCheckBox(&dlg);
    whole->setChecked(true);
    form->addRow(uiText(TextId::txtFind), what);
    form->addRow(QStringLiteral("Aa"), matchCase);
    form->addRow(QStringLiteral("\u2423"), whole);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        QTextDocument::FindFlags flags;
        if (matchCase->isChecked())
            flags |= QTextDocument::FindCaseSensitively;
        if (whole->isChecked())
            flags |= QTextDocument::FindWholeWords;
        if (!SourceEditor->find(what->text(), flags))
            QMessageBox::information(&dlg, QString(),
                                     QStringLiteral("Finished searching the document. The search item was not found."));
    });
    dlg.exec();
}

void TfrmSourceCodeEditor::acFindReplaceExecute()
{
    QDialog dlg(this);
    dlg.setWindowTitle(uiText(TextId::txtReplace));
    auto *form = new QFormLayout(&dlg);
    auto *what = new QLineEdit(&dlg);
    auto *with = new QLineEdit(&dlg);
    form->addRow(uiText(TextId::txtFind), what);
    form->addRow(uiText(TextId::txtReplace), with);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        const QTextDocument::FindFlags flags = QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords;
        if (!SourceEditor->textCursor().hasSelection() || SourceEditor->textCursor().selectedText() != what->text()) {
            if (!SourceEditor->find(what->text(), flags)) {
                QMessageBox::information(&dlg, QString(), QStringLiteral("Text not found"));
                return;
            }
        }
        SourceEditor->textCursor().insertText(with->text());
        SourceEditor->find(what->text(), flags);
    });
    dlg.exec();
}

} // namespace ovl
