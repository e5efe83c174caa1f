// The text table: ids, the id rule, the given texts, placeholders, totals.
#include "texts/texts.h"
#include "texts/text_data.h"
#include "tests/texts/texts_fixture.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <iostream>

using namespace ovl::texts;

namespace {

const QString &en(int i) { return textIn(lIdEnglish, static_cast<TextId>(i)); }
const QString &de(int i) { return textIn(lIdGerman, static_cast<TextId>(i)); }
QString idAt(int i) { return QString::fromLatin1(idName(static_cast<TextId>(i))); }
QString origin(int i) { return QString::fromLatin1(data::kOrigin[i]); }

// The id rule: the words (runs of ASCII letters and digits) of the English
// text, each with its first letter upper-cased, cut to 40 characters.
QString idBase(const QString &english)
{
    QString out, word;
    auto flush = [&] {
        if (!word.isEmpty())
            out += word[0].toUpper() + word.mid(1);
        word.clear();
    };
    for (QChar c : english) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            word += c;
        else
            flush();
    }
    flush();
    return out.left(40);
}

// The id without "txt" and without a repeat suffix ("_2").
QString idStem(const QString &id, int *suffix)
{
    static const QRegularExpression re(QStringLiteral("^txt([A-Za-z0-9]*?)(?:_(\\d+))?$"));
    const auto m = re.match(id);
    *suffix = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    return m.captured(1);
}

// The placeholders of a text in order, %d and %i counted as one kind.
QStringList placeholders(const QString &s)
{
    static const QRegularExpression re(
        QStringLiteral("%%|%(?:\\d+:)?-?(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?([diuxefgnmps])"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = re.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("%%"))
            continue;
        QString kind = m.captured(0).toLower();
        kind.replace(QLatin1Char('i'), QLatin1Char('d'));
        out << kind;
    }
    return out;
}

} // namespace

TEST(TextTable, AllIdsUniqueAndInTableOrder)
{
    const QStringList ref = ovl::test::readReferenceIds();
    ASSERT_EQ(kTextIdCount, 3980);
    ASSERT_EQ(data::kCount, kTextIdCount);
    ASSERT_EQ(ref.size(), kTextIdCount);
    QSet<QString> seen;
    for (int i = 0; i < kTextIdCount; ++i) {
        EXPECT_EQ(idAt(i), ref[i]) << "position " << i;
        EXPECT_FALSE(seen.contains(idAt(i))) << idAt(i).toStdString();
        seen.insert(idAt(i));
    }
    // The generated accessor and the enumeration agree.
    EXPECT_EQ(idName(TextId::txtCancel), std::string("txtCancel"));
    EXPECT_EQ(static_cast<int>(TextId::txtPleaseMakeSureThatTheConnectionToYourInt), 0);
}

TEST(TextTable, IdsFollowTheIdRule)
{
    // Each id is made from its English text; repeats carry _2, _3 ... so that
    // each stem's suffixes run without a gap. Empty texts are txtUnset<n>.
    QHash<QString, QList<int>> suffixes;
    int checked = 0, outOfOrder = 0;
    for (int i = 0; i < kTextIdCount; ++i) {
        const QString id = idAt(i);
        if (id.startsWith(QLatin1String("txtUnset"))) {
            // The one filled "unset" text is a sign without letters or digits.
            EXPECT_TRUE(idBase(en(i)).isEmpty()) << id.toStdString();
            continue;
        }
        int suffix = 1;
        const QString stem = idStem(id, &suffix);
        EXPECT_EQ(idBase(en(i)), stem) << id.toStdString() << " english: " << en(i).toStdString();
        auto &list = suffixes[stem];
        if (!list.isEmpty() && list.last() > suffix)
            ++outOfOrder;
        list << suffix;
        ++checked;
    }
    for (auto it = suffixes.begin(); it != suffixes.end(); ++it) {
        QList<int> s = it.value();
        std::sort(s.begin(), s.end());
        for (int k = 0; k < s.size(); ++k)
            EXPECT_EQ(s[k], k + 1) << "suffixes of txt" << it.key().toStdString();
    }
    std::cout << "id rule checked on " << checked << " ids; " << outOfOrder
              << " repeat suffixes stand out of table order\n";
    // Three stems (Images, Content, SourceCode and one description) are
    // numbered in an order other than the table's; the set of suffixes is whole.
    EXPECT_LE(outOfOrder, 4);
}

TEST(TextTable, EveryGivenTextStandsUnchanged)
{
    const auto given = ovl::test::readGivenTexts();
    ASSERT_GT(given.size(), 2000u);
    QHash<QString, int> index;
    for (int i = 0; i < kTextIdCount; ++i)
        index.insert(idAt(i), i);
    int germanGiven = 0;
    for (const auto &g : given) {
        ASSERT_TRUE(index.contains(g.id)) << g.id.toStdString();
        const int i = index.value(g.id);
        EXPECT_EQ(en(i), g.english) << g.id.toStdString();
        if (g.german) {
            ++germanGiven;
            EXPECT_EQ(de(i), *g.german) << g.id.toStdString();
            EXPECT_NE(origin(i), QLatin1String("written")) << g.id.toStdString();
        }
    }
    std::cout << given.size() << " given English texts, " << germanGiven << " given German texts\n";
}

