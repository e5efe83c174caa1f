#pragma once
// Reads the reference files of the text tests.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ovl::test {

struct GivenText {
    QString id;
    QString english;
    std::optional<QString> german; // not given when empty optional
};

// A file beside the tests in the source tree.
QString testDataPath(const QString &name);
// Undoes \n, \r, \t and \\.
QString unescapeText(const QString &s);
// tests/texts/given_texts.tsv: every text the program's documentation fixes.
std::vector<GivenText> readGivenTexts();
// tests/texts/text_ids.txt: every id in table order.
QStringList readReferenceIds();

} // namespace ovl::test
