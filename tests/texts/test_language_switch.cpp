// The loaders and the language switch.
#include "texts/texts.h"

#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace ovl::texts;

TEST(LanguageSwitch, LoadersReplaceEveryText)
{
    // lang starts as German, so the check shows that loadedLanguage writes the English it finds
    // rather than leaving its argument untouched.
    ApplyEnglishTexts();
    TLanguageID lang = lIdGerman;
    ASSERT_TRUE(loadedLanguage(&lang));
    EXPECT_EQ(lang, lIdEnglish);
    EXPECT_EQ(txtCancel(), QStringLiteral("Cancel"));
    ApplyGermanTexts();
    ASSERT_TRUE(loadedLanguage(&lang));
    EXPECT_EQ(lang, lIdGerman);
    EXPECT_EQ(txtCancel(), QStringLiteral("Abbrechen"));
    // Every id, not a sample, must read the German table's entry after the switch; idName labels
    // any id that fails.
    for (int i = 0; i < kTextIdCount; ++i) {
        const auto id = static_cast<TextId>(i);
        ASSERT_EQ(text(id), textIn(lIdGerman, id)) << idName(id);
    }
    EXPECT_FALSE(txtEnableDisableTheCreatorOrCustomerAddress().isEmpty());
    // An unset id stays empty after a switch, while a filled id keeps a non-empty text in German.
    EXPECT_TRUE(txtUnset1().isEmpty());
    ApplyEnglishTexts();
    for (int i = 0; i < kTextIdCount; ++i) {
        const auto id = static_cast<TextId>(i);
        ASSERT_EQ(text(id), textIn(lIdEnglish, id)) << idName(id);
    }
}

TEST(LanguageSwitch, ApplyByLanguageIdIgnoresUnknownValues)
{
    ApplyLanguageTexts(lIdGerman);
    EXPECT_EQ(txtHourS(), QStringLiteral("Stunde(n)"));
    // 7 is no known language id, so the call leaves the German table in place instead of clearing
    // or replacing it.
    ApplyLanguageTexts(static_cast<TLanguageID>(7));
    EXPECT_EQ(txtHourS(), QStringLiteral("Stunde(n)"));
    ApplyLanguageTexts(lIdEnglish);
    EXPECT_EQ(txtHourS(), QStringLiteral("Hour(s)"));
    // Lookups with an unknown language, or with an id outside 0 to kTextIdCount - 1 on either
    // side, give an empty text instead of reading outside the table.
    EXPECT_TRUE(textIn(static_cast<TLanguageID>(7), TextId::txtHourS).isEmpty());
    EXPECT_TRUE(text(static_cast<TextId>(-1)).isEmpty());
    EXPECT_TRUE(text(static_cast<TextId>(kTextIdCount)).isEmpty());
}

namespace {
std::atomic<int> g_reportCalls{0};
std::atomic<int> g_reportLanguage{-1};
void reportLoader(TLanguageID language)
{
    ++g_reportCalls;
    g_reportLanguage = language;
}
} // namespace

TEST(LanguageSwitch, LoadersHandTheLanguageToTheReportEngine)
{
    // With a loader set, each Apply call hands it its language; after
    // setReportTextsLoader(nullptr) the count must stay at 2, showing the cleared loader is no
    // longer called.
    setReportTextsLoader(&reportLoader);
    ApplyGermanTexts();
    EXPECT_EQ(g_reportLanguage.load(), lIdGerman);
    ApplyEnglishTexts();
    EXPECT_EQ(g_reportLanguage.load(), lIdEnglish);
    EXPECT_EQ(g_reportCalls.load(), 2);
    setReportTextsLoader(nullptr);
    ApplyGermanTexts();
    EXPECT_EQ(g_reportCalls.load(), 2);
}

TEST(LanguageSwitch, ReadersOnOtherThreadsSeeWholeTexts)
{
    // The ping threads read their log texts while the user may switch the
    // language: every read must be the complete English or German text.
    const TextId pingTexts[] = {TextId::txtToPingserver, TextId::txtPingOfTheURL, TextId::txtFailed,
                                TextId::txtSucceeded, TextId::txtWithTheMessage};
    ApplyEnglishTexts();
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, bad{0};
    std::vector<std::thread> readers;
    // Four readers, each with a generator seeded by its own index so a run repeats, pick one of
    // the five ping texts half the time and any id otherwise.
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(t));
            std::uniform_int_distribution<int> any(0, kTextIdCount - 1);
            while (!stop.load(std::memory_order_relaxed)) {
                const TextId id = (rng() & 1) ? pingTexts[rng() % 5] : static_cast<TextId>(any(rng));
                const QString copy = text(id); // shares the table's data
                // A text that matches neither table would be a torn or half-switched read, so it
                // counts as bad.
                if (copy != textIn(lIdEnglish, id) && copy != textIn(lIdGerman, id))
                    ++bad;
                ++reads;
            }
        });
    }
    // 2000 rounds of three switches each end on English, which the final txtCancel check relies
    // on.
    for (int round = 0; round < 2000; ++round) {
        ApplyEnglishTexts();
        ApplyGermanTexts();
        ApplyEnglishTexts();
    }
    // Waits for at least 20000 reads so the check covers a real number of them, even if the
    // switching loop finished before the readers got far.
    while (reads.load() < 20000)
        std::this_thread::yield();
    stop = true;
    for (auto &r : readers)
        r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(txtCancel(), QStringLiteral("Cancel"));
}

// One source for the interface language: whatever asks for it (unit words, numbers)
// gets the language of the table the user sees, whatever the settings object holds.
TEST(LanguageSwitch, EveryReaderGetsTheLanguageOfTheShownTable)
{
    // Without a settings object the fallback is German: the English table still wins.
    ovl::TApplicationSettingsObject *before = ovl::ApplicationSettings;
    // With no settings object the language must still come from the loaded table, and the default
    // QLocale follows it: English gives 2,698 and Second(s), German 2.698 and Sekunde(n).
    ovl::ApplicationSettings = nullptr;
    ApplyEnglishTexts();
    EXPECT_EQ(ovl::CurrentLanguage(), lIdEnglish);
    // 500 ms is less than one whole second, so the text shows 0 of the unit.
    EXPECT_EQ(ovl::MillisecondsToText(500), QStringLiteral("0 Second(s)"));
    EXPECT_EQ(QLocale().toString(2698), QStringLiteral("2,698"));
    ApplyGermanTexts();
    EXPECT_EQ(ovl::CurrentLanguage(), lIdGerman);
    EXPECT_EQ(ovl::MillisecondsToText(500), QStringLiteral("0 Sekunde(n)"));
    EXPECT_EQ(QLocale().toString(2698), QStringLiteral("2.698"));
    // Puts the original pointer back so later tests see the settings object they had.
    ovl::ApplicationSettings = before;
}
