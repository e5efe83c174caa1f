#pragma once
// The e-mail notice at the end of a crawl, sent with libcurl's SMTP. TLS as the
// settings choose; a login is only ever sent over an encrypted connection.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ovl {

class TDomainCrawler;
struct TServiceSettings;

// The e-mail settings of the settings object.
struct TEMailSettings
{
    bool FSendEMailNotification = false;
    QString FEMailSMTPServer;
    int FEMailPort = 25;
    QString FEMailUserName;
    QString FEMailPasswort;   // a secret
    int FEMailEncryption = 0; // 0 none, 1 TLS (STARTTLS), 2 SSL (implicit on port 465)
    QString FRecipientEMail1, FRecipientEMail2, FRecipientEMail3, FRecipientEMail4;
};

// What the notice reports, taken from the controller after the crawl.
struct TEMailNoticeFigures
{
    QString AnalyseURL;
    bool Cancelled = false;
    int Threads = 0;
    qint64 Added = 0, Analysed = 0, Processed = 0;
    QString ElapsedText;            // SecondsToDurationText(FNeededSeconds)
    bool UseRobotsExcludeList = false, UseRobotsIncludeList = false;
    qint64 ExcludedURLs = 0, IncludedURLs = 0;
    QChar ThousandSeparator = QLatin1Char('.');
};

TEMailNoticeFigures NoticeFigures(TDomainCrawler &crawler, const QString &elapsedText, QChar thousandSeparator);

// The body lines in the current interface language, joined by CR LF.
QString EMailNoticeBody(const TEMailNoticeFigures &figures);
// The non-empty recipients, in order.
QStringList EMailRecipients(const TEMailSettings &settings);

enum class TSmtpSecurity { None, StartTls, ImplicitTls };

// A message of our own sent over the e-mail settings' server: the crawl notice, or an
// exported report with its files attached.
struct TMailAttachment
{
    QString FileName;       // the name the recipient sees (no folder)
    QByteArray Data;
    QByteArray ContentType = "application/octet-stream";
};

struct TMailMessage
{
    QStringList Recipients;
    QString Subject;
    QString Body;
    std::vector<TMailAttachment> Attachments;
};

// The message as it goes over the wire (headers and body, lines ending in CR LF).
// Without attachments a plain UTF-8 text; with them a multipart message whose parts
// are base64.
QByteArray ComposeMail(const TMailMessage &message, const QString &sender);

// Sends `message` over the server of `settings` with the given security; the login of
// the settings is only ever sent over an encrypted, verified connection. Returns false
// with the reason in *error (which never holds the password).
bool SendMail(const TEMailSettings &settings, TSmtpSecurity security, const TMailMessage &message,
              const TServiceSettings &services, QString *error = nullptr);
TSmtpSecurity SmtpSecurityFor(int encryption, int port);

// Sends the notice. Returns true when it went out, else false with the failure in
// *error (the caller shows txtTheNotificationEmalCouldNotBeSent). Does nothing and
// returns true when the notice is switched off. Takes at most the e-mail time-out.
bool SendEMailNotification(const TEMailSettings &settings, const TEMailNoticeFigures &figures,
                           const TServiceSettings &services, QString *error = nullptr);

// The same with the connection's security given (the switch is not looked at).
bool SendEMailNotice(const TEMailSettings &settings, TSmtpSecurity security, const TEMailNoticeFigures &figures,
                     const TServiceSettings &services, QString *error = nullptr);

} // namespace ovl
