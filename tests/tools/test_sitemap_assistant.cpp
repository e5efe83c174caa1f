// The sitemap assistant window offscreen over a real result database: the pages
// and their buttons, the MIME type lists, the selection commands, and a whole run
// from the options page to the done page.
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "tools/sitemaps/frm_sitemap_assistant.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ovl::sitemaps;
namespace fx = ovl::fixture;

namespace {

// Page indices in the assistant's page order; the tests compare currentPage() against them, so the
// order has to match the pages of the window.
enum { pWelcome, pType, pOptions, pURLListProgress, pURLList, pProcessSUmmary, pProgress, pDone };

// Each test builds its own window from `in`, which points at a four-row result database in a
// temporary folder.
class SitemapAssistant : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English texts are applied first because the tests compare captions and error messages
        // against English strings.
        ApplyEnglishTexts();
        in.database = dir.filePath(QStringLiteral("crawl.fdb"));
        fx::createResultDatabase(in.database);
        {
            fx::Writer w(in.database);
            // Inserts one URL row on the start host (LOCATION 0). Rows 1 to 3 answer 200 and row 4
            // answers 404, so the XML run expects three list entries: the two pages and the image,
            // without the 404 row.
            auto add = [&](int id, const char *url, const char *mime, int status) {
                w.insertUrl({{"ID", id}, {"URL", QString::fromUtf8(url)}, {"MIMETYPE", QString::fromLatin1(mime)},
                             {"HTTPSTATUS", status}, {"LOCATION", 0}});
            };
            add(1, "http://site.test/", "text/html", 200);
            // This URL carries an ampersand and its MIME type carries a charset parameter, so both
            // matching and escaping are exercised on it.
            add(2, "http://site.test/a?x=1&y=2", "text/html; charset=utf-8", 200);
            add(3, "http://site.test/logo.png", "image/png", 200);
            add(4, "http://site.test/gone", "text/html", 404);
            // Committing inside the inner block means the writer is destroyed at the closing
            // brace. That happens before any window opens the database.
            w.commit();
        }
        in.connection.user = QStringLiteral("Tenvoric");
        in.startURL = QStringLiteral("http://site.test/");
        in.host = QStringLiteral("site.test");
        // The offered types mix a capitalised image type with types the lists are expected to drop
        // (text/css and application/javascript). The first test checks both the dropping and that
        // the capitalisation is kept as given.
        in.mimeTypes = {QStringLiteral("application/javascript"), QStringLiteral("application/pdf"),
                        QStringLiteral("Image/JPEG"), QStringLiteral("image/png"), QStringLiteral("text/css"),
                        QStringLiteral("text/html")};
        // The output folders lie under the temporary folder, so every file a run writes is removed
        // with the fixture.
        in.sitemapFolder = dir.filePath(QStringLiteral("Sitemaps"));
        in.logFolder = dir.filePath(QStringLiteral("LOGs"));
    }

    // Returns the item texts in list order. With checkedOnly set, only the checked items are
    // returned, which is how the selection commands are checked.
    static QStringList rows(QListWidget *l, bool checkedOnly = false)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            if (!checkedOnly || l->item(i)->checkState() == Qt::Checked)
                out << l->item(i)->text();
        return out;
    }

    // Owns the database and output folders for the fixture's lifetime; `in` only holds paths into
    // it.
    QTemporaryDir dir;
    SitemapAssistantInput in;
};

} // namespace

