#pragma once
// Colours for page sources shown in a plain-text editor: tags, attributes, strings and
// comments of HTML and XML; strings, comments, numbers and keywords of style sheets and
// scripts. It only colours: the text is never interpreted.
#include "views/url_details.h"

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

namespace ovl {

// True when a line of the text (between line breaks) is longer than `length`.
bool HoldsLongLine(QStringView text, qsizetype length);

class TSourceHighlighter : public QSyntaxHighlighter
{
public:
    explicit TSourceHighlighter(QTextDocument *document);

    // Lines longer than this get no token colours (comments only).
    static constexpr qsizetype kLongLine = 20000;

    void setLanguage(SourceLanguage language);
    SourceLanguage language() const { return m_language; }

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    void rebuildRules();
    void highlightComments(const QString &text, const QString &open, const QString &close);

    SourceLanguage m_language = SourceLanguage::Html;
    std::vector<Rule> m_rules;
    QTextCharFormat m_comment;
};

} // namespace ovl
