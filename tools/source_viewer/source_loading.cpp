/*
 * Loads the text the source viewer shows and picks a styler for it. StylerForName matches a name
 * against a fixed list of extensions. ReadDBSource reads one stored source from a database file.
 * FetchLiveSource fetches a URL, which another thread can cancel, and decodes the body.
 * ReadTextFile and EncodeSavedText form a pair: the first records a file's encoding and first line
 * end, and the second uses them to write the edited text back in the same form. The functions
 * share no state.
 */
#include "tools/source_viewer/source_loading.h"

#include "crawler/page_decode.h"
#include "platform/db/database.h"
#include "platform/http/http_client.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <stdexcept>
#include <thread>

namespace ovl {

SourceStyler StylerForName(const QString &name)
{
    struct Rule
    {
        const char *text;
        SourceStyler styler;
    };
    // The first rule that matches wins, and contains looks anywhere in the name. So
    // "page.json.php" becomes "PAGE.JSON.PHP", matches ".JS" before ".PHP" and gives JS. ".PL"
    // also matches inside ".PLAIN".
    static const Rule kRules[] = {
        {".JS", SourceStyler::JS},     {".CSS", SourceStyler::CSS},  {".SQL", SourceStyler::SQL},
        {".XML", SourceStyler::XML},   {".PHP", SourceStyler::PHP},  {".PL", SourceStyler::Perl},
        {".PM", SourceStyler::Perl},   {".CGI", SourceStyler::Perl},
    };
    const QString upper = name.toUpper();
    for (const Rule &r : kRules)
        if (upper.contains(QLatin1String(r.text)))
            return r.styler;
    return SourceStyler::HTML;
}

QString ReadDBSource(const QString &dbFileName, qint64 id, const QString &user, const QString &password)
{
    // A missing or non-regular file returns empty before any connection is tried, so only an
    // existing file can raise a database error.
    if (dbFileName.isEmpty() || !QFileInfo(dbFileName).isFile())
        return {};
    db::ConnectionOptions options;
    // An empty user falls back to a fixed default user name.
    options.user = user.isEmpty() ? QStringLiteral("Tenvoric") : user;
    options.password = password;
    // With triggers off and the connection read-only, the read cannot change the file.
    options.noDatabaseTriggers = true;
    options.readOnly = true;
    db::Connection connection = db::Connection::open(dbFileName, options);
    db::Transaction transaction(connection, db::TransactionOptions{db::Isolation::ReadCommitted, true, -1});
    db::Query query(connection, QStringLiteral("SELECT URLSOURCE FROM URLTable WHERE ID = :ID"));
    query.setInt64(QStringLiteral("ID"), id);
    query.execute(transaction);
    QString text;
    // A missing row and a NULL source both leave text empty, so the caller cannot tell them apart.
    if (query.next() && !query.isNull(QStringLiteral("URLSOURCE")))
        text = query.value(QStringLiteral("URLSOURCE")).toString();
    return text;
}

LiveSource FetchLiveSource(const QString &url, const LiveFetchOptions &options, const std::function<bool()> &cancelled)
{
    LiveSource out;
    http::HttpClient client;
    client.setUserAgent(options.userAgent);
    client.setHttpVersion(http::HttpVersion::Http11);
    client.setFollowRedirects(true);
    client.setMaxRedirects(15);
    client.setConnectTimeoutMs(options.connectTimeoutMs);
    client.setTotalTimeoutMs(options.totalTimeoutMs);
    client.setMaxBodySize(options.maxBodySize);
    client.setKeepBodyPrefix(true);
    if (!options.caFile.isEmpty())
        client.setCaFile(options.caFile);
    if (options.useProxy) {
        http::Proxy proxy;
        proxy.host = options.proxyHost;
        proxy.port = options.proxyPort;
        proxy.user = options.proxyUser;
        proxy.password = options.proxyPassword;
        client.setProxy(proxy);
    } else {
        client.clearProxy();
    }
    client.setExtraHeaders({{"Accept", "*/*"}, {"Cache-Control", "no-cache"}});

    // Characters a URL may not carry as they are (blanks, non-ASCII letters) are
    // percent-encoded; escapes already present stay as they are.
    const QString encoded = QUrl(url, QUrl::TolerantMode).toString(QUrl::FullyEncoded);

    http::Response response;
    if (cancelled) {
        // The request runs beside a watcher that can abort it.
        std::atomic<bool> done{false};
        // The watcher polls cancelled every 20 ms while get blocks on this thread, and calls
        // client.abort from the watcher thread. It captures done and client by reference, so the
        // join below must come before either goes out of scope.
        std::thread watcher([&] {
            while (!done) {
                if (cancelled()) {
                    client.abort();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        response = client.get(encoded);
        // done must be set before join. Otherwise the watcher keeps looping until cancelled()
        // turns true, and join waits with it.
        done = true;
        watcher.join();
    } else {
        response = client.get(encoded);
    }
    out.status = response.status;
    // A reply cut off at maxBodySize (TooLarge) is not treated as a failure: the body the client
    // kept is decoded below. The error text is the client's message, else the name of the error
    // kind.
    if (!response.ok() && response.error != http::ErrorKind::TooLarge) {
        out.error = response.errorMessage.isEmpty() ? QString::fromLatin1(http::errorKindName(response.error))
                                                    : response.errorMessage;
        return out;
    }
    // Redirects were already followed, so this is the final status. It is kept, and its status
    // line becomes the error, with no text.
    if (response.status >= 400) {
        out.error = QString::fromLatin1(response.statusLine);
        return out;
    }
    out.text = DecodePageBody(response.body, PageCharsetOf(QString::fromLatin1(response.contentType)));
    return out;
}

TextFileContent ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    TextFileContent out;
    QString text;
    // Each byte-order mark is stripped before decoding, so it never becomes a character of the
    // text. hadByteOrderMark tells the caller it was there.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.hadByteOrderMark = true;
        out.encoding = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        out.hadByteOrderMark = true;
        const bool little = bytes.startsWith("\xFF\xFE");
        out.encoding = little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = utf16.decode(bytes.mid(2));
    } else {
        // Without a mark the whole file is first decoded as strict UTF-8, and encoding keeps its
        // Utf8 default. Any invalid sequence makes it re-decode all bytes as Windows-1252, or as
        // Latin-1 when that codec is unavailable.
        QStringDecoder utf8(QStringConverter::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            out.encoding = TextEncoding::Windows1252;
            QStringDecoder cp1252("windows-1252");
            text = cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
        }
    }
    // Only the first line end counts: "a\r\nb\nc" gives CRLF. A trailing "a\r" gives CR because
    // nothing follows it. A file with no line end keeps the CRLF default.
    const qsizetype firstEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (firstEnd >= 0)
        out.lineEnd = text.at(firstEnd) == QLatin1Char('\n')                                     ? LineEnd::LF
                      : firstEnd + 1 < text.size() && text.at(firstEnd + 1) == QLatin1Char('\n') ? LineEnd::CRLF
                                                                                                 : LineEnd::CR;
    // CR LF pairs must become LF before lone CRs are replaced. Otherwise each pair would turn into
    // two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Tabs become spaces here and are written back as spaces, so a load followed by a save does
    // not restore the tabs.
    text.replace(QLatin1Char('\t'), QLatin1String("    "));
    out.text = text;
    return out;
}

QByteArray EncodeSavedText(const QString &text, TextEncoding encoding, LineEnd lineEnd)
{
    // "a\nb\n" splits into "a", "b", "" and the empty last piece is dropped, so it saves as two
    // lines just like "a\nb". Empty text splits into one empty piece, which is kept and saves as a
    // single line end.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // Any LineEnd other than LF or CR gives CR LF.
    const QString eol = lineEnd == LineEnd::LF ? QStringLiteral("\n")
                        : lineEnd == LineEnd::CR ? QStringLiteral("\r")
                                                 : QStringLiteral("\r\n");
    QString joined;
    joined.reserve(text.size() + lines.size());
    for (QString line : lines) {
        qsizetype end = line.size();
        // Trailing white space is trimmed from every line, including spaces that came from tabs on
        // reading.
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        line.truncate(end);
        joined += line;
        joined += eol;
    }
    switch (encoding) {
    case TextEncoding::Utf8:
        return joined.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + joined.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        // WriteBom puts the mark for the chosen byte order in front of the text.
        QStringEncoder utf16(encoding == TextEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::WriteBom);
        return QByteArray(utf16.encode(joined));
    }
    case TextEncoding::Windows1252: {
        QStringEncoder cp1252("windows-1252");
        // The encoded bytes are used only when encoding raised no error and decoding them again
        // gives exactly the same text. Otherwise the result is UTF-8 with a mark, even though
        // Windows-1252 was asked for.
        if (cp1252.isValid()) {
            const QByteArray bytes = cp1252.encode(joined);
            QStringDecoder back("windows-1252");
            if (!cp1252.hasError() && QString(back.decode(bytes)) == joined)
                return bytes;
        }
        return QByteArray("\xEF\xBB\xBF") + joined.toUtf8();
    }
    }
    // Reached only for a value outside the enum.
    return joined.toUtf8();
}

} // namespace ovl
