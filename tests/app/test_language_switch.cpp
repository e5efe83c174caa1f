// The language switch of the main window: a sample of every kind of control in both
// languages, and no control left with a caption of the other language.
#include "app_fixture.h"

#include "crawler/domain_crawler.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// A text empty in one language falls back to English; the samples expect the window to show the
// same fallback.
QString in(TLanguageID lang, TextId id)
{
    const QString &t = texts::textIn(lang, id);
    return t.isEmpty() ? texts::textIn(::lIdEnglish, id) : t;
}

// Every caption the window shows: commands, hints, ribbon tabs, labels, group
// boxes, list headers, combo items.
QStringList captionsOf(TfrmOvelmark &w)
{
    // Both the caption and the hint of each action are collected, since either one can be left in
    // the other language.
    QStringList out;
    for (QAction *a : w.actions()) {
        out << a->text() << a->toolTip();
    }
    for (int i = 0; i < w.tbpMainPager->count(); ++i)
        out << w.tbpMainPager->tabText(i) << w.tbpMainPager->tabToolTip(i);
    for (QLabel *l : w.findChildren<QLabel *>())
        out << l->text();
    for (QGroupBox *g : w.findChildren<QGroupBox *>())
        out << g->title();
    for (QTreeWidget *t : w.findChildren<QTreeWidget *>())
        for (int c = 0; c < t->columnCount(); ++c)
            out << t->headerItem()->text(c);
    for (int i = 0; i < w.cbZoomMode->count(); ++i)
        out << w.cbZoomMode->itemText(i);
    return out;
}

} // namespace

