// The statistics upload against an HTTPS stand-in and the e-mail notice against
// an SMTP stand-in in its three modes.
#include "crawler/domain_crawler.h"
#include "crawler/mail_notice.h"
#include "crawler/service_settings.h"
#include "crawler/service_standins.h"
#include "crawler/smtp_standin.h"
#include "crawler/stats_upload.h"
#include "support/loopback_server.h"
#include "texts/texts.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ovl;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;
using ovl::test::SmtpStandIn;

namespace {

// Returns the keys in the order they were sent, duplicates kept, so a test can compare the exact
// field sequence.
QStringList keysOf(const QByteArray &query)
{
    QStringList keys;
    for (const auto &item : QUrlQuery(QString::fromLatin1(query)).queryItems())
        keys << item.first;
    return keys;
}

// Fills a crawler with known figures after Reset so that each uploaded field can be matched to a
// number. The start URL carries "?" and "&" to test encoding, and two robots exclusions are added
// for the "excl" count.
void fillCrawler(TDomainCrawler &c)
{
    c.Reset(true, TCrawlSettings{});
    c.FAnalyseURL = QStringLiteral("https://www.example.com/a?b=1&c=2");
    c.FMaxThreadPoolCount = 4;
    c.FMaxAnalysisItems = 5000;
    c.FNeededSeconds = 77;
    c.FStartTime = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
    c.FProgressData.FAdded = 120;
    c.FProgressData.FAnalysed = 100;
    c.FProgressData.FProcessed = 3456;
    c.FGlobalAnalysisData.FFAULTYLINKSINSOURCE = 3;
    c.FGlobalAnalysisData.FHTTP4URLS = 9;
    c.FGlobalAnalysisData.FWORDCOUNT = 123456;
    c.FUseRobotsExcludeList = true;
    c.RobotsExcludeURLList->Add(QStringLiteral("https://www.example.com/private/1"));
    c.RobotsExcludeURLList->Add(QStringLiteral("https://www.example.com/private/2"));
}

} // namespace

// ---------------------------------------------------------------- upload

TEST(StatisticsUpload, GroupSwitchesOffSendOnlyTheFixedFields)
{
    // Only FSendStatisticData is on and every group switch is off, so exactly ten fixed fields go
    // out over HTTPS. The client trusts the server through its CA file.
    LoopbackServer server(LoopbackServer::Scheme::Https);
    server.route("/de/adddbresult", ScriptedResponse::text("ok"));
    TServiceSettings s;
    s.StatisticsServiceURL = server.origin();
    s.CaFile = server.caFile();
    TDomainCrawler c;
    fillCrawler(c);
    TStatisticsSwitches sw;
    sw.FSendStatisticData = true;
    sw.ApplicationTitle = QStringLiteral("Ovelmark");
    sw.VersionText = QStringLiteral("1.2.3.4");

    // get() waits for the upload's result. A 200 status leaves Message empty.
    const TUploadOutcome out = SendAnalysisDataToTenvoric(c, sw, s).get();
    EXPECT_TRUE(out.Attempted);
    EXPECT_EQ(out.Status, 200);
    EXPECT_TRUE(out.Message.isEmpty());
    ASSERT_EQ(server.requestCount(), 1);
    const auto r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.header("User-Agent"), "Tenvoric SEO Software");
    // The order matters: keysOf keeps the sequence, so any moved or extra field fails this check.
    EXPECT_EQ(keysOf(r.query), (QStringList{"url", "dbfaulty", "tc", "mi", "ast", "softc", "softw", "reana",
                                            "nsecs", "sttim"}));
    const QUrlQuery q(QString::fromLatin1(r.query));
    // The start address arrives whole, its "&" and "?" included.
    EXPECT_EQ(q.queryItemValue("url", QUrl::FullyDecoded), c.FAnalyseURL);
    EXPECT_EQ(q.queryItemValue("dbfaulty"), "3");
    EXPECT_EQ(q.queryItemValue("tc"), "4");
    EXPECT_EQ(q.queryItemValue("mi"), "5000");
    // ast is 1 here and -1 in the cancelled run below; reana is 0 here and 1 when FReanalysis is
    // set.
    EXPECT_EQ(q.queryItemValue("ast"), "1");
    EXPECT_EQ(q.queryItemValue("softw"), "1.2.3.4");
    EXPECT_EQ(q.queryItemValue("reana"), "0");
    EXPECT_EQ(q.queryItemValue("nsecs"), "77");
    // Only the minutes and seconds of the start time 10:20:30 are compared.
    EXPECT_TRUE(q.queryItemValue("sttim", QUrl::FullyDecoded).contains(QLatin1String("20:30")));
}

