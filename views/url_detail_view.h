#pragma once
// The URL detail view: the tree of detail kinds, the title, description and URL lines,
// and the controls of the detail pager's pages (named as the window's layout names
// them, so that the language switch captions them). It shows a TURLDetails snapshot;
// the snapshot is read off the window's thread by Load().
#include "views/url_details.h"

#include <QList>
#include <QObject>
#include <QStackedWidget>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ovl {

class TSourceHighlighter;

class TURLDetailView : public QObject
{
    Q_OBJECT
public:
    // Puts the tree and the lines into host around pager, and the controls into the
    // pager's first 34 pages (which it names).
    TURLDetailView(QWidget *host, QStackedWidget *pager, QObject *parent = nullptr);
    ~TURLDetailView() override;

    // --- widgets ---
    QTreeWidget *tvDetailsView = nullptr;
    QLabel *lblDetailsViewTitle = nullptr, *lblDetailsViewDescription = nullptr, *lblDetailViewURL = nullptr;
    QStackedWidget *DetailsPager = nullptr;
    QPlainTextEdit *SourceEditor = nullptr, *memoContent = nullptr, *memoRawHeader = nullptr;
    QLabel *imgDetailView = nullptr;
    QTabWidget *KeywordsPager = nullptr, *WordsPager = nullptr;
    TSourceHighlighter *sourceHighlighter = nullptr;
    // The page of the URL report; a click on the kind shown acts again while it is shown.
    QWidget *pURLReportView = nullptr;

    // --- state ---
    int CurrentDetailsView = -1;
    bool AddingInProgress = false;
    int ColumnToSort = 0, LastSorted = -1, SortDir = 0;
    qint64 tempSourceCodeSizeCount = 0, tempContentSizeCount = 0;
    // The picture shown on the image page (null: none).
    QImage picture() const { return m_details.picture.image; }
    // The snapshot the pages show (empty after a clear).
    const TURLDetails &details() const { return m_details; }

    // --- what the window provides ---
    std::function<bool()> NodeClicksBlocked;            // a view is prepared or a crawl runs
    std::function<TDetailSwitches()> Switches;          // of the open crawl
    std::function<void(const QString &)> ShowInformation;
    std::function<void()> UpdateButtons;
    std::function<void(const QString &)> OpenLink;      // an http(s) address of an anchor

    // --- operations ---
    void BuildDetailViewTree(TDetailViewMode mode);
    void tvDetailsViewNodeClick(QTreeWidgetItem *node);
    // Shows the first node's kind (the end of loading a URL).
    void ShowFirstKind();
    // Colours the nodes of kinds whose stored details are missing.
    void UpdateNodeColours();
    // Every page empty: labels "-" or blank, lists, editors, charts and picture cleared.
    void ClearPages();
    // Fills every page from a snapshot.
    void ShowDetails(const TURLDetails &details, const QString &analyseURL);
    // Texts of the tree, the lines, the pagers' tabs and the charts in the current language.
    void Retranslate();
    // A click on a column header of one of the sortable lists.
    void ListColumnClick(QTreeWidget *list, int column);
    // A named control of the pages (nullptr when there is none).
    QWidget *control(const QString &name) const;

    // Reads the details of request off this thread; loadProgress reports the steps and
    // loadFinished the outcome once the pages show it. One load at a time: false when
    // one runs.
    bool Load(const TURLDetailsRequest &request, const QString &analyseURL);
    bool Loading() const { return m_worker.joinable(); }
    // Stops the running load; its pages end empty.
    void CancelLoading() { m_cancel = true; }

    enum class LoadOutcome { Shown, NotFound, Cancelled, Failed };

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

signals:
    void loadProgress(int step);
    void loadFinished(ovl::TURLDetailView::LoadOutcome outcome, const QString &error);

private:
    // The controls of a type on the kinds' pages (not on the report page).
    template <class T> QList<T *> onPages() const
    {
        QList<T *> all;
        for (int kind = 0; kind < kURLDetailKindCount; ++kind)
            all += DetailsPager->widget(kind)->findChildren<T *>();
        return all;
    }
    void buildPages();
    void applyFieldTexts();
    void finishLoad(const TURLDetails &details, const QString &error);
    void fillList(const char *name, const std::vector<QStringList> &rows);
    void fillWordList(QTreeWidget *list, const std::vector<TWordCount> &words);
    void sortAndSize(QTreeWidget *list);
    void showCharts();

    QString m_analyseURL;
    TURLDetails m_details;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
};

// The text of a load step (2 to 26; 27 and 28 are the two closing texts).
QString DetailLoadStepText(int step);

} // namespace ovl
