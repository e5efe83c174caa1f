/*
 * Colours source text in a QTextDocument line by line with regular-expression rules picked for the
 * current language. rebuildRules turns the language into an ordered rule list, and highlightBlock
 * applies it in that order, so later matches overwrite earlier ones, then marks block comments
 * over them. A comment still open at a line's end is carried to the next line through the block
 * state. HoldsLongLine tells whether any line of a text exceeds a given length.
 */
#include "views/source_highlighter.h"

namespace ovl {
namespace {

QTextCharFormat colour(const QColor &c, bool bold = false)
{
    QTextCharFormat f;
    f.setForeground(c);
    if (bold)
        f.setFontWeight(QFont::Bold);
    return f;
}

// Words joined by | drop straight into a regex alternation; nullptr means no keyword rule.
const char *keywordsOf(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::JavaScript:
        return "break|case|catch|class|const|continue|default|delete|do|else|export|false|finally|for|function|if|"
               "import|in|instanceof|let|new|null|return|switch|this|throw|true|try|typeof|var|void|while|with";
    case SourceLanguage::Sql:
        return "select|from|where|and|or|not|insert|into|values|update|set|delete|create|table|drop|alter|join|"
               "left|right|inner|on|order|by|group|having|as|null|is|in|like|union|distinct";
    case SourceLanguage::Php:
        return "echo|function|if|else|elseif|foreach|for|while|return|class|public|private|protected|static|new|"
               "array|true|false|null|require|include|namespace|use";
    case SourceLanguage::Perl:
        return "my|our|sub|if|elsif|else|unless|foreach|for|while|return|use|package|print|local|last|next";
    case SourceLanguage::Css:
        return "important|media|import|font-face|keyframes";
    default:
        return nullptr;
    }
}

} // namespace

bool HoldsLongLine(QStringView text, qsizetype length)
{
    qsizetype start = 0;
    // Running one past the end counts a last line without newline; with limit 1, "ab\r\nc" is true
    // at the \r, and the empty piece between \r and \n counts as 0.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) {
            if (i - start > length)
                return true;
            start = i + 1;
        }
    }
    return false;
}

TSourceHighlighter::TSourceHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    m_comment = colour(QColor(0x80, 0x80, 0x80));
    m_comment.setFontItalic(true);
    rebuildRules();
}

void TSourceHighlighter::setLanguage(SourceLanguage language)
{
    // Avoids rebuilding and rehighlighting the whole document when nothing changes.
    if (language == m_language)
        return;
    m_language = language;
    rebuildRules();
    rehighlight();
}

void TSourceHighlighter::rebuildRules()
{
    m_rules.clear();
    const auto add = [this](const QString &pattern, const QTextCharFormat &format,
                            QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption) {
        m_rules.push_back({QRegularExpression(pattern, options), format});
    };
    // Markup gets only tag, attribute name, quoted value and entity rules, returning before
    // numbers and line comments.
    if (m_language == SourceLanguage::Html || m_language == SourceLanguage::Xml) {
        add(QStringLiteral("</?[A-Za-z!?][^\\s>/]*|/?>"), colour(QColor(0x00, 0x00, 0xA0), true));
        add(QStringLiteral("\\b[A-Za-z_:][-A-Za-z0-9_:.]*(?=\\s*=)"), colour(QColor(0xA0, 0x00, 0x00)));
        add(QStringLiteral("\"[^\"]*\"|'[^']*'"), colour(QColor(0x00, 0x80, 0x00)));
        add(QStringLiteral("&[#A-Za-z0-9]+;"), colour(QColor(0x80, 0x00, 0x80)));
        return;
    }
    if (const char *keywords = keywordsOf(m_language))
        add(QStringLiteral("\\b(?:%1)\\b").arg(QLatin1String(keywords)), colour(QColor(0x00, 0x00, 0xA0), true),
            m_language == SourceLanguage::Sql ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
    add(QStringLiteral("\\b[0-9]+(?:\\.[0-9]+)?\\b"), colour(QColor(0x80, 0x00, 0x80)));
    // Strings come after keywords and numbers, so a keyword or number inside quotes ends up green.
    add(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'"), colour(QColor(0x00, 0x80, 0x00)));
    if (m_language == SourceLanguage::Perl)
        add(QStringLiteral("#.*$"), m_comment);
    else if (m_language == SourceLanguage::Sql)
        add(QStringLiteral("--.*$"), m_comment);
    else if (m_language != SourceLanguage::Css)
        add(QStringLiteral("//.*$"), m_comment);
}

void TSourceHighlighter::highlightBlock(const QString &text)
{
    // A line of a hundred thousand characters (a page written as one line, markup
    // nested deeply) is left without token colours: matching and formatting every
    // tag of it would block the window for seconds, and nobody reads such a line by
    // its colours. Comments are still followed, so the lines after it stay right.
    const bool tooLong = text.size() > kLongLine;
    // A too-long line still reaches the comment scan below.
    for (const Rule &rule : m_rules) {
        if (tooLong)
            break;
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }
    // Reset before the scan, so a line holds state 1 only when it ends inside an open comment.
    setCurrentBlockState(0);
    if (m_language == SourceLanguage::Html || m_language == SourceLanguage::Xml)
        highlightComments(text, QStringLiteral("<!--"), QStringLiteral("-->"));
    else if (m_language != SourceLanguage::Perl)
        highlightComments(text, QStringLiteral("/*"), QStringLiteral("*/"));
}

// Comments that may span lines; block state 1 means the line starts inside one.
void TSourceHighlighter::highlightComments(const QString &text, const QString &open, const QString &close)
{
    // A line continuing a comment is comment from position 0.
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(open);
    while (start >= 0) {
        const qsizetype end = text.indexOf(close, start + (previousBlockState() == 1 && start == 0 ? 0 : open.size()));
        qsizetype length;
        if (end < 0) {
            setCurrentBlockState(1);
            length = text.size() - start;
        } else {
            length = end - start + close.size();
        }
        setFormat(int(start), int(length), m_comment);
        // Then the next opener after this comment is sought.
        start = end < 0 ? -1 : text.indexOf(open, start + length);
    }
}

} // namespace ovl
