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
// A table of texts the program's documentation fixes, beside the tests:
// "given_texts.tsv" (the text table's own list) or "settings_dialog_texts.tsv"
// (every text the settings dialog and the update manager quote).
std::vector<GivenText> readGivenTexts(const QString &fileName = QStringLiteral("given_texts.tsv"));
// tests/texts/text_ids.txt: every id in table order.
QStringList readReferenceIds();

} // namespace ovl::test
