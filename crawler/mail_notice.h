#pragma once
// The e-mail notice at the end of a crawl, sent with libcurl's SMTP. TLS as the
// settings choose; a login is only ever sent over an encrypted connection.
#include <QByteArray>
#include <QString>
#include <QStringList>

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