TEST(TextTable, SettingsDialogTextsStandAsQuoted)
{
    // Every caption, hint, item and message the settings dialog and the update
    // manager quote, word for word; where only the English is fixed, the German
    // is ours but keeps the English text's closing colon or its lack.
    const auto quoted = ovl::test::readGivenTexts(QStringLiteral("settings_dialog_texts.tsv"));
    ASSERT_GT(quoted.size(), 450u);
    QHash<QString, int> index;
    for (int i = 0; i < kTextIdCount; ++i)
        index.insert(idAt(i), i);
    int differ = 0;
    for (const auto &q : quoted) {
        ASSERT_TRUE(index.contains(q.id)) << q.id.toStdString();
        const int i = index.value(q.id);
        if (en(i) != q.english)
            ++differ;
        EXPECT_EQ(en(i).toStdString(), q.english.toStdString()) << q.id.toStdString();
        if (q.german) {
            EXPECT_EQ(de(i).toStdString(), q.german->toStdString()) << q.id.toStdString();
            continue;
        }
        EXPECT_NE(origin(i), QLatin1String("written")) << q.id.toStdString() << ": the English is given";
        EXPECT_EQ(de(i).endsWith(QLatin1Char(':')), en(i).endsWith(QLatin1Char(':')))
            << q.id.toStdString() << "\n  EN: " << en(i).toStdString() << "\n  DE: " << de(i).toStdString();
    }
    EXPECT_EQ(differ, 0);
}

TEST(TextTable, FixedFormsOfSpecialTexts)
{
    // Line feed before carriage return; the German of this one is a single line.
    EXPECT_EQ(en(static_cast<int>(TextId::txtRestoreDefaultPingserverList)),
              QStringLiteral("Restore default\n\rpingserver list"));
    EXPECT_EQ(de(static_cast<int>(TextId::txtRestoreDefaultPingserverList)),
              QStringLiteral("Standard Pingserverliste wiederherstellen"));
    // Paper sizes: a tab between name and dimensions, the same in both languages.
    EXPECT_EQ(en(static_cast<int>(TextId::txtLegal2159mmX3556mm)), QStringLiteral("Legal\t(215.9mm x 355.6mm)"));
    EXPECT_EQ(de(static_cast<int>(TextId::txtLegal2159mmX3556mm)), QStringLiteral("Legal\t(215.9mm x 355.6mm)"));
    EXPECT_EQ(en(static_cast<int>(TextId::txtUnset7)), QStringLiteral("\u221e"));
    EXPECT_FALSE(de(static_cast<int>(TextId::txtEnableDisableTheCreatorOrCustomerAddress)).isEmpty());
}

TEST(TextTable, NoTextEmptyUnlessMadeEmpty)
{
    int empty = 0;
    for (int i = 0; i < kTextIdCount; ++i) {
        if (origin(i) == QLatin1String("empty")) {
            ++empty;
            EXPECT_TRUE(en(i).isEmpty() && de(i).isEmpty()) << idAt(i).toStdString();
            EXPECT_TRUE(idAt(i).startsWith(QLatin1String("txtUnset")));
            continue;
        }
        EXPECT_FALSE(en(i).isEmpty()) << idAt(i).toStdString() << " English empty";
        EXPECT_FALSE(de(i).isEmpty()) << idAt(i).toStdString() << " German empty";
    }
    EXPECT_EQ(empty, 196);
}

TEST(TextTable, OriginsAreKnown)
{
    static const QSet<QString> known{QStringLiteral("given"), QStringLiteral("given-en"), QStringLiteral("written"),
                                     QStringLiteral("empty")};
    for (int i = 0; i < kTextIdCount; ++i)
        EXPECT_TRUE(known.contains(origin(i))) << idAt(i).toStdString() << ": " << data::kOrigin[i];
}

TEST(TextTable, PlaceholdersAgreeInBothLanguages)
{
    for (int i = 0; i < kTextIdCount; ++i)
        EXPECT_EQ(placeholders(en(i)), placeholders(de(i)))
            << idAt(i).toStdString() << "\n  EN: " << en(i).toStdString() << "\n  DE: " << de(i).toStdString();
}

TEST(TextTable, ReportsTotals)
{
    int same = 0, empty = 0, withPlaceholders = 0, withControl = 0, given = 0, givenEn = 0, written = 0;
    for (int i = 0; i < kTextIdCount; ++i) {
        if (en(i).isEmpty() && de(i).isEmpty())
            ++empty;
        else if (en(i) == de(i))
            ++same;
        if (!placeholders(en(i)).isEmpty())
            ++withPlaceholders;
        auto hasControl = [](const QString &s) {
            return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 32; });
        };
        if (hasControl(en(i)) || hasControl(de(i)))
            ++withControl;
        const QString o = origin(i);
        given += o == QLatin1String("given");
        givenEn += o == QLatin1String("given-en");
        written += o == QLatin1String("written");
    }
    std::cout << "texts the same in both languages: " << same << "\n"
              << "ids empty in both languages: " << empty << "\n"
              << "texts with placeholders: " << withPlaceholders << "\n"
              << "texts with control characters: " << withControl << "\n"
              << "origin: given " << given << ", English given " << givenEn << ", written " << written << "\n";
    ::testing::Test::RecordProperty("same", same);
    ::testing::Test::RecordProperty("placeholders", withPlaceholders);
    ::testing::Test::RecordProperty("control", withControl);
    EXPECT_EQ(empty, 196);
    // Ten paper sizes hold a tab, eight texts a line break; every text with
    // placeholders is counted once.
    EXPECT_EQ(withControl, 18);
    EXPECT_EQ(withPlaceholders, 162);
}
