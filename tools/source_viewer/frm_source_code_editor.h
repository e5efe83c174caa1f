#pragma once
// The source and log viewer: a text editor with syntax colouring under a two-page
// tool bar (File, Edit). Built per command, given one entry call, shown modally.
#include "texts/language_id.h"
#include "tools/source_viewer/source_loading.h"

#include <QDialog>
#include <QProgressDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QAction;
class QPrinter;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QSyntaxHighlighter;
class QWidget;

namespace ovl {

class TfrmSourceCodeEditor : public QDialog
{
public:
    explicit TfrmSourceCodeEditor(QWidget *owner = nullptr);
    ~TfrmSourceCodeEditor() override;

    // Entry routines: file mode.
    void ShowLOG(const QString &OrigLOGFileName);
    void ShowPingLOGList();
    // WorkMode: the sitemap kind (2 XML, 3 HTML, 4 text, 5 video, 6 image, 7 news).
    void ShowSitemap(int WorkMode, const QString &CreatedSitemap);
    void ShowSitemapLOGList(const QString &CreationLOG);
    // Entry routines: source mode. LoadDBSource throws when the database cannot be read.
    void LoadDBSource(const QString &URL, qint64 ID, const QString &DBFileName);
    // A web source is fetched in the background: its text shows once IsFetching() is false.
    void LoadSource(const QString &Source, bool IsWebSource);
    bool IsFetching() const { return m_fetchProgress != nullptr; }
    void ShowSource(const QString &Source, const QString &SourceURLName);

    void SetLanguage(TLanguageID LanguageID);
    void UpdateButtons();

    // What the window shows, for its callers and tests.
    QString title() const;
    QString text() const;
    SourceStyler styler() const { return m_styler; }
    int EditorMode = 0;          // 0 source, 1 file
    QString SourceString;
    QString LOGFileName;
    QPlainTextEdit *SourceEditor = nullptr;
    QTabWidget *tbpMainPager = nullptr;
    QAction *action(const QString &name) const;

    // The file dialogs and the error box, replaceable by tests. The save dialog is
    // given a proposed path and the file types, the proposal's type first.
    std::function<QString(QWidget *, const QString &proposal, const QString &filter)> chooseSaveFile;
    std::function<QString(QWidget *)> chooseOpenFile;
    std::function<void(QWidget *, const QString &)> showError;
    // The print dialog (setup: the printer set-up, which prints nothing); true when accepted.
    std::function<bool(QWidget *, QPrinter &, bool setup)> choosePrinter;
    // Opens the online help page.
    std::function<void(const QString &url)> openUrl;
    QString helpBase;            // the maker's web site; empty: no help
    // Options of a live fetch (user agent and proxy from the callers' settings).
    LiveFetchOptions fetchOptions;
    // The login of the result database.
    QString databaseUser, databasePassword;

    void acSaveAsExecute();
    void acPrintExecute();
    void acPrintOptionsExecute();
    void btnHelpClick();
    QPrinter &printer();
    // What Save as proposes: the file shown, or the page's name with its type's extension.
    QString proposedSaveName() const;
    // Replaces the next match from the caret (the selection when it is one); false when
    // there is none. Replace all works from the start in one undo step and counts.
    bool replaceNext(const QString &what, const QString &with, bool matchCase, bool wholeWords);
    int replaceAll(const QString &what, const QString &with, bool matchCase, bool wholeWords);
    void acLoadFromFileExecute();
    void acFindExecute();
    void acFindReplaceExecute();
    // Files dropped on the editor: each is read in turn, the last one staying.
    void dropFiles(const QList<QUrl> &urls);

protected:
    // Files dropped on the editor are read in turn, the last one staying.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStyler(SourceStyler styler);
    void setSourceTitle();
    void enterFileMode();
    void loadFile(const QString &path);
    void finishLiveFetch(const QString &text);
    void stopLiveFetch();

    SourceStyler m_styler = SourceStyler::None;
    // A page fetched live: the fetch runs on its own thread and hands its text back
    // through the event loop; closing the window cancels it and waits for it.
    std::thread m_fetch;
    std::shared_ptr<std::atomic<bool>> m_fetchCancel;
    QProgressDialog *m_fetchProgress = nullptr;
    QSyntaxHighlighter *m_highlighter = nullptr;
    TextEncoding m_encoding = TextEncoding::Utf8;   // of the last file read; UTF-8 for other text
    LineEnd m_lineEnd = LineEnd::CRLF;
    QString m_loadedFile;                            // the last file read into the editor
    std::unique_ptr<QPrinter> m_printer;
    QString m_title;
    QToolButton *btnGerman = nullptr;
    QToolButton *btnEnglish = nullptr;
    QToolButton *btnClose = nullptr;
    QToolButton *btnHelp = nullptr;
    QWidget *pFile = nullptr;
    QWidget *pEdit = nullptr;
    QWidget *tbFTPTransfer = nullptr;
};

} // namespace ovl