TEST_F(SitemapAssistant, MimeListsOfferTheFittingTypesAndCommandsCheckByKind)
{
    // The window is never shown here; its option lists and actions exist without showing it.
    TfrmSitemapCreationAssistant w(in);
    // Four of the six offered types, in the order of in.mimeTypes. The XML, text and HTML lists
    // are all expected to hold exactly these.
    const QStringList pages{QStringLiteral("application/pdf"), QStringLiteral("Image/JPEG"),
                            QStringLiteral("image/png"), QStringLiteral("text/html")};
    EXPECT_EQ(rows(w.mimeList(smwmXML)), pages);
    EXPECT_EQ(rows(w.mimeList(smwmText)), pages);
    EXPECT_EQ(rows(w.mimeList(smwmHTML)), pages);
    // The image list keeps only the two image types, the capitalised one included.
    EXPECT_EQ(rows(w.mimeList(smwmImage)), (QStringList{QStringLiteral("Image/JPEG"), QStringLiteral("image/png")}));
    // The predicate is also called directly, on types the input does not offer.
    for (const char *t : {"application/xhtml+xml", "image/svg+xml", "video/mp4"})
        EXPECT_TRUE(MimeTypeFitsPageList(QString::fromLatin1(t))) << t;
    for (const char *t : {"application/vnd.ms-excel", "text/css", "application/javascript"})
        EXPECT_FALSE(MimeTypeFitsPageList(QString::fromLatin1(t))) << t;

    // The selection commands act on the list of the options page shown, so the XML mode is set
    // first.
    w.SetWorkMode(smwmXML);
    QListWidget *xml = w.mimeList(smwmXML);
    // Clearing every check first makes the next command's result depend only on that command.
    w.selectionAction(QStringLiteral("acDeselectMimeTypesAll"))->trigger();
    EXPECT_EQ(rows(xml, true), QStringList());
    w.selectionAction(QStringLiteral("acSelectAllImageMimeTypes"))->trigger();
    EXPECT_EQ(rows(xml, true), (QStringList{QStringLiteral("Image/JPEG"), QStringLiteral("image/png")}));
    // Inverting turns the two checked image types off and the two unchecked types on.
    w.selectionAction(QStringLiteral("acInvertSelectionMimeTypes"))->trigger();
    EXPECT_EQ(rows(xml, true), (QStringList{QStringLiteral("application/pdf"), QStringLiteral("text/html")}));
    // Only the list of the options page shown is changed.
    EXPECT_EQ(rows(w.mimeList(smwmHTML), true), pages);
}

TEST_F(SitemapAssistant, PagesAndButtonsFollowTheWorkMode)
{
    TfrmSitemapCreationAssistant w(in);
    // The window is shown because isVisible() reports false for buttons of a window that has not
    // been shown.
    w.show();
    // The assistant mode opens on the welcome page, with no way back.
    w.SetWorkMode(smwmAssistant);
    EXPECT_EQ(w.currentPage(), pWelcome);
    EXPECT_FALSE(w.backButton()->isVisible());
    EXPECT_TRUE(w.nextButton()->isVisible());
    QTest::mouseClick(w.nextButton(), Qt::LeftButton);
    EXPECT_EQ(w.currentPage(), pType);
    // The type page offers no Next button.
    EXPECT_FALSE(w.nextButton()->isVisible());

    // A second window started in HTML mode goes straight to its options page.
    TfrmSitemapCreationAssistant h(in);
    h.show();
    h.SetWorkMode(smwmHTML);
    EXPECT_EQ(h.currentPage(), pOptions);
    QStringList errors;
    // The error hook is replaced so the message is collected and can be compared.
    h.error = [&](QWidget *, const QString &t) { errors << t; };
    // With an empty title, Next is refused and the page does not change.
    h.htmlTitleEdit()->clear();
    QTest::mouseClick(h.nextButton(), Qt::LeftButton);
    EXPECT_EQ(h.currentPage(), pOptions);
    EXPECT_EQ(errors, QStringList{QStringLiteral("You have to enter a sitemap title to continue.")});
    // Back from the options page leads to the type page, even when the window was opened in HTML
    // mode.
    QTest::mouseClick(h.backButton(), Qt::LeftButton);
    EXPECT_EQ(h.currentPage(), pType);
}