TEST(LanguageSwitch, CaptionsOfEveryKindFollowTheLanguageBackAndForth)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    // Controls the views build, made here under their names: the switch finds them.
    auto *lblURL = new QLabel(w.pDetailsView);
    lblURL->setObjectName("lblURL");
    auto *gbURLInfo = new QGroupBox(w.pDetailsView);
    gbURLInfo->setObjectName("gbURLInfo");
    auto *lvRedirects = new QTreeWidget(w.pDetailsView);
    lvRedirects->setObjectName("lvRedirects");
    auto *lvAWords = new QTreeWidget(w.pDetailsView);
    lvAWords->setObjectName("lvAWords");
    // A choice away from the first item, so the test can tell whether the switch keeps it or
    // resets it.
    w.cbZoomMode->setCurrentIndex(2);

    struct Sample
    {
        const char *what;
        std::function<QString()> shown;
        TextId id;
        // Appended to the expected text: the URL label shows its text followed by a colon.
        QString suffix;
    };
    const int pStartTab = w.tbpMainPager->indexOf(w.pStart);
    const std::vector<Sample> samples = {
        {"action caption", [&] { return w.action("acLoadAnalyseDB")->text(); }, TextId::txtOpenAnalysisDatabase, ""},
        {"action caption", [&] { return w.action("acEmptyLOGFolder")->text(); }, TextId::txtEmptyLOGFolder, ""},
        {"action hint", [&] { return w.action("acGetSiteStructure")->toolTip(); },
         TextId::txtGetTheWebsiteStructureAndShowsTheResults, ""},
        {"ribbon page", [&] { return w.tbpMainPager->tabText(pStartTab); }, TextId::txtStart, ""},
        {"ribbon page", [&] { return w.tbpMainPager->tabText(w.tbpMainPager->indexOf(w.pHelpExtras)); },
         TextId::txtHelpSupport, ""},
        {"label", [&] { return w.lblThreadsText->text(); }, TextId::txtThreads_2, ""},
        {"label", [&] { return w.lblURLCombo->text(); }, TextId::txtURLWithOrWithoutHttpWithOrWithoutWww, ""},
        {"label with colon", [&] { return lblURL->text(); }, TextId::txtURL_3, ":"},
        {"group box", [&] { return gbURLInfo->title(); }, TextId::txtGeneralInformation, ""},
        {"list header 1", [&] { return lvRedirects->headerItem()->text(0); }, TextId::txtDestination, ""},
        {"list header 3", [&] { return lvRedirects->headerItem()->text(2); }, TextId::txtNumber, ""},
        {"word list header", [&] { return lvAWords->headerItem()->text(1); }, TextId::txtUsageCount, ""},
        {"zoom item", [&] { return w.cbZoomMode->itemText(3); }, TextId::txtWholePage, ""},
    };

    // The German texts that differ from the English ones, and the other way round.
    // A text that one id words alike in both languages is right in either.
    QSet<QString> german, english, alike;
    // Each id adds its text with and without a colon. The same wording in both languages goes to
    // alike, and an id empty in either language is left out. For example, "Start" in both
    // languages adds "Start" and "Start:" to alike only.
    for (int i = 0; i < kTextIdCount; ++i) {
        const QString de = texts::textIn(::lIdGerman, TextId(i)), en = texts::textIn(::lIdEnglish, TextId(i));
        if (!de.isEmpty() && de == en)
            alike << de << de + ":";
        if (de.isEmpty() || en.isEmpty() || de == en)
            continue;
        german << de << de + ":";
        english << en << en + ":";
    }

    // Two round trips, so that both directions of the switch run twice, starting from the same
    // language.
    for (TLanguageID lang : {lIdEnglish, lIdGerman, lIdEnglish, lIdGerman}) {
        SCOPED_TRACE(int(lang));
        f.window->SetLanguage(lang);
        EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lang);
        EXPECT_EQ(w.btnGerman->isChecked(), lang == lIdGerman);
        EXPECT_EQ(w.btnEnglish->isChecked(), lang == lIdEnglish);
        for (const Sample &s : samples)
            EXPECT_EQ(s.shown(), in(lang, s.id) + s.suffix) << s.what;
        const QSet<QString> &other = lang == lIdGerman ? english : german;
        const QSet<QString> &mine = lang == lIdGerman ? german : english;
        // A caption fails only if it belongs to the other language's texts and is neither in this
        // language's texts nor worded alike. For example, "Clear" still shown under German fails.
        for (const QString &caption : captionsOf(w)) {
            if (!caption.isEmpty() && !mine.contains(caption) && !alike.contains(caption)) {
                EXPECT_FALSE(other.contains(caption)) << caption.toStdString();
            }
        }
        // Filter words: nine each, in the language; the zoom selection survives.
        for (TResultGrid *grid : {w.AV1DBGrid, w.AV2DBGrid}) {
            // The grids keep their filter words as a property, nine of them, from "Starts with" to
            // "Clear".
            const QStringList words = grid->property("filterWords").toStringList();
            ASSERT_EQ(words.size(), 9);
            EXPECT_EQ(words[0], lang == lIdGerman ? QStringLiteral("Beginnt mit") : QStringLiteral("Starts with"));
            EXPECT_EQ(words[8], lang == lIdGerman ? QStringLiteral("Löschen") : QStringLiteral("Clear"));
        }
        EXPECT_EQ(w.cbZoomMode->currentIndex(), 2);
        // The ribbon's second tab group is named from the extras text in the current language.
        EXPECT_EQ(w.tbpMainPager->property("tabGroups").toStringList().value(1), in(lang, TextId::txtExtras));
    }
}

TEST(LanguageSwitch, TheButtonsSwitchAndTheOpenViewIsRebuiltOnlyWithACrawlOnScreen)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    // The hooks count the window's calls, so the test sees whether the open view was rebuilt
    // without building one.
    int rebuilds = 0, treeUpdates = 0;
    w.viewHooks.RebuildOpenView = [&] { ++rebuilds; };
    w.viewHooks.UpdateAnalysisTreeView = [&] { ++treeUpdates; };
    // With no result database and the structure page not shown, the switch updates the tree but
    // rebuilds nothing.
    w.btnEnglish->click();
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdEnglish);
    EXPECT_EQ(treeUpdates, 1);
    EXPECT_EQ(rebuilds, 0); // no crawl open
    DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/some.db");
    w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
    // A result database name and the structure page on screen make the window treat a crawl as
    // shown. Pressing the already checked button still reloads and rebuilds.
    w.btnEnglish->click(); // the pressed one again: loads and rebuilds again
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(w.btnEnglish->isChecked());
    w.btnGerman->click();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdGerman);
    // The crawler is shared, so the database name is cleared to keep it from reaching later tests.
    DomainCrawler->FResultDataBaseFileName.clear();
}
