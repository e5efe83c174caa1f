// The help lists of the analysis views: the exact markup of a row, and the two files
// the window writes to the desktop in German and English.
#include "app_fixture.h"

#include "settings/global_routines.h"
#include "views/analysis_tree.h"
#include "views/help_lists.h"
#include "views/view_dispatcher.h"
#include "views/view_texts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

// Rows alternate between a plain row for even numbers and the caption class for odd ones. The last
// row also gets "last". The picture's number is the row's number.
TEST(HelpLists, RowMarkupHeadWordsAndLastRowClass)
{
    // One node: row 0 is both even and the last.
    const QString one = AnalysisViewHTMLList({{"URL list", "All URLs."}}, lIdEnglish);
    const QString expected =
        "<table class=\"ol-typo-table table-rounded table-gray\" style=\"width: 100%;\" border=\"0\">\r\n"
        "<thead>\r\n"
        "  <tr>\r\n"
        "    <th class=\"first\" scope=\"col\" style=\"text-transform: uppercase;\" align=\"left\">NAME</th>\r\n"
        "    <th scope=\"col\" style=\"text-transform: uppercase; text-align:left;\" align=\"left\">DESCRIPTION</th>\r\n"
        "    <th class=\"last\" scope=\"col\" style=\"text-transform: uppercase;\" align=\"center\">PREVIEW</th>\r\n"
        "  </tr>\r\n"
        "</thead>\r\n"
        "<tbody>\r\n"
        "  <tr class=\"last\">\r\n"
        "    <td class=\"first\" style=\"width: 200px; text-align: left; vertical-align: top;\">\r\n"
        "      <h6>URL list</h6>\r\n"
        "    </td>\r\n"
        "    <td align=\"left\" style=\"text-align: left; vertical-align: top;\">\r\n"
        "      <p>All URLs.</p>\r\n"
        "    </td>\r\n"
        "    <td class=\"last\" style=\"width: 160px; text-align: center; vertical-align: top;\">\r\n"
        "      <a href=\"/images/Screenshots/Ovelmark/English/analysis-views/analysis-view0.jpg\" "
        "data-lightbox=\"on;group:1stgroup\" data-spotlight=\"on\">\r\n"
        "        <img src=\"/images/Screenshots/Ovelmark/English/analysis-views/thumbs/analysis-view0.jpg\" "
        "width=\"150\" alt=\"Analysis view - URL list\" />\r\n"
        "      </a>\r\n"
        "    </td>\r\n"
        "  </tr>\r\n"
        "</tbody>\r\n"
        "</table>\r\n";
    // With one node, row 0 is the last row, so it is "last" and not plain. The English head words
    // come out upper case, and the preview names picture 0 in the English folder.
    EXPECT_EQ(one, expected);

    const QString three = AnalysisViewHTMLList({{"a", "x"}, {"b", "y"}, {"c", "z"}}, lIdGerman);
    EXPECT_TRUE(three.contains(">BESCHREIBUNG</th>"));
    EXPECT_TRUE(three.contains(">VORSCHAU</th>"));
    // For three rows: row 0 is plain, row 1 takes the caption class, and row 2 is "last" only.
    EXPECT_EQ(three.count("  <tr>\r\n"), 2);   // the head's row and row 0
    EXPECT_EQ(three.count("<tr class=\"ol-typo-row-caption\">"), 1);
    EXPECT_EQ(three.count("<tr class=\"last\">"), 1);
    // With four rows, row 3 is both odd and last, so it carries both classes, and its picture is
    // number 3.
    const QString four = AnalysisViewHTMLList({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}, lIdGerman);
    EXPECT_TRUE(four.contains("<tr class=\"ol-typo-row-caption last\">"));
    EXPECT_TRUE(four.contains("analysis-view3.jpg"));
}

TEST(HelpLists, WindowWritesBothLanguagesToTheDesktopAndEndsInEnglish)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    // No wait between the two languages, so the test does not sleep.
    w.HelpListLanguageWait = 0;
    const QDir desktop(GetDesktopFolder());
    QDir().mkpath(desktop.path());
    const QString de = desktop.filePath("analysis-view-list-de.html");
    const QString en = desktop.filePath("analysis-view-list-en.html");
    {
        // A file of that name from before is replaced.
        QFile old(de);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale");
    }
    // The run starts in German; it must still write both files and leave the window in English.
    w.SetLanguage(lIdGerman);
    w.CreateAnalysisViewHTMLListsForOnlineHelp();
    ASSERT_FALSE(f.dialogs->messages.isEmpty());
    EXPECT_EQ(f.dialogs->messages.last(), "DONE");
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdEnglish);

    auto read = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    const QString german = read(de), english = read(en);
    EXPECT_FALSE(german.contains("stale"));
    const auto nodes = w.Views->tvAnalysis->nodesInOrder();
    // A lower bound, so that a tree missing most of its views fails here.
    ASSERT_GT(nodes.size(), 180u);
    // One row per node plus the head's row, in tree order, with each language's texts.
    EXPECT_EQ(german.count("<tr"), qsizetype(nodes.size()) + 1);
    EXPECT_EQ(english.count("<tr"), qsizetype(nodes.size()) + 1);
    const int firstId = w.Views->tvAnalysis->dataObject(nodes.front())->ID;
    const int lastId = w.Views->tvAnalysis->dataObject(nodes.back())->ID;
    EXPECT_TRUE(german.contains("<h6>" + texts::textIn(lIdGerman, TextId::txtDashboard_3) + "</h6>")) << firstId;
    // The first node in tree order has ID 1, and its German title is the dashboard text.
    EXPECT_EQ(firstId, 1);
    EXPECT_TRUE(english.contains("<h6>" + GetStringFromID(lastId, vtmTitle, nullptr) + "</h6>"));
    EXPECT_TRUE(german.contains(">BESCHREIBUNG</th>"));
    EXPECT_TRUE(english.contains(">DESCRIPTION</th>"));
    // Both name the same pictures: the last row's number is the node count less one.
    const QString lastPicture = QString("analysis-view%1.jpg\"").arg(nodes.size() - 1);
    EXPECT_TRUE(german.contains(lastPicture));
    EXPECT_TRUE(english.contains(lastPicture));
    EXPECT_NE(german, english);
}
