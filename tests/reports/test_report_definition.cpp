// The report definition file: written from a report of every object kind, read back
// to the same design, refused when damaged.
#include "reports/engine/data_source.h"
#include "reports/engine/report_definition.h"
#include "reports/engine/report_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ovl::report;

namespace {

void buildSample(Report &r)
{
    r.options.doublePass = false;
    // valueCallback is code, so the file records it only as namedValues="code" and the read report
    // gets none; this is why the round-trip comparison strips that attribute.
    r.valueCallback = [](const QString &, const ValueContext &) { return std::optional<QString>(); };
    ReportPage *page = r.addPage();
    page->name = QStringLiteral("Page1");
    page->paperWidthMm = 297;
    page->paperHeightMm = 210;
    page->leftMargin = 12.5;
    Band *header = page->addBand(BandKind::Header);
    header->height = 30;
    header->reprintOnNewPage = true;
    Band *data = page->addBand(BandKind::MasterData);
    data->top = 100;
    data->height = 20;
    data->stretched = true;
    // The header link is a pointer to another band; the read test checks that it resolves to the
    // first band of the read page.
    data->header = header;
    // Only the source's name "Rows" is written, as a dataSource element and a dataSet attribute;
    // the read band's dataSet is null.
    data->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 3);
    data->fill = Fill{true, QColor(0x11, 0x22, 0x33)};

    MemoObject *memo = data->addMemo();
    memo->name = QStringLiteral("Cell");
    memo->setBounds(1.5, 2, 300, 18);
    // A crawled title: markup, quotes, a line break and a control character.
    memo->text = QStringLiteral("<b>Müller</b> & \"Söhne\"\nline 2\x01");
    memo->dataField = QStringLiteral("F0");
    memo->allowHtml = true;
    memo->font.family = QStringLiteral("DejaVu Sans");
    memo->font.size = 8.5;
    memo->font.bold = true;
    memo->font.color = QColor(0x80, 0, 0);
    memo->hAlign = HAlign::Right;
    memo->vAlign = VAlign::Center;
    memo->stretchMode = StretchMode::MaxHeight;
    memo->frame.setAll(true, QColor(0x43, 0x43, 0x43), 0.5);
    memo->frame.left.visible = false;
    Highlight even;
    even.condition = Highlight::evenLine;
    even.fill = Fill{true, QColor(0xCA, 0xCA, 0xCA)};
    memo->highlight = even;
    memo->hyperlink = {Hyperlink::Kind::Url, QStringLiteral("https://www.example.org/?a=1&b=2")};
    // Per-row code is recorded as rowText="code" and not restored, so the read memo's afterData is
    // empty.
    memo->afterData = [](const QString &text, const RowAccess &) { return text; };
    memo->anchor = QStringLiteral("start");

    PictureObject *picture = header->addPicture();
    picture->setBounds(0, 0, 16, 8);
    // The read test compares the image's size and samples pixel (3, 3) for this colour, so the
    // pixel data must survive the file.
    picture->image = QImage(16, 8, QImage::Format_ARGB32);
    picture->image.fill(QColor(0, 0x80, 0xFF));
    picture->keepAspectRatio = false;
    LineObject *line = header->addLine();
    line->setBounds(0, 29, 500, 0);
    line->color = Qt::red;
    line->diagonal = true;
    ShapeObject *shape = header->addShape();
    shape->setBounds(400, 0, 20, 20);
    shape->shape = ShapeKind::Ellipse;
    shape->fill = Fill{true, Qt::yellow};
    ChartObject *chart = header->addChart();
    chart->setBounds(500, 0, 200, 100);
    InitializeReportChart(chart, QStringLiteral("Status"));
    chart->chart.series[0].kind = SeriesKind::Pie;
    // The ChartSpec is compared as a whole after reading, so a label holding "\r\n" and a point
    // with an invalid QColor must both read back equal.
    chart->chart.series[0].points = {{QStringLiteral("200\r\nOK"), 12, Qt::green}, {QStringLiteral("404"), 3.5, QColor()}};
}

} // namespace