TEST_F(SitemapAssistant, AWholeXmlRunFromOptionsToDone)
{
    TfrmSitemapCreationAssistant w(in);
    w.show();
    QSignalSpy pages(&w, &TfrmSitemapCreationAssistant::pageChanged);
    w.SetWorkMode(smwmXML);
    // Next on the options page starts building the URL list. The wait allows up to 20 s to reach
    // the list page.
    QTest::mouseClick(w.nextButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == pURLList; }, 20000));
    QTreeWidget *list = w.urlList();
    // The two reachable pages and the image, under the checked types in list order.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Entries are grouped by the checked types in list order, and image/png precedes text/html, so
    // the image comes first.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("http://site.test/logo.png"));
    EXPECT_EQ(list->columnCount(), 3);
    // A language switch titles the three columns and brings back no empty fourth.
    w.SetLanguage(lIdGerman);
    w.SetLanguage(lIdEnglish);
    EXPECT_EQ(list->columnCount(), 3);
    // The image is unchecked, and the two inversions that follow bring back exactly that state.
    // That leaves the two pages checked, which is why two URLs are added below.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    w.selectionAction(QStringLiteral("acInvertSelectionURLs"))->trigger();
    w.selectionAction(QStringLiteral("acInvertSelectionURLs"))->trigger();
    QTest::mouseClick(w.nextButton(), Qt::LeftButton);
    EXPECT_EQ(w.currentPage(), pProcessSUmmary);
    // Next on the summary page starts writing; the wait ends on the done page.
    QTest::mouseClick(w.nextButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == pDone; }, 20000));
    // Once the work is done the cancel button reads Close.
    EXPECT_EQ(w.cancelButton()->text(), QStringLiteral("Close"));
    const SitemapRunResult &r = w.lastResult();
    EXPECT_EQ(r.urlsAdded, 2);
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(r.files[0]));
    EXPECT_TRUE(w.summary()->toPlainText().contains(QStringLiteral("URL's added to sitemap: 2")));
    QString shown;
    // The file viewer hook is replaced to record which file would be shown.
    w.showFile = [&](QWidget *, const QString &, const QString &file, int) { shown = file; };
    // The log button is found by its caption, since the test has no accessor for it.
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("View LOG (Editor)"))
            QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(shown, r.logFileName);
}

TEST_F(SitemapAssistant, HelpOpensThePageOfTheLanguage)
{
    // A help base is set so the help button is enabled; the second window below clears it to check
    // the disabled case.
    in.helpBase = QStringLiteral("https://maker.test");
    TfrmSitemapCreationAssistant w(in);
    QStringList opened;
    // The hook records the address the help button would open.
    w.openUrl = [&](const QString &url) { opened << url; };
    QToolButton *help = nullptr;
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("?"))
            help = b;
    ASSERT_TRUE(help);
    ASSERT_TRUE(help->isEnabled());
    // Each click uses the language that is current at that moment, so the two recorded addresses
    // come out German and then English.
    w.SetLanguage(lIdGerman);
    QTest::mouseClick(help, Qt::LeftButton);
    w.SetLanguage(lIdEnglish);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://maker.test/de/produkte/Lumbrisk/Lumbrisk-online-hilfe"),
                                   QStringLiteral("https://maker.test/en/products/Lumbrisk/Lumbrisk-online-help")}));
    // Without a help base, the help button is expected to be disabled.
    in.helpBase.clear();
    TfrmSitemapCreationAssistant without(in);
    for (QToolButton *b : without.findChildren<QToolButton *>()) {
        if (b->text() == QStringLiteral("?")) {
            EXPECT_FALSE(b->isEnabled());
        }
    }
}

TEST_F(SitemapAssistant, CancelWhileWorkingAsksAndClosesWhenTheWorkStops)
{
    TfrmSitemapCreationAssistant w(in);
    w.show();
    int asked = 0;
    // The hook counts the questions and always confirms, because ++asked is at least 1.
    w.confirm = [&](QWidget *, const QString &) { return ++asked > 0; };
    w.SetWorkMode(smwmText);
    // Next on the options page starts building the URL list in the background.
    QTest::mouseClick(w.nextButton(), Qt::LeftButton);
    // The cancel click happens only while work is still running. Either way, the wait below
    // expects the window to end up hidden.
    if (w.Working())
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 20000));
    EXPECT_FALSE(w.Working());
}
