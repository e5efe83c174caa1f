#pragma once
// What the source and log viewer shows, without its window: the styler chosen from a
// source's name, the source a crawl stored for a URL, a page fetched live, and text
// files read by their byte-order mark.
#include <QString>

#include <atomic>
#include <functional>

namespace ovl {

enum class SourceStyler { None, HTML, XML, CSS, JS, PHP, Perl, SQL };

// The styler for a URL or file name: the first of ".JS", ".CSS", ".SQL", ".XML",
// ".PHP", ".PL", ".PM", ".CGI" found anywhere in it (letter case ignored), else HTML.
SourceStyler StylerForName(const QString &name);

// The stored source of row id of URLTable; empty when the file, the row or the
// source is missing. A database that cannot be opened or read throws.
QString ReadDBSource(const QString &dbFileName, qint64 id, const QString &user, const QString &password);

struct LiveFetchOptions
{
    QString userAgent;
    bool useProxy = false;
    QString proxyHost, proxyUser, proxyPassword;
    int proxyPort = 8080;
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 60000;
    qint64 maxBodySize = 20 * 1024 * 1024;
    QString caFile;   // extra certificate authorities; empty: the system's
};

struct LiveSource
{
    QString text;       // the decoded body of the final reply (empty on failure)
    QString error;      // why nothing came; empty on success
    int status = -1;
};

// Fetches a page with GET, following up to 15 redirects with the cookies they set.
// The body is decoded by the reply's charset, a byte-order mark, the META declaration,
// else UTF-8 when valid, else Windows-1252. A reply of 400 and above gives no text.
// abort, when set, is polled so that another thread can cancel the fetch.
LiveSource FetchLiveSource(const QString &url, const LiveFetchOptions &options,
                           const std::function<bool()> &cancelled = {});

// How a text file was written, so that saving it gives back the same kind of file.
enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };
enum class LineEnd { CRLF, LF, CR };

struct TextFileContent
{
    QString text;
    bool hadByteOrderMark = false;
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnd lineEnd = LineEnd::CRLF;   // the first line end of the file; CR LF when it has none
};

// Reads a text file shared with writers: a byte-order mark decides its encoding, else
// valid UTF-8 is UTF-8, else Windows-1252. Tabs become four spaces; lines end at
// CR LF, CR or LF. Throws std::runtime_error when the file cannot be read.
TextFileContent ReadTextFile(const QString &path);

// The editor's lines without trailing white space, each followed by the line end, in
// the encoding (behind its byte-order mark where it has one). A final empty line after
// the last line end is no line of its own. Text that Windows-1252 cannot hold is
// written as UTF-8 with a byte-order mark instead, so that nothing is lost.
QByteArray EncodeSavedText(const QString &text, TextEncoding encoding, LineEnd lineEnd);

} // namespace ovl
