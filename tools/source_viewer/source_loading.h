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

struct TextFileContent
{
    QString text;
    bool hadByteOrderMark = false;
};

// Reads a text file shared with writers: a byte-order mark decides its encoding, else
// valid UTF-8 is UTF-8, else Windows-1252. Tabs become four spaces; lines end at
// CR LF, CR or LF. Throws std::runtime_error when the file cannot be read.
TextFileContent ReadTextFile(const QString &path);

// The editor's lines without trailing white space, each followed by CR LF, as UTF-8
// (behind a byte-order mark when withBom).
QByteArray EncodeSavedText(const QString &text, bool withBom);

} // namespace ovl