// With every group switch on, the group fields sit between url and the fixed fields in one fixed
// order. OvelmarkMode false removes softc and softw, which appear in the run above.
TEST(StatisticsUpload, EveryGroupInOrderAndACancelledReanalysis)
{
    TDomainCrawler c;
    fillCrawler(c);
    c.FCancelled = true;
    c.FReanalysis = true;
    TStatisticsSwitches sw;
    sw.FSendStatisticData = sw.FSendAnalysedItems = sw.FSendItemsInDB = sw.FSendHTTPStatusData = true;
    sw.FSendInternalLinks = sw.FSendExternalLinks = sw.FSendHTagData = sw.FSendProcessedItems = true;
    sw.FSendImageItems = sw.FSendRobotsData = sw.FSendMETATagStatistics = sw.FSendTitleTagStatistics = true;
    sw.FSendDescriptionTagStatistics = sw.FSendKeywordStatistics = sw.FSendContentStatistics = true;
    sw.OvelmarkMode = false;
    // StatisticsQuery only builds the query string and sends nothing, so no server is needed.
    const QByteArray query = StatisticsQuery(c, sw).toLatin1();
    EXPECT_EQ(keysOf(query).join(','),
              "url,ai,dbi,dbfaulty,http1xx,http2xx,http3xx,http4xx,http5xx,http9xx,il,el,htagh0,htagh1,htagh2,"
              "htagh3,htagh4,htagh5,htagh6,pi,ii,tc,mi,ur,excl,incl,mtc,uwtt,uwtts,uwttl,uwdt,uwdts,uwdtl,uwkt,"
              "uwkts,uwktl,uwlk,uwtmk,cwc,ast,reana,nsecs,sttim");
    const QUrlQuery q(QString::fromLatin1(query));
    EXPECT_EQ(q.queryItemValue("ai"), "100");
    EXPECT_EQ(q.queryItemValue("dbi"), "120");
    EXPECT_EQ(q.queryItemValue("pi"), "3456");
    EXPECT_EQ(q.queryItemValue("http4xx"), "9");
    // ur is "true" here, where fillCrawler set FUseRobotsExcludeList. excl counts the two
    // exclusions added, and incl is 0 because nothing was included.
    EXPECT_EQ(q.queryItemValue("ur"), "true");
    EXPECT_EQ(q.queryItemValue("excl"), "2");
    EXPECT_EQ(q.queryItemValue("incl"), "0");
    EXPECT_EQ(q.queryItemValue("cwc"), "123456");
    // With FCancelled and FReanalysis both set, ast becomes -1 and reana 1.
    EXPECT_EQ(q.queryItemValue("ast"), "-1");
    EXPECT_EQ(q.queryItemValue("reana"), "1");
}

// A 500 answer yields that status and a message made of the English text, two LF CR pairs and the
// server's status line. The trailing "/" on the service URL still reaches /de/adddbresult.
TEST(StatisticsUpload, RefusalIsReportedWithTheStatusLine)
{
    ApplyEnglishTexts();
    LoopbackServer server(LoopbackServer::Scheme::Https);
    server.route("/de/adddbresult", ScriptedResponse::text("no", 500));
    TServiceSettings s;
    s.StatisticsServiceURL = server.origin() + QLatin1Char('/');
    s.CaFile = server.caFile();
    const TUploadOutcome out = SendStatistics(QStringLiteral("url=x"), s);
    EXPECT_EQ(out.Status, 500);
    EXPECT_EQ(out.Message, "The statistical data could not be send to the Tenvoric server.\n\r\n\r"
                           "HTTP/1.1 500 Internal Server Error");
}

