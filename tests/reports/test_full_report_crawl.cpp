// The whole full report over a real crawl of a loopback site, every view selected:
// written as PDF and read back with pdftotext, each view's section title stands once,
// in the order of the analysis tree, and the sections print the crawl's rows.
#include "../crawler/crawl_fixture.h"
#include "analysis/analysis_object.h"
#include "platform/db/database.h"
#include "reports/builders/full_report.h"
#include "reports/engine/chart_painter.h"
#include "reports/engine/layout.h"
#include "reports/export/report_export.h"
#include "support/loopback_server.h"
#include "texts/texts.h"
#include "views/todo_model.h"
#include "views/view_texts.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace ovl;
using namespace ovl::report;
using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

// The analysis tree's view ids in tree order: each node, then its children.
class TreeOrder : public AnalysisTreeBuilder
{
public:
    // This builder collects what LoadAnalysisFunctions reports. clearTree empties both maps,
    // addNode records each id under its parent and takes ownership of the node's data, and nodes()
    // walks the result from parent -1.
    void clearTree() override
    {
        m_children.clear();
        m_objects.clear();
    }
    void addNode(int parentId, const QString &, const QString &, std::unique_ptr<TAnalysisDataObject> data) override
    {
        // The id is read before the data is moved into the map, because the pointer is no longer
        // usable after the move.
        const int id = data->ID;
        m_children[parentId].push_back(id);
        m_objects[id] = std::move(data);
    }
    void finishTree() override {}

    std::vector<const TAnalysisDataObject *> nodes() const
    {
        std::vector<const TAnalysisDataObject *> out;
        // The walk starts at parent id -1, so only nodes reachable from the nodes added under -1
        // appear in the result.
        walk(-1, out);
        return out;
    }

private:
    void walk(int parent, std::vector<const TAnalysisDataObject *> &out) const
    {
        const auto it = m_children.find(parent);
        if (it == m_children.end())
            return;
        // This is a pre-order walk: each node comes first, then its whole subtree. If -1 has
        // children a and b, and a has child c, the order is a, c, b.
        for (int id : it->second) {
            // The at() call finds every child, because addNode fills both maps for the same id at
            // the same time.
            out.push_back(m_objects.at(id).get());
            walk(id, out);
        }
    }
    std::map<int, std::vector<int>> m_children;
    std::map<int, std::unique_ptr<TAnalysisDataObject>> m_objects;
};

