#pragma once
// The one frame of the webmaster tools' wizards (the sitemap assistant, the content
// downloader and the URL ping assistant): the navigation of page markers at the left,
// the header with the page's title, the pages, and the bottom bar with the language
// buttons, help, Back, Next and Cancel; the language switch of the frame's own
// texts, and closing while a job works (Cancel asks, the close box lets the work end,
// the window closes once it has). A wizard adds its pages and its texts and says what
// Next, Back and entering a page do; its long work runs as a tool job.
#include "texts/texts.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace ovl::tools {

// How the navigation shows the pages: the step of every page (several pages may share
// one step), the indent of each step's marker (0 or 1), the caption of each step and
// the header's title and subtitle of each page.
struct WizardOutline
{
    std::vector<int> stepOfPage;
    std::vector<int> stepIndent;
    std::vector<TextId> stepCaptions;
    std::vector<std::pair<TextId, TextId>> pageTitles;
};

// A check-box list command: check, uncheck or invert every row, or only the rows
// whose kind text holds the needle.
enum class CheckEffect { Check, Uncheck, Invert };
struct SelectionCommand
{
    const char *name;
    TextId caption;
    int list;              // which of the wizard's lists it works on
    const char *needle;    // nullptr: every row
    CheckEffect effect;
};
// The commands of a URL list (list 0) and a MIME type list (list 1) that the sitemap
// assistant and the downloader share.
extern const std::vector<SelectionCommand> kUrlAndMimeSelectionCommands;

// ASCII capitals lowered, then the needle sought anywhere: the kind test of the commands.
bool KindMatches(const QString &text, const char *needle);
// Applies a command to a list's rows; the kind is read from column kindColumn of a
// tree (the row's own text of a list widget).
void ApplySelection(QTreeWidget *list, int kindColumn, const SelectionCommand &command,
                    bool (*matches)(const QString &, const char *) = KindMatches);
void ApplySelection(QListWidget *list, const SelectionCommand &command,
                    bool (*matches)(const QString &, const char *) = KindMatches);

// A list of check-box rows: whole rows selected, several at once, nothing edited,
// the headers not sorting, columns at the widths given.
QTreeWidget *CheckList(QWidget *parent, const QList<int> &widths);

// A read-only window with a text file's content (a log); any line end makes a line.
void ShowTextFileWindow(QWidget *parent, const QString &title, const QString &path);

class WizardFrame : public QDialog
{
    Q_OBJECT
public:
    WizardFrame(WizardOutline outline, QWidget *parent = nullptr);
    ~WizardFrame() override;

    int currentPage() const;
    QPushButton *nextButton() const { return btnNext; }
    QPushButton *backButton() const { return btnBack; }
    QPushButton *cancelButton() const { return btnCancel; }
    QToolButton *germanButton() const { return btnGerman; }
    QToolButton *englishButton() const { return btnEnglish; }
    QToolButton *helpButton() const { return btnHelp; }
    QAction *selectionAction(const QString &name) const;
    // The interface language the frame shows (and the program keeps).
    TLanguageID language() const;
    // All texts in a language (the language buttons call it): a wizard applies the
    // frame's texts with applyFrameLanguage, then its own.
    virtual void SetLanguage(int languageId) = 0;

    // Questions, messages and the help page go through these, so tests can answer
    // and record them.
    std::function<bool(QWidget *, const QString &)> confirm;
    std::function<void(QWidget *, const QString &)> error;
    std::function<void(const QString &url)> openUrl;

signals:
    void pageChanged(int page);

protected:
    // What the wizard does.
    virtual void nextClicked() = 0;
    virtual void backClicked() = 0;
    virtual void helpClicked();
    // Whether a job works now, and the question that cancels it: true when the user
    // chose to cancel and the job was told to stop.
    virtual bool isWorking() const = 0;
    virtual bool askCancelWork() = 0;
    // Cancel and Escape: closes, or while working asks and closes when the work ends.
    virtual void cancelClicked();
    // The close box: closes, or while working lets the work end and then closes.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    // Adds a page; pages are numbered in the order they are added.
    void addPage(QWidget *page);
    QStackedWidget *pager() const { return m_pager; }
    // Shows a page: its step marked, the header (not on the first and the last page)
    // with its title, Cancel named Close on the last page; then pageChanged.
    void showPage(int page);
    // Which of Back and Next the page shows.
    void showButtons(bool back, bool next);
    // The frame's texts in a language: the program's language, the language buttons,
    // the text table, the step captions, the header, Back, Next, Cancel and the
    // selection commands' captions.
    TLanguageID applyFrameLanguage(int languageId);
    void setStepCaption(int step, const QString &caption);
    // A step caption with what it works on below, as "Progress\n(URL list)".
    void setStepCaption(int step, TextId caption, TextId detail);
    // The labels of the work in progress say it is being cancelled.
    static void showCancelling(std::initializer_list<QLabel *> labels);
    // Creates the selection commands; run applies one. Put them on a list with
    // addSelectionMenu.
    void createSelectionCommands(const std::vector<SelectionCommand> &commands,
                                 std::function<void(const SelectionCommand &)> run);
    void addSelectionMenu(QWidget *list, int listKind, int separatorAfter = 3);
    // The page shapes the wizards share, each added as the next page. A page of one
    // word-wrapped text at the top:
    QLabel *addTextPage(const char *name);
    // The check page before the work: a description above a box of word-wrapped lines.
    void addSummaryPage(QLabel *&description, QGroupBox *&box,
                        std::initializer_list<std::pair<QLabel **, const char *>> lines);
    // The last page: a text above the read-only summary, the page's buttons below it.
    QPlainTextEdit *addDonePage(QLabel *&text, const char *textName, std::initializer_list<QPushButton **> buttons);

    // Closes the window now; and whether it closes once the work has ended.
    void closeNow();
    bool closeWhenWorkEnds() const { return m_closeWhenDone; }
    void setCloseWhenWorkEnds(bool on) { m_closeWhenDone = on; }

    QString helpBase;   // the maker's web site; empty: no help
    QWidget *pHeader = nullptr;
    QLabel *lblTitle = nullptr, *lblSubTitle = nullptr;
    QList<QLabel *> navLabels, navMarkers;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnCancel = nullptr;

private:
    WizardOutline m_outline;
    QStackedWidget *m_pager = nullptr;
    std::vector<SelectionCommand> m_commands;
    QList<QAction *> m_actions;
    bool m_closeWhenDone = false;
    bool m_closing = false;
};

} // namespace ovl::tools
