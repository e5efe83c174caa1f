// The entity table against the HTML 4.01 entity sets that Debian ships.
#include "parser/entity_table.h"
#include "parser/parser32.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Fixed system directory holding the HTML 4.01 entity declaration files; when it is missing, the
// size assertion below fails with its message.
const char *const kEntityDir = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-html401-19991224/";

QMap<QString, int> readEntitySets()
{
    QMap<QString, int> out;
    // Captures the name and the decimal code of lines such as <!ENTITY name CDATA "&#code;".
    // MultilineOption lets ^ match at the start of every line.
    static const QRegularExpression decl(QStringLiteral(R"(^<!ENTITY\s+(\w+)\s+CDATA\s+"&#(\d+);")"),
                                         QRegularExpression::MultilineOption);
    for (const char *set : {"HTMLlat1.ent", "HTMLsymbol.ent", "HTMLspecial.ent"}) {
        QFile f(QString::fromLatin1(kEntityDir) + QLatin1String(set));
        // One unreadable file empties the whole map, so the size check reports it instead of
        // comparing a partial set.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromLatin1(f.readAll());
        for (auto it = decl.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // Keys are stored with "&" and ";" to match the table's names and the form
            // LookUpEntity expects.
            out.insert(QLatin1Char('&') + m.captured(1) + QLatin1Char(';'), m.captured(2).toInt());
        }
    }
    return out;
}

} // namespace

TEST(EntityTable, MatchesTheHtml401EntitySets)
{
    const QMap<QString, int> sets = readEntitySets();
    ASSERT_EQ(sets.size(), 252) << "w3c-sgml-lib's HTML 4.01 entity files were not found";

    std::size_t count = 0;
    const TEntityEntry *entries = EntityTableEntries(&count);
    ASSERT_EQ(count, 252u);
    QMap<QString, int> table;
    for (std::size_t i = 0; i < count; ++i)
        table.insert(QString::fromUtf16(entries[i].Name), entries[i].Code);
    EXPECT_EQ(table, sets);

    // LookUpEntity and ConvertEntities are used only after BuildEntityTable has run.
    BuildEntityTable();
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        EXPECT_EQ(LookUpEntity(it.key()), char16_t(it.value())) << it.key().toStdString();
        EXPECT_EQ(TParser32::ConvertEntities(it.key()), QString(QChar(char16_t(it.value()))));
    }
    // Letter case matters; a name without its "&" and ";" is no key.
    EXPECT_EQ(LookUpEntity(u"&Auml;"), char16_t(0xC4));
    EXPECT_EQ(LookUpEntity(u"&auml;"), char16_t(0xE4));
    // A name that is not found, whether by case or by missing delimiters, returns 0.
    EXPECT_EQ(LookUpEntity(u"&AUML;"), char16_t(0));
    EXPECT_EQ(LookUpEntity(u"amp"), char16_t(0));
}
