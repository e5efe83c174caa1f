/*
 * Builds and sends the end-of-crawl e-mail and other messages over SMTP with libcurl.
 * NoticeFigures copies the crawl's figures, and EMailNoticeBody turns them into text.
 * SendEMailNotification checks the switch and picks the connection security, then SendEMailNotice
 * builds a TMailMessage. SendMail cleans the recipients, composes the wire text with ComposeMail
 * and uploads it in one curl transfer, fed piece by piece through readMessage.
 */
#include "crawler/mail_notice.h"

#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "platform/http/http_client.h"
#include "texts/text_ids.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace ovl {

namespace {

// Puts the separator before each group of three digits counted from the right: 1234567 with '.'
// gives "1.234.567" (separators before index 1 and index 4 of the seven digits); a negative number
// is grouped by its magnitude and then gets its '-'.
QString grouped(qint64 n, QChar sep)
{
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

// Header values come from settings: a line break would start a header of its own.
QString oneLine(QString s)
{
    // Line breaks are removed anywhere in the text, not only at the ends, before the trimming.
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s.trimmed();
}

// The message bytes and how far curl has read them.
struct Upload
{
    QByteArray data;
    qsizetype pos = 0;
};

// curl calls this until it returns 0, the end of the upload; each call copies at most size*count
// bytes from pos: a 40000-byte message read into a 16384-byte buffer gives 16384, 16384, 7232,
// then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->pos);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// ASCII text is used as is; any other text becomes one base64 encoded word of its UTF-8 bytes.
QByteArray encodedWord(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    return ascii ? text.toUtf8() : "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

} // namespace

TEMailNoticeFigures NoticeFigures(TDomainCrawler &c, const QString &elapsedText, QChar thousandSeparator)
{
    TEMailNoticeFigures f;
    f.AnalyseURL = c.FAnalyseURL;
    f.Cancelled = c.FCancelled;
    f.Threads = c.FMaxThreadPoolCount;
    f.Added = c.FProgressData.FAdded;
    f.Analysed = c.FProgressData.FAnalysed;
    f.Processed = c.FProgressData.FProcessed;
    f.ElapsedText = elapsedText;
    f.UseRobotsExcludeList = c.FUseRobotsExcludeList;
    f.UseRobotsIncludeList = c.FUseRobotsIncludeList;
    // A list that is not there counts as 0.
    f.ExcludedURLs = c.RobotsExcludeURLList ? c.RobotsExcludeURLList->Count() : 0;
    f.IncludedURLs = c.RobotsIncludeURLList ? c.RobotsIncludeURLList->Count() : 0;
    f.ThousandSeparator = thousandSeparator;
    return f;
}

QString EMailNoticeBody(const TEMailNoticeFigures &f)
{
    const QChar sep = f.ThousandSeparator;
    QStringList lines;
    lines << (f.Cancelled ? txtTheAnalysisOfTheWebsiteHasBeenCancelled()
                          : txtTheAnalysisOfTheWebsiteHasBeenSuccessful());
    lines << QString();
    lines << txtURL_3() + QStringLiteral(": ") + f.AnalyseURL;
    lines << txtThreads_2() + QLatin1Char(' ') + grouped(f.Threads, sep);
    lines << txtURLSInDatabase() + QLatin1Char(' ') + grouped(f.Added, sep);
    lines << txtAnalysedURLS() + QLatin1Char(' ') + grouped(f.Analysed, sep);
    lines << txtProcessedURLS() + QLatin1Char(' ') + grouped(f.Processed, sep);
    lines << txtElapsedTime() + QLatin1Char(' ') + f.ElapsedText;
    lines << QString();
    // The robots lines appear only when that list was used during the crawl.
    if (f.UseRobotsExcludeList)
        lines << txtDisallowedURLS() + QStringLiteral(": ") + grouped(f.ExcludedURLs, sep);
    if (f.UseRobotsIncludeList)
        lines << txtAllowedURLS() + QStringLiteral(": ") + grouped(f.IncludedURLs, sep);
    return lines.join(QStringLiteral("\r\n"));
}

QStringList EMailRecipients(const TEMailSettings &s)
{
    QStringList out;
    // Up to four recipients, each cleaned of line breaks; empty ones are dropped and the order is
    // kept.
    for (const QString &r : {s.FRecipientEMail1, s.FRecipientEMail2, s.FRecipientEMail3, s.FRecipientEMail4}) {
        const QString one = oneLine(r);
        if (!one.isEmpty())
            out << one;
    }
    return out;
}

TSmtpSecurity SmtpSecurityFor(int encryption, int port)
{
    // Setting 1 is always STARTTLS; setting 2 is implicit TLS only on port 465 and STARTTLS on any
    // other port, so (2, 587) gives StartTls; anything else gives no encryption.
    if (encryption == 1)
        return TSmtpSecurity::StartTls;
    if (encryption == 2)
        return port == 465 ? TSmtpSecurity::ImplicitTls : TSmtpSecurity::StartTls;
    return TSmtpSecurity::None;
}

bool SendEMailNotification(const TEMailSettings &s, const TEMailNoticeFigures &figures,
                           const TServiceSettings &services, QString *error)
{
    // Switched off: nothing is sent, and the result counts as success.
    if (!s.FSendEMailNotification)
        return true;
    return SendEMailNotice(s, SmtpSecurityFor(s.FEMailEncryption, s.FEMailPort), figures, services, error);
}

bool SendEMailNotice(const TEMailSettings &s, TSmtpSecurity security, const TEMailNoticeFigures &figures,
                     const TServiceSettings &services, QString *error)
{
    TMailMessage message;
    message.Recipients = EMailRecipients(s);
    message.Subject = txtTenvoricOvelmarkNotification();
    message.Body = EMailNoticeBody(figures);
    return SendMail(s, security, message, services, error);
}

QByteArray ComposeMail(const TMailMessage &message, const QString &senderAddress)
{
    const QString sender = oneLine(senderAddress);
    QByteArray msg;
    const QByteArray displayName = "Tenvoric Ovelmark";
    // With no sender address the From line carries only the display name.
    msg += "From: " + displayName + (sender.isEmpty() ? QByteArray() : " <" + sender.toUtf8() + ">") + "\r\n";
    QStringList to;
    for (const QString &recipient : message.Recipients) {
        const QString r = oneLine(recipient);
        if (!r.isEmpty())
            to << QLatin1Char('"') + QString(r).remove(QLatin1Char('"')) + QStringLiteral("\" <") + r + QLatin1Char('>');
    }
    msg += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    msg += "Subject: " + encodedWord(oneLine(message.Subject)) + "\r\n";
    msg += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    msg += "MIME-Version: 1.0\r\n";
    if (message.Attachments.empty()) {
        // Without attachments the body goes out as 8-bit UTF-8 text followed by CR LF.
        msg += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
        msg += message.Body.toUtf8() + "\r\n";
        return msg;
    }
    // base64 in lines of 76 characters.
    auto base64 = [](const QByteArray &data) {
        const QByteArray encoded = data.toBase64();
        QByteArray out;
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            out += encoded.mid(i, 76) + "\r\n";
        return out;
    };
    // A boundary no base64 text or header of ours can hold.
    const QByteArray boundary = "=_ovelmark_" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "_part";
    msg += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    msg += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    msg += base64(message.Body.toUtf8());
    for (const TMailAttachment &a : message.Attachments) {
        QString name = oneLine(a.FileName);
        // Quotes and backslashes are removed so the name cannot end its quoted string; the ASCII
        // form replaces control and non-ASCII characters with '_'.
        name.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
        QByteArray ascii;
        for (QChar c : name)
            ascii += c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '_';
        // A type of the form "type/subtype", else the neutral one.
        static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
        // "text/csv" is kept, but "text/csv; charset=x" does not match and becomes
        // application/octet-stream.
        const QByteArray type = token.match(QString::fromLatin1(a.ContentType)).hasMatch() ? a.ContentType
                                                                                           : QByteArray("application/octet-stream");
        // Names in ASCII as they are; any other in its UTF-8 form (RFC 2231, and the
        // older encoded word in the type's name for readers that know only that).
        const bool plain = ascii == name.toUtf8();
        msg += "--" + boundary + "\r\nContent-Type: " + type + "; name=\"" + (plain ? ascii : encodedWord(name)) + "\"\r\n";
        msg += "Content-Transfer-Encoding: base64\r\n";
        msg += plain ? "Content-Disposition: attachment; filename=\"" + ascii + "\""
                     : "Content-Disposition: attachment;\r\n filename*=UTF-8''" + QUrl::toPercentEncoding(name);
        msg += "\r\n\r\n" + base64(a.Data);
    }
    // The closing boundary ends the last part.
    msg += "--" + boundary + "--\r\n";
    return msg;
}

bool SendMail(const TEMailSettings &s, TSmtpSecurity security, const TMailMessage &message,
              const TServiceSettings &services, QString *error)
{
    // Writes the reason only when a target was given, and always returns false.
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QStringList recipients;
    for (const QString &r : message.Recipients)
        if (!oneLine(r).isEmpty())
            recipients << oneLine(r);
    const QString server = oneLine(s.FEMailSMTPServer);
    if (server.isEmpty())
        return failed(QStringLiteral("no SMTP server"));
    if (recipients.isEmpty())
        return failed(QStringLiteral("no recipient"));

    const QString sender = oneLine(services.EMailSenderAddress);
    const QByteArray msg = ComposeMail(message, sender);

    http::ensureGlobalInit();
    CURL *curl = curl_easy_init();
    if (!curl)
        return failed(QStringLiteral("cannot create the SMTP client"));
    const QByteArray url = (security == TSmtpSecurity::ImplicitTls ? "smtps://" : "smtp://") + server.toUtf8() + ":" +
                           QByteArray::number(s.FEMailPort);
    const QByteArray user = s.FEMailUserName.toUtf8();
    const QByteArray password = s.FEMailPasswort.toUtf8();
    const QByteArray from = "<" + sender.toUtf8() + ">";
    const QByteArray caFile = services.CaFile.toLocal8Bit();
    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());
    // The upload state lives on the stack until curl_easy_perform returns, and curl reads it
    // through the pointer set below.
    Upload upload{msg, 0};
    // curl writes a description of a failure here; it becomes the error text.
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps curl from using signals for its time-outs, as libcurl requires in threaded programs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // no proxy from the environment
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(msg.size()));
    // EMailTimeOut is in milliseconds; a value of zero or less means 30000, for both the whole
    // transfer and the connect.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(services.EMailTimeOut > 0 ? services.EMailTimeOut : 30000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(services.EMailTimeOut > 0 ? services.EMailTimeOut : 30000));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a CA file curl's default store verifies the server.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (security == TSmtpSecurity::StartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)); // no STARTTLS: no mail
    else if (security == TSmtpSecurity::None)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    // The account is used only where the connection is encrypted; without
    // encryption the mail goes out without a login.
    if (security != TSmtpSecurity::None && !user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    const CURLcode rc = curl_easy_perform(curl);
    // The recipient list and the handle are freed before the result is looked at, on success and
    // on failure alike.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        return failed(QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)));
    return true;
}

} // namespace ovl