// Three ways to send nothing. Without CaFile the certificate fails verification, giving Status -1,
// an empty message and no request at the server. A server without HTTPS is refused before any
// attempt. Default switches, with FSendStatisticData off, are not attempted either.
TEST(StatisticsUpload, UntrustedCertificatePlainAddressOrSwitchOffSendNothing)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    server.route("/de/adddbresult", ScriptedResponse::text("ok"));
    TServiceSettings s;
    s.StatisticsServiceURL = server.origin(); // no CA file: the certificate is not trusted
    TUploadOutcome out = SendStatistics(QStringLiteral("url=x"), s);
    EXPECT_EQ(out.Status, -1);
    EXPECT_TRUE(out.Message.isEmpty());
    EXPECT_EQ(server.requestCount(), 0);

    LoopbackServer plain;
    plain.route("/de/adddbresult", ScriptedResponse::text("ok"));
    s.StatisticsServiceURL = plain.origin();
    out = SendStatistics(QStringLiteral("url=x"), s);
    EXPECT_FALSE(out.Attempted);
    EXPECT_EQ(plain.requestCount(), 0);

    TDomainCrawler c;
    fillCrawler(c);
    s.StatisticsServiceURL = server.origin();
    s.CaFile = server.caFile();
    out = SendAnalysisDataToTenvoric(c, TStatisticsSwitches{}, s).get();
    EXPECT_FALSE(out.Attempted);
    EXPECT_EQ(server.requestCount(), 0);
}

// ---------------------------------------------------------------- e-mail

namespace {

TEMailSettings mailSettings(int port, int encryption)
{
    TEMailSettings m;
    m.FSendEMailNotification = true;
    m.FEMailSMTPServer = QStringLiteral("127.0.0.1");
    m.FEMailPort = port;
    m.FEMailUserName = QStringLiteral("user@example.com");
    m.FEMailPasswort = QStringLiteral("s3cret");
    m.FEMailEncryption = encryption;
    m.FRecipientEMail3 = QStringLiteral("third@example.com");
    return m;
}

// ThousandSeparator "," turns Added 1234567 into "1,234,567" and Analysed 1000 into "1,000" in the
// body.
TEMailNoticeFigures figures()
{
    TEMailNoticeFigures f;
    f.AnalyseURL = QStringLiteral("https://www.example.com/");
    f.Threads = 8;
    f.Added = 1234567;
    f.Analysed = 1000;
    f.Processed = 99;
    f.ElapsedText = QStringLiteral("1 minute 17 seconds");
    f.ThousandSeparator = QLatin1Char(',');
    return f;
}

// Returns whether any AUTH command was seen, and through onlyUnderTls whether each one arrived
// under TLS. With no AUTH at all, *onlyUnderTls stays true, so callers check the return value
// first.
bool sawAuth(const std::vector<SmtpStandIn::Command> &commands, bool *onlyUnderTls)
{
    bool any = false;
    *onlyUnderTls = true;
    for (const auto &c : commands)
        if (c.line.toUpper().startsWith("AUTH")) {
            any = true;
            *onlyUnderTls = *onlyUnderTls && c.tls;
        }
    return any;
}

} // namespace

// The lines come from the active text set, in this order: headline, URL, threads, the three counts
// with the separator, and elapsed time. They are joined by CR LF, and a blank line comes before
// the "'allowed'" count, which appears because UseRobotsIncludeList is set. German texts change
// the headline, so English is restored at the end for later tests.
TEST(EMailNotice, BodyLinesInTheCurrentLanguage)
{
    ApplyEnglishTexts();
    TEMailNoticeFigures f = figures();
    f.Cancelled = true;
    f.UseRobotsIncludeList = true;
    f.IncludedURLs = 5;
    EXPECT_EQ(EMailNoticeBody(f), "The analysis of the website has been cancelled.\r\n\r\n"
                                  "URL: https://www.example.com/\r\nThreads: 8\r\n"
                                  "URL's in Database: 1,234,567\r\nAnalysed URL's: 1,000\r\n"
                                  "Processed URL's: 99\r\nElapsed time: 1 minute 17 seconds\r\n\r\n"
                                  "'allowed' URL's: 5");
    ApplyGermanTexts();
    EXPECT_TRUE(EMailNoticeBody(figures()).startsWith(txtTheAnalysisOfTheWebsiteHasBeenSuccessful()));
    ApplyEnglishTexts();
}

// In these cases, encryption 0, or 7 on port 25, gives no TLS. Encryption 1 gives STARTTLS even on
// 465. Encryption 2 gives implicit TLS on 465 and STARTTLS on 587.
TEST(EMailNotice, SecurityByEncryptionAndPort)
{
    EXPECT_EQ(SmtpSecurityFor(0, 465), TSmtpSecurity::None);
    EXPECT_EQ(SmtpSecurityFor(7, 25), TSmtpSecurity::None);
    EXPECT_EQ(SmtpSecurityFor(1, 465), TSmtpSecurity::StartTls);
    EXPECT_EQ(SmtpSecurityFor(2, 465), TSmtpSecurity::ImplicitTls);
    EXPECT_EQ(SmtpSecurityFor(2, 587), TSmtpSecurity::StartTls);
}