TEST(ReportDefinition, ReadsBackToTheSameDesign)
{
    Report original;
    buildSample(original);
    const QByteArray bytes = reportDefinition(original);
    // Parses the bytes just written; a damaged or unsupported file would throw DefinitionError
    // instead.
    std::unique_ptr<Report> back = readReportDefinition(bytes);
    // Written again, the read report gives the same file but for what was code or data
    // (the named values, the per-row text, the source and the bindings to it).
    QString expected = QString::fromUtf8(bytes);
    // These four strings are the only expected differences between the first file and the file
    // written from the read report; each marks code or a data binding that reading drops.
    for (const char *gone : {" namedValues=\"code\"", " rowText=\"code\"", " dataSet=\"Rows\"", "    <dataSource name=\"Rows\"/>\n"})
        expected.remove(QLatin1String(gone));
    // Compared as std::string so that a failure prints both full texts.
    EXPECT_EQ(reportDefinition(*back).toStdString(), expected.toStdString());

    ASSERT_EQ(back->pages().size(), 1u);
    const ReportPage &page = *back->pages()[0];
    EXPECT_EQ(page.paperWidthMm, 297);
    EXPECT_EQ(page.leftMargin, 12.5);
    ASSERT_EQ(page.bands().size(), 2u);
    const Band &data = *page.bands()[1];
    EXPECT_EQ(data.header, page.bands()[0].get());
    EXPECT_EQ(data.fill.color, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(data.dataSet, nullptr);   // a file holds no data
    // The static_cast depends on the memo being the first object of the data band, as buildSample
    // adds it.
    const auto &memo = static_cast<const MemoObject &>(*data.objects()[0]);
    EXPECT_EQ(memo.text, QStringLiteral("<b>Müller</b> & \"Söhne\"\nline 2"));
    EXPECT_EQ(memo.hyperlink.value, QStringLiteral("https://www.example.org/?a=1&b=2"));
    EXPECT_EQ(memo.hAlign, HAlign::Right);
    EXPECT_FALSE(memo.frame.left.visible);
    EXPECT_TRUE(memo.frame.top.visible);
    EXPECT_EQ(memo.frame.top.width, 0.5);
    ASSERT_TRUE(memo.highlight.has_value());
    EXPECT_TRUE(memo.highlight->condition(2));
    EXPECT_FALSE(memo.highlight->condition(3));
    EXPECT_FALSE(memo.afterData);   // code is recorded, not restored
    EXPECT_TRUE(bytes.contains("rowText=\"code\""));
    EXPECT_TRUE(bytes.contains("namedValues=\"code\""));
    EXPECT_TRUE(bytes.contains("<dataSource name=\"Rows\"/>"));

    const Band &header = *page.bands()[0];
    const auto &picture = static_cast<const PictureObject &>(*header.objects()[0]);
    EXPECT_EQ(picture.image.size(), QSize(16, 8));
    EXPECT_EQ(picture.image.pixelColor(3, 3), QColor(0, 0x80, 0xFF));
    EXPECT_FALSE(picture.keepAspectRatio);
    // Index 3 is the chart because the header's objects keep insertion order: picture, line,
    // shape, chart.
    const auto &chart = static_cast<const ChartObject &>(*header.objects()[3]);
    const auto &chartBefore = static_cast<const ChartObject &>(*original.pages()[0]->bands()[0]->objects()[3]);
    EXPECT_EQ(chart.chart, chartBefore.chart);
}

TEST(ReportDefinition, DamagedFilesAndFailedWritesAreErrors)
{
    // The inputs are empty bytes, a foreign root element, an unknown version, an unknown band kind
    // and a document cut off mid-element; each must throw DefinitionError.
    for (const QByteArray &bad : {QByteArray(), QByteArray("<html/>"), QByteArray("<ovelmarkReport version=\"7\"/>"),
                                  QByteArray("<ovelmarkReport version=\"1\"><page><band kind=\"sideways\"/></page></ovelmarkReport>"),
                                  QByteArray("<ovelmarkReport version=\"1\"><page><band kind=\"header\">")}) {
        // The trace names the failing input, since all five cases run in one loop.
        SCOPED_TRACE(bad.constData());
        EXPECT_THROW(readReportDefinition(bad), DefinitionError);
    }
    QTemporaryDir dir;
    // An empty regular file used as a directory in the target path makes the write fail for every
    // user.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Report r;
    buildSample(r);
    EXPECT_THROW(saveReportDefinition(r, blocker.fileName() + QStringLiteral("/r.kvr")), DefinitionError);
    const QString good = dir.filePath(QStringLiteral("r.kvr"));
    // The same report saved to a writable path must succeed.
    saveReportDefinition(r, good);
    QFile written(good);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The saved file holds exactly the bytes that reportDefinition produces.
    EXPECT_EQ(written.readAll(), reportDefinition(r));
}