ScriptedResponse html(const QByteArray &head, const QByteArray &body)
{
    // The head and body are wrapped into a complete HTML document, and the content type is marked
    // as UTF-8 HTML.
    ScriptedResponse r = ScriptedResponse::text("<!DOCTYPE html><html><head>" + head + "</head><body>" + body + "</body></html>");
    r.contentType = "text/html; charset=utf-8";
    return r;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // With "-" as the output file, pdftotext writes the text to standard output. The call waits up
    // to 120 seconds, and if the tool cannot run, the result is an empty string.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(FullReportOfACrawl, EveryViewsTitleStandsOnceInTreeOrder)
{
    ApplyEnglishTexts();
    LoopbackServer server;
    const QByteArray root = server.url("/").toUtf8();
    // The home page links to the about page, the public page, an unrouted /missing.html and /old,
    // which redirects with 301 to the about page.
    server.route("/", html("<title>Home page of the test site</title>"
                           "<meta name=\"description\" content=\"The home page of a small site\">"
                           "<meta name=\"keywords\" content=\"home, site, test\">"
                           "<meta name=\"robots\" content=\"index, follow\">"
                           "<link rel=\"canonical\" href=\"" + root + "\">",
                           "<h1>Home site</h1><h2>Second</h2><h3>Third</h3><h4>Fourth</h4><h5>Fifth</h5><h6>Sixth</h6>"
                           "<p>A test site with some words of content for the home page.</p>"
                           "<img src=\"/logo.png\" alt=\"Logo\" title=\"Logo\"><img src=\"/photo.png\">"
                           "<a href=\"/about.html\">about</a><a href=\"/public/page.html\">public</a>"
                           "<a href=\"/missing.html\">missing</a><a href=\"/old\">old</a>"));
    server.route("/about.html", html("<title>About</title><meta name=\"googlebot\" content=\"noindex\">",
                                     "<h1>About us</h1><h1>About us</h1><p style=\"color:red\">About the site.</p>"));
    server.route("/public/page.html", html("<title>A public page with a title long enough to be too long for it</title>",
                                           "<h2>Public</h2><img src=\"/logo.png\" alt=\"An image\">"));
    server.route("/old", ScriptedResponse::redirect(301, "/about.html"));
    for (const char *img : {"/logo.png", "/photo.png"})
        server.route(img, ScriptedResponse{200, "image/png", {}, QByteArray(100, 'p')});
    // The robots file disallows /private and allows /public. This is why "Disallow: /private" is
    // expected in the printed report.
    server.route("/robots.txt", ScriptedResponse{200, "text/plain", {},
                                                 "User-agent: *\nDisallow: /private\nAllow: /public\n"});
    server.route("/humans.txt", ScriptedResponse{200, "text/plain", {}, "Made by people."});
    server.route("/sitemap.xml", ScriptedResponse{200, "text/xml", {},
                                                  "<urlset><url><loc>" + root + "</loc></url></urlset>"});

    test::Crawl crawl(server.url("/"), 2);
    crawl.WithDomainPhase();
    ASSERT_TRUE(crawl.driver.Run(60s));
    TDomainCrawler &c = crawl.crawler;

    TreeOrder tree;
    TAnalysisObject catalogue;
    catalogue.LoadAnalysisFunctions(&tree);
    const auto nodes = tree.nodes();
    // 186 nodes is the same count of tree views that the sections test expects from treeViews().
    ASSERT_EQ(nodes.size(), 186u);

    FullReportInputs in;
    in.shared.mode = rmAnalysis;
    in.shared.database = c.FResultDataBaseFileName;
    in.shared.tempRoot = crawl.folder.path();
    in.shared.texts.analyseUrl = c.FAnalyseURL;
    in.shared.figures = TakeCrawlFigures(c);
    {
        db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
        in.shared.figures.domain = ReadReportDomainRow(con, c.FAnalyseURL);
    }
    ASSERT_TRUE(in.shared.figures.domain.has_value());
    in.shared.todo = BuildToDoList(in.shared.figures);
    // One report node is made for each tree node, in the walk's order. The expected section order
    // is therefore the tree order.
    for (const TAnalysisDataObject *data : nodes) {
        FullReportNode node;
        node.view.viewId = data->ID;
        node.view.sql = data->GetCurrentSQLExec();
        node.view.headingDetailsStored = c.FSaveExtHTagInfoInDB;
        node.view.imageDetailsStored = c.FSaveExtImageInfoInDB;
        node.title = GetStringFromID(data->ID, vtmTitle, &c);
        node.description = GetStringFromID(data->ID, vtmDescription, &c);
        in.views.push_back(node);
    }

    Report report;
    ASSERT_NO_THROW(BuildFullReport(report, in));
    std::unique_ptr<PreparedReport> prepared;
    ASSERT_NO_THROW(prepared = prepare(report));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("full.pdf"));
    QtChartDrawer charts;
    exportReport(ExportFormat::PDF, *prepared, ExportOptions{}, pdf, &charts);
    // When OVL_KEEP_REPORT is set, a copy of the PDF is kept at the path it names.
    if (qEnvironmentVariableIsSet("OVL_KEEP_REPORT"))
        QFile::copy(pdf, qEnvironmentVariable("OVL_KEEP_REPORT"));

    // A section's title is a line of its own followed by the start of the view's
    // description (a contents row carries leaders and a page number after the title;
    // chart labels and panel headings may read like a title but are not followed by
    // its description).
    QStringList lines = pdfText(pdf).split(u'\n');
    for (QString &line : lines)
        line = line.normalized(QString::NormalizationForm_KC).trimmed();   // ligatures as letters
    // Removing blank lines makes each title's next line the start of its description.
    lines.removeAll(QString());
    QStringList expected, found;
    for (const auto &node : in.views)
        expected << node.title;
    // For each line, the first view whose title it equals is taken. A match only counts if the
    // view's description is empty or starts with up to 30 characters of the next line. Since the
    // PDF wraps the description, only the start of it can be compared.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        for (const auto &node : in.views)
            if (lines[i] == node.title &&
                (node.description.isEmpty() || node.description.startsWith(lines[i + 1].left(30)))) {
                found << node.title;
                break;
            }
    // Both lists are compared as joined strings, so a failure shows the whole order at once.
    EXPECT_EQ(found.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // Some sections print the crawl's own rows.
    const QString all = lines.join(u'\n');
    // These are texts from the crawled site: the home title, a robots.txt line, the about page's
    // heading and an image's alt text.
    for (const QString &part : {QStringLiteral("Home page of the test site"), QStringLiteral("Disallow: /private"),
                                QStringLiteral("About us"), QStringLiteral("Logo")})
        EXPECT_TRUE(all.contains(part)) << part.toStdString();
}

} // namespace