// In both TLS modes, AUTH, MAIL and RCPT must all arrive on the encrypted connection. The message
// carries the fixed subject and a From header built from EMailSenderAddress, and the To header
// repeats the address as a quoted display name.
TEST(EMailNotice, StartTlsAndImplicitTlsLogInOnlyUnderTls)
{
    ApplyEnglishTexts();
    for (auto [mode, security] : {std::pair{SmtpStandIn::Mode::StartTls, TSmtpSecurity::StartTls},
                                  std::pair{SmtpStandIn::Mode::ImplicitTls, TSmtpSecurity::ImplicitTls}}) {
        SmtpStandIn smtp(mode);
        TServiceSettings s;
        s.CaFile = smtp.caFile();
        s.EMailSenderAddress = QStringLiteral("crawler@example.com");
        QString error;
        ASSERT_TRUE(SendEMailNotice(mailSettings(smtp.port(), 1), security, figures(), s, &error)) << error.toStdString();
        bool onlyTls = false;
        EXPECT_TRUE(sawAuth(smtp.commands(), &onlyTls));
        EXPECT_TRUE(onlyTls);
        for (const auto &c : smtp.commands()) {
            if (c.line.startsWith("MAIL") || c.line.startsWith("RCPT")) {
                EXPECT_TRUE(c.tls) << c.line.constData();
            }
        }
        ASSERT_EQ(smtp.messages().size(), 1u);
        const QByteArray msg = smtp.messages()[0];
        EXPECT_TRUE(msg.contains("Subject: Tenvoric Ovelmark notification\r\n"));
        EXPECT_TRUE(msg.contains("From: Tenvoric Ovelmark <crawler@example.com>\r\n"));
        EXPECT_TRUE(msg.contains("To: \"third@example.com\" <third@example.com>\r\n"));
        EXPECT_TRUE(msg.contains("URL's in Database: 1,234,567"));
        int rcpt = 0;
        for (const auto &c : smtp.commands())
            rcpt += c.line.startsWith("RCPT TO:<third@example.com>") ? 1 : 0;
        EXPECT_EQ(rcpt, 1);
    }
}

// Sends two attachments through SendMail and parses the received message back with Python's email
// package. The non-ASCII subject and file name must survive. A body line holding a lone ".", which
// SMTP would take as end of data, must arrive intact. The binary attachment must keep 3000 bytes
// and its MD5.
TEST(EMailNotice, AMessageWithAttachmentsReadsBackWithItsNamesAndBytes)
{
    SmtpStandIn smtp(SmtpStandIn::Mode::StartTls);
    TServiceSettings s;
    s.CaFile = smtp.caFile();
    s.EMailSenderAddress = QStringLiteral("crawler@example.com");
    TMailMessage m;
    m.Recipients = {QStringLiteral("owner@example.org")};
    m.Subject = QStringLiteral("Bericht für Müller");
    m.Body = QStringLiteral("Zeile 1\n.\nZeile 3");
    QByteArray binary;
    // Because 7 is odd, i * 7 modulo 256 runs through every byte value, so the attachment includes
    // zero and bytes above 127.
    for (int i = 0; i < 3000; ++i)
        binary += char(i * 7);
    m.Attachments.push_back({QStringLiteral("Bericht_www-example-org_Größe.pdf"), binary, "application/pdf"});
    // The name holds a double quote and CR LF, and the type holds CR LF. Neither may start a new
    // header line in the message.
    m.Attachments.push_back({QStringLiteral("a\"b\r\nX-Evil: 1.csv"), QByteArray("x;y\r\n"), "text/csv\r\nX-Evil: 2"});
    QString error;
    ASSERT_TRUE(SendMail(mailSettings(smtp.port(), 1), TSmtpSecurity::StartTls, m, s, &error)) << error.toStdString();
    ASSERT_EQ(smtp.messages().size(), 1u);
    const QByteArray msg = smtp.messages()[0];
    EXPECT_FALSE(msg.contains("\r\nX-Evil"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, email, email.policy, hashlib\n"
                             "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)\n"
                             "print('subject|' + str(m['subject']))\n"
                             "for p in m.walk():\n"
                             "  if p.get_filename(): print('file|%s|%s|%d|%s' % (p.get_filename(), p.get_content_type(), "
                             "len(p.get_content()), hashlib.md5(p.get_payload(decode=True)).hexdigest()))\n"
                             "  elif p.get_content_type() == 'text/plain': print('body|' + repr(p.get_content()))\n")});
    py.write(msg);
    py.closeWriteChannel();
    // Waits up to 30 seconds. Standard error is appended so that a Python failure shows in the
    // test output.
    py.waitForFinished(30000);
    const QString out = QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError());
    EXPECT_TRUE(out.contains(u"subject|Bericht für Müller\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"body|'Zeile 1\\n.\\nZeile 3'")) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("file|Bericht_www-example-org_Größe.pdf|application/pdf|3000|")
                             + QString::fromLatin1(QCryptographicHash::hash(binary, QCryptographicHash::Md5).toHex())))
        << out.toStdString();
    // The quote and CR LF are removed from the name, giving "abX-Evil: 1.csv", and the unusable
    // type becomes application/octet-stream.
    EXPECT_TRUE(out.contains(u"file|abX-Evil: 1.csv|application/octet-stream|5|")) << out.toStdString();
    // The login went out under TLS only.
    bool onlyTls = false;
    EXPECT_TRUE(sawAuth(smtp.commands(), &onlyTls));
    EXPECT_TRUE(onlyTls);
}

// With encryption 0 the session stays plain, so no AUTH is sent and the password text appears in
// no command, yet the message is still delivered.
TEST(EMailNotice, PlainConnectionNeverSendsTheLogin)
{
    SmtpStandIn smtp(SmtpStandIn::Mode::Plain);
    QString error;
    ASSERT_TRUE(SendEMailNotification(mailSettings(smtp.port(), 0), figures(), TServiceSettings{}, &error))
        << error.toStdString();
    bool onlyTls = false;
    EXPECT_FALSE(sawAuth(smtp.commands(), &onlyTls));
    for (const auto &c : smtp.commands())
        EXPECT_FALSE(c.line.contains("s3cret")) << c.line.constData();
    EXPECT_EQ(smtp.messages().size(), 1u);
}

// Encryption 1 needs TLS. A server offering no STARTTLS, or one whose certificate is untrusted
// because no CaFile is set, must end the session before AUTH and before any message. The first
// case must also report a non-empty error.
TEST(EMailNotice, TlsRequiredButUnavailableOrUntrustedSendsNothing)
{
    {
        SmtpStandIn smtp(SmtpStandIn::Mode::Plain); // offers no STARTTLS
        QString error;
        EXPECT_FALSE(SendEMailNotification(mailSettings(smtp.port(), 1), figures(), TServiceSettings{}, &error));
        EXPECT_FALSE(error.isEmpty());
        bool onlyTls = false;
        EXPECT_FALSE(sawAuth(smtp.commands(), &onlyTls));
        EXPECT_TRUE(smtp.messages().empty());
    }
    {
        SmtpStandIn smtp(SmtpStandIn::Mode::StartTls);
        EXPECT_FALSE(SendEMailNotification(mailSettings(smtp.port(), 1), figures(), TServiceSettings{}));
        bool onlyTls = false;
        EXPECT_FALSE(sawAuth(smtp.commands(), &onlyTls));
        EXPECT_TRUE(smtp.messages().empty());
    }
}

TEST(EMailNotice, SilentServerCostsAtMostTheTimeOutAndSwitchOffSendsNothing)
{
    // With EMailTimeOut at 800 against a server in Hang mode, the send must fail well inside 3
    // seconds.
    ovl::test::WhoisStandIn silent("", ovl::test::WhoisStandIn::Mode::Hang);
    TServiceSettings s;
    s.EMailTimeOut = 800;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SendEMailNotification(mailSettings(silent.port(), 0), figures(), s));
    EXPECT_LT(t.elapsed(), 3000);

    SmtpStandIn smtp(SmtpStandIn::Mode::Plain);
    TEMailSettings off = mailSettings(smtp.port(), 0);
    off.FSendEMailNotification = false;
    // With FSendEMailNotification off, the call reports success without connecting, so the server
    // sees no command.
    EXPECT_TRUE(SendEMailNotification(off, figures(), s));
    EXPECT_TRUE(smtp.commands().empty());
}
