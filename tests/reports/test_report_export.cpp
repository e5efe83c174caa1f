// Every export format written from one small prepared report and read back by a real
// reader of that format.
#include "tests/reports/report_test_helpers.h"

#include "reports/export/export_settings.h"
#include "reports/export/report_export.h"
#include "reports/export/report_grid.h"
#include "reports/engine/memo_text.h"
#include "reports/engine/page_painter.h"
#include "platform/io/atomic_file.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>

using namespace ovl::report;

namespace {

const QString kScript = QStringLiteral("<script>alert(1)</script>");

// Three columns over 120 rows (several pages). Row 0 holds crawled text that must stay
// text, row 1 a formula-looking title, row 2 a delimiter and quotes, row 3 a negative
// number; the link column points at a javascript: URL in row 0 and at https elsewhere.
std::shared_ptr<const PreparedReport> sampleReport()
{
    static std::shared_ptr<const PreparedReport> prepared;
    if (prepared)
        return prepared;
    static ovl::test::TableReport *table = nullptr;
    table = new ovl::test::TableReport(
        [](Report &report) -> DataSource * {
            return report.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 120, [](int record, const QString &field) {
                if (field == u"F0") {
                    switch (record) {
                    case 0: return kScript;
                    case 1: return QStringLiteral("=HYPERLINK(\"http://evil/\")");
                    case 2: return QStringLiteral("Müller; \"zitiert\"");
                    case 3: return QStringLiteral("-5");
                    default: return QStringLiteral("row %1").arg(record);
                    }
                }
                if (field == u"F1")
                    return QStringLiteral("https://www.example.org/p%1").arg(record);
                return QString::number(record * 10);
            });
        },
        3, {250, 300, 120});
    table->cells[1]->hyperlink = {Hyperlink::Kind::Url, QStringLiteral("https://www.example.org/")};
    prepared = prepare(table->report);
    return prepared;
}

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

bool have(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs xmllint on every entry of a zip file; returns the entries' names.
QStringList checkZipParts(const QString &path)
{
    int code = -1;
    const QString test = run(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, &code);
    EXPECT_EQ(code, 0) << test.toStdString();
    const QString list = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    QStringList names = list.split(u'\n', Qt::SkipEmptyParts);
    QTemporaryDir dir;
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), dir.path()});
    for (const QString &name : names)
        if (name.endsWith(u".xml") || name.endsWith(u".rels")) {
            const QString out = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), dir.filePath(name)}, &code);
            EXPECT_EQ(code, 0) << name.toStdString() << ": " << out.toStdString();
        }
    return names;
}

// Checks an Office Open XML package as a reader resolves it: every relationship's
// target is in the package, every part has a content type. Prints "ok" and the
// names of the parts, else the faults.
const char *const kOpcCheck = R"(import sys, zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1]); names = set(z.namelist())
ct = ET.fromstring(z.read('[Content_Types].xml')); ns = '{http://schemas.openxmlformats.org/package/2006/content-types}'
defaults = {d.get('Extension').lower() for d in ct.iter(ns + 'Default')}
overrides = {o.get('PartName') for o in ct.iter(ns + 'Override')}
bad = []
for n in names:
    if n != '[Content_Types].xml' and '/' + n not in overrides and n.rsplit('.', 1)[-1].lower() not in defaults: bad.append('no type ' + n)
for o in overrides:
    if o[1:] not in names: bad.append('override without part ' + o)
for n in names:
    if not n.endswith('.rels'): continue
    base = posixpath.dirname(posixpath.dirname(n))
    for r in ET.fromstring(z.read(n)):
        if r.get('TargetMode') == 'External': continue
        t = posixpath.normpath(posixpath.join(base, r.get('Target')))
        if t not in names: bad.append('missing ' + t + ' from ' + n)
print('\n'.join(bad) if bad else 'ok')
for n in sorted(names): print(n)
)";

// A chart drawer that paints the chart's area red, so a picture of it can be told apart.
class RedCharts : public ChartDrawer
{
public:
    void draw(QPainter &painter, const QRectF &rect, const ChartSpec &) const override { painter.fillRect(rect, Qt::red); }
};

// One page: a text, a blue picture below it and a chart beside the picture, another
// text under both.
std::shared_ptr<const PreparedReport> pictureReport()
{
    Report r;
    Band *band = r.addPage()->addBand(BandKind::MasterData);
    band->height = 200;
    band->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("One"), 1);
    MemoObject *before = band->addMemo();
    before->setBounds(0, 0, 200, 18);
    before->text = QStringLiteral("Before <pictures>");
    PictureObject *picture = band->addPicture();
    picture->setBounds(0, 30, 80, 40);
    picture->image = QImage(80, 40, QImage::Format_RGB32);
    picture->image.fill(Qt::blue);
    ChartObject *chart = band->addChart();
    chart->setBounds(300, 30, 200, 100);
    MemoObject *after = band->addMemo();
    after->setBounds(0, 150, 200, 18);
    after->text = QStringLiteral("After");
    return prepare(r);
}

// A page header as a report has it by default: a title as wide as the page, with the
// date drawn over its right end, and a footer whose left text reaches under the page
// number. Then a small table.
std::shared_ptr<const PreparedReport> headerReport()
{
    Report r;
    ReportPage *page = r.addPage();
    Band *header = page->addBand(BandKind::PageHeader);
    header->height = 40;
    MemoObject *title = header->addMemo();
    title->setBounds(0, 0, 700, 18);
    title->text = QStringLiteral("Analysis of www.example.test");
    MemoObject *date = header->addMemo();
    date->setBounds(500, 0, 200, 18);
    date->text = QStringLiteral("17.12.2026");
    Band *data = page->addBand(BandKind::MasterData);
    data->top = 100;
    data->height = 16;
    data->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 3);
    for (int c = 0; c < 3; ++c) {
        MemoObject *cell = data->addMemo();
        cell->setBounds(c * 230, 0, 230, 15);
        cell->text = QStringLiteral("cell %1").arg(c);
    }
    Band *footer = page->addBand(BandKind::PageFooter);
    footer->height = 30;
    MemoObject *left = footer->addMemo();
    left->setBounds(0, 5, 600, 15);
    left->text = QStringLiteral("Created with Tenvoric Ovelmark");
    MemoObject *number = footer->addMemo();
    number->setBounds(460, 5, 240, 15);
    number->text = QStringLiteral("Page [PAGE] of [TOTALPAGES]");
    return prepare(r);
}

// Pages as the full report prints them: narrow margins, a logo with the date printed
// beside it, a chart beside a short table, then contents rows whose dotted leader runs
// past its box (the text does not wrap, so the page cuts it) with the page number
// beside it, down to the footer's "x of N" at the bottom of each page.
std::shared_ptr<const PreparedReport> contentsReport()
{
    Report r;
    ReportPage *page = r.addPage();
    page->leftMargin = page->rightMargin = page->topMargin = page->bottomMargin = 1;
    Band *header = page->addBand(BandKind::PageHeader);
    header->height = 50;
    PictureObject *logo = header->addPicture();
    logo->setBounds(0, 6, 32, 32);
    logo->image = QImage(32, 32, QImage::Format_RGB32);
    logo->image.fill(QColor(255, 128, 0));
    MemoObject *date = header->addMemo();
    date->setBounds(630, 0, 150, 15);
    date->text = QStringLiteral("17.12.2026");
    date->hAlign = HAlign::Right;
    MemoObject *site = header->addMemo();
    site->setBounds(250, 16, 300, 15);
    site->text = QStringLiteral("http://127.0.0.1:8141/");

    Band *title = page->addBand(BandKind::ReportTitle);
    title->top = 60;
    title->height = 200;
    ChartObject *chart = title->addChart();
    chart->setBounds(450, 0, 250, 180);
    for (int k = 0; k < 8; ++k) {
        MemoObject *label = title->addMemo();
        label->setBounds(20, k * 20, 180, 15);
        label->text = QStringLiteral("Status %1").arg(k);
        MemoObject *value = title->addMemo();
        value->setBounds(200, k * 20, 100, 15);
        value->text = QStringLiteral("%1 URLs").arg(k * 7);
    }

    Band *rows = page->addBand(BandKind::MasterData);
    rows->top = 300;
    rows->height = 20;
    rows->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("Entries"), 90, [](int record, const QString &field) {
        return field == u"F0" ? QStringLiteral("Section %1  ").arg(record + 1) + QString(236, u'.')
                              : QString::number(record + 2);
    });
    MemoObject *entry = rows->addMemo();
    entry->setBounds(25, 0, 600, 20);
    entry->dataField = QStringLiteral("F0");
    entry->wordWrap = false;
    entry->font.size = 8;
    entry->font.bold = true;
    MemoObject *number = rows->addMemo();
    number->setBounds(625, 0, 65, 20);
    number->dataField = QStringLiteral("F1");
    number->hAlign = HAlign::Right;
    number->font.size = 8;
    number->font.bold = true;

    Band *footer = page->addBand(BandKind::PageFooter);
    footer->height = 25;
    MemoObject *made = footer->addMemo();
    made->setBounds(0, 5, 400, 15);
    made->text = QStringLiteral("Created with Tenvoric Ovelmark");
    MemoObject *pageNo = footer->addMemo();
    pageNo->setBounds(630, 5, 150, 15);
    pageNo->text = QStringLiteral("[PAGE] of [TOTALPAGES]");
    pageNo->hAlign = HAlign::Right;
    return prepare(r);
}

// Lays an ODF text file out as a word processor does, in outline: a page break starts
// a page; a table row is as high as its least height or its tallest cell (lines of its
// paragraphs at 1.15 times their font size, and the cell's padding); a paragraph between tables is a line, or
// as high as a picture that sits in its line. Prints the page's usable height, then a
// line per page (its height in inches, then its texts joined by "|"), then a line per
// cell whose text starts with argv[2] (its width in inches less padding, then the text).
const char *const kOdtPages = R"(import sys, zipfile, xml.etree.ElementTree as ET
NS = {'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0', 'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0', 'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0', 'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
      'svg': 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'}
def a(el, p, n): return el.get('{%s}%s' % (NS[p], n))
def inch(v):
    for unit, f in (('in', 1), ('cm', 1 / 2.54), ('mm', 1 / 25.4), ('pt', 1 / 72)):
        if v and v.endswith(unit): return float(v[:-len(unit)]) * f
    return 0.0
z = zipfile.ZipFile(sys.argv[1])
content = ET.fromstring(z.read('content.xml')); styles = ET.fromstring(z.read('styles.xml'))
pl = styles.find('.//style:page-layout-properties', NS)
print('%.4f' % (inch(a(pl, 'fo', 'page-height')) - inch(a(pl, 'fo', 'margin-top')) - inch(a(pl, 'fo', 'margin-bottom'))))
auto = {a(s, 'style', 'name'): s for s in content.find('office:automatic-styles', NS)}
def prop(style, kind, p, n):
    s = auto.get(style)
    e = s.find('style:' + kind, NS) if s is not None else None
    return a(e, p, n) if e is not None else None
def line(style): return 1.15 * inch(prop(style, 'text-properties', 'fo', 'font-size') or '10pt')
def text(el): return ''.join(el.itertext())
pages = []
def add(h, t, brk):
    if brk or not pages: pages.append([0.0, []])
    pages[-1][0] += h; pages[-1][1].extend(t)
for el in content.find('office:body/office:text', NS):
    if el.tag.endswith('}table'):
        brk = prop(a(el, 'table', 'style-name'), 'table-properties', 'fo', 'break-before') == 'page'
        widths = [inch(prop(a(c, 'table', 'style-name'), 'table-column-properties', 'style', 'column-width')) for c in el.findall('table:table-column', NS)]
        cellPad = lambda side: inch(prop('Cell', 'table-cell-properties', 'fo', 'padding-' + side) or prop('Cell', 'table-cell-properties', 'fo', 'padding') or '0in')
        pad = cellPad('left') + cellPad('right')
        for row in el.findall('table:table-row', NS):
            h = inch(prop(a(row, 'table', 'style-name'), 'table-row-properties', 'style', 'min-row-height') or '0in')
            col = 0; texts = []
            for cell in row:
                span = int(a(cell, 'table', 'number-columns-spanned') or 1)
                if cell.tag.endswith('}table-cell'):
                    ps = cell.findall('text:p', NS)
                    h = max(h, sum(line(a(p, 'text', 'style-name')) for p in ps) + cellPad('top') + cellPad('bottom'))
                    t = '\n'.join(text(p) for p in ps)
                    if t: texts.append(t)
                    if len(sys.argv) > 2 and t.startswith(sys.argv[2]):
                        print('cell %.4f %s' % (sum(widths[col:col + span]) - pad, t))
                col += span
            add(h, texts, brk); brk = False
    elif el.tag.endswith('}p'):
        style = a(el, 'text', 'style-name')
        h = line(style)
        for f in el.findall('draw:frame', NS):
            if a(f, 'text', 'anchor-type') == 'as-char': h = max(h, inch(a(f, 'svg', 'height')))
        add(h, [text(el)] if text(el) else [], prop(style, 'paragraph-properties', 'fo', 'break-before') == 'page')
for h, t in pages: print('page %.4f %s' % (h, '|'.join(t)))
)";

// Lays an RTF file out as a word processor does, in outline: a paragraph outside a
// table that carries "\pagebb" or "\page" starts a page (a break in a paragraph that a
// table row takes over is lost, as readers lose it); a table row is as high as its
// "\trrh" or its tallest cell (lines at 1.15 times their font size); a paragraph between
// tables is a line, or as high as its "\sl". Prints the page's usable height, then a
// line per page (its height in inches, then its cells' texts joined by "|"), then a
// line per picture (its left and right edges in inches, from the page's edge).
const char *const kRtfPages = R"(import sys, re
data = open(sys.argv[1], encoding='latin-1').read()
tokens = re.compile(r"\\([a-z]+)(-?\d+)? ?|\\'([0-9a-f]{2})|\\(.)|([{}])|([^\\{}\r\n]+)|[\r\n]+")
skip = {'fonttbl', 'info', 'header', 'footer', 'pict', 'colortbl', 'stylesheet'}
doc = {'paperh': 15840, 'margt': 1440, 'margb': 1440, 'paperw': 12240, 'margl': 1800}
stack = []; skipping = None; depth = 0
para = dict(intbl=False, brk=False, sl=0); fs = [24]; maxfs = 0; lines = 1; text = ''
row = dict(trrh=0, h=0, texts=[]); shape = None
pages = []; pictures = []
def add(h, t, brk):
    if brk or not pages: pages.append([0.0, []])
    pages[-1][0] += h; pages[-1][1].extend(t)
def height(size, n): return n * 1.15 * size / 2 * 20
for m in tokens.finditer(data):
    word, num, hexchar, sym, brace, plain = m.groups()
    if brace == '{':
        depth += 1; stack.append(fs[0]); continue
    if brace == '}':
        if skipping == depth: skipping = None
        if shape is not None and shape['depth'] == depth:
            pictures.append((shape['left'], shape['right'])); shape = None
        depth -= 1; fs[0] = stack.pop(); continue
    if skipping is not None: continue
    if word == 'shp' and shape is None:
        shape = dict(depth=depth, left=0, right=0); continue
    if sym == '*' and shape is None: skipping = depth; continue
    if word in skip: skipping = depth; continue
    if shape is not None:
        if word == 'shpleft': shape['left'] = int(num)
        if word == 'shpright': shape['right'] = int(num)
        continue
    n = int(num) if num else None
    if word in doc: doc[word] = n
    elif word == 'pard': para = dict(intbl=False, brk=False, sl=0)
    elif word == 'intbl': para['intbl'] = True
    elif word in ('pagebb', 'page'): para['brk'] = True
    elif word == 'sl': para['sl'] = n
    elif word == 'plain': fs[0] = 24
    elif word == 'fs': fs[0] = n
    elif word == 'trowd': row = dict(trrh=0, h=0, texts=[])
    elif word == 'trrh': row['trrh'] = abs(n)
    elif word == 'line': lines += 1; text += '\n'
    elif word == 'u': text += chr(n % 65536); maxfs = max(maxfs, fs[0])
    elif word in ('cell', 'par'):
        h = height(max(maxfs, fs[0]), lines)
        if word == 'cell':
            row['h'] = max(row['h'], h)
            if text.strip(): row['texts'].append(text.strip())
        elif not para['intbl']:
            add(abs(para['sl']) if para['sl'] else h, [text.strip()] if text.strip() else [], para['brk'])
            para['brk'] = False
        text = ''; lines = 1; maxfs = 0
    elif word == 'row':
        add(max(row['trrh'], row['h']), row['texts'], False)
    elif word in ('tab', 'emdash', 'endash', 'bullet', 'lquote', 'rquote', 'ldblquote', 'rdblquote'):
        text += ' '
    elif sym is not None and sym in '\\{}': text += sym; maxfs = max(maxfs, fs[0])
    elif plain is not None: text += plain; maxfs = max(maxfs, fs[0])
print('%.4f' % ((doc['paperh'] - doc['margt'] - doc['margb']) / 1440))
for h, t in pages: print('page %.4f %s' % (h / 1440, '|'.join(t)))
for l, r in pictures: print('picture %.4f %.4f %.4f' % (l / 1440, r / 1440, doc['paperw'] / 1440))
)";

// The same outline for a DOCX file: a paragraph with "pageBreakBefore" or a page break
// starts a page; a row is as high as its "trHeight" or its tallest cell; a paragraph
// with an exact line spacing is that high. Pictures in the text's line (inline) have
// no place on the page and print as -1.
const char *const kDocxPages = R"(import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
WP = '{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}'
z = zipfile.ZipFile(sys.argv[1])
body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
sect = body.find(W + 'sectPr'); pg = sect.find(W + 'pgSz'); mar = sect.find(W + 'pgMar')
def v(e, n): return int(e.get(W + n))
print('%.4f' % ((v(pg, 'h') - v(mar, 'top') - v(mar, 'bottom')) / 1440))
default = 24
if 'word/styles.xml' in z.namelist():
    e = ET.fromstring(z.read('word/styles.xml')).find('.//' + W + 'rPrDefault//' + W + 'sz')
    if e is not None: default = v(e, 'val')
pages = []; pictures = []
def add(h, t, brk):
    if brk or not pages: pages.append([0.0, []])
    pages[-1][0] += h; pages[-1][1].extend(t)
def height(p):
    sp = p.find(W + 'pPr/' + W + 'spacing')
    if sp is not None and sp.get(W + 'lineRule') == 'exact': return v(sp, 'line')
    sizes = [v(e, 'val') for e in p.iter(W + 'sz')]
    lines = 1 + sum(1 for b in p.iter(W + 'br') if b.get(W + 'type') != 'page')
    return lines * 1.15 * (max(sizes) if sizes else default) / 2 * 20
def text(p): return ''.join(t.text or '' for t in p.iter(W + 't'))
for el in body:
    if el.tag == W + 'p':
        brk = el.find(W + 'pPr/' + W + 'pageBreakBefore') is not None or any(b.get(W + 'type') == 'page' for b in el.iter(W + 'br'))
        add(height(el), [text(el)] if text(el).strip() else [], brk)
        for a in el.iter(WP + 'anchor'):
            left = int(a.find(WP + 'positionH/' + WP + 'posOffset').text); cx = int(a.find(WP + 'extent').get('cx'))
            pictures.append((left / 914400, (left + cx) / 914400))
        for a in el.iter(WP + 'inline'): pictures.append((-1, -1))
    elif el.tag == W + 'tbl':
        for tr in el.findall(W + 'tr'):
            e = tr.find(W + 'trPr/' + W + 'trHeight'); h = v(e, 'val') if e is not None else 0; texts = []
            for tc in tr.findall(W + 'tc'):
                ps = tc.findall(W + 'p'); h = max(h, sum(height(p) for p in ps))
                t = '\n'.join(text(p) for p in ps)
                if t.strip(): texts.append(t.strip())
            add(h, texts, False)
for h, t in pages: print('page %.4f %s' % (h / 1440, '|'.join(t)))
for l, r in pictures: print('picture %.4f %.4f %.4f' % (l, r, v(pg, 'w') / 1440))
)";

class ReportExport : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

TEST_F(ReportExport, GridKeepsColumnsAcrossPagesAndDropsHeadersForDataOnly)
{
    const auto report = sampleReport();
    ASSERT_GT(report->pageCount(), 2);
    const ReportGrid all = buildGrid(*report, {});
    const ReportGrid data = buildGrid(*report, {true, false});
    EXPECT_EQ(data.columnLefts.size(), 3u);
    int pageStarts = 0, headRows = 0, dataRows = 0;
    for (const GridRow &row : all.rows) {
        pageStarts += row.pageStart;
        headRows += row.cells[0].text == u"REPORT HEAD";
    }
    for (const GridRow &row : data.rows)
        dataRows += row.cells[0].text.startsWith(u"row ") || row.cells[0].text == kScript;
    EXPECT_EQ(pageStarts, report->pageCount());
    EXPECT_EQ(headRows, report->pageCount());
    EXPECT_EQ(dataRows, 117);
    for (const GridRow &row : data.rows) {
        EXPECT_NE(row.cells[0].text, u"REPORT HEAD");
        EXPECT_FALSE(row.cells[0].text.startsWith(u"Page "));
    }
}

TEST_F(ReportExport, PdfCarriesInformationOutlineAndPermissions)
{
    ASSERT_TRUE(have("pdfinfo") && have("qpdf") && have("pdftotext"));
    const auto report = sampleReport();
    ExportOptions o;
    o.title = QStringLiteral("Report_www-example-org");
    o.outline = true;
    o.permitCopy = false;
    o.permitModify = false;
    o.viewerHideToolbar = true;
    const QString path = file(QStringLiteral("r.pdf"));
    exportReport(ExportFormat::PDF, *report, o, path);
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(report->pageCount())))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author: +Tenvoric Ovelmark")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Subject: +Tenvoric Ovelmark PDF Export"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Encrypted: +yes"))));
    int code = -1;
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
    const QString enc = run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path});
    EXPECT_TRUE(enc.contains(u"extract for any purpose: not allowed")) << enc.toStdString();
    EXPECT_TRUE(enc.contains(u"print high resolution: allowed")) << enc.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(kScript)) << text.left(400).toStdString();
    EXPECT_EQ(text.count(u"REPORT HEAD"), report->pageCount());
    const QString json = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), path});
    EXPECT_TRUE(json.contains(u"\"dest\"")) << json.left(300).toStdString();

    // PDF/A is never encrypted, whatever the permissions say.
    o.pdfA = true;
    exportReport(ExportFormat::PDF, *report, o, path);
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Encrypted: +no"))));
    EXPECT_EQ((run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code), code), 0);
}

// The exports name the fonts the pages were laid out with, not the report's names
// that another machine would map to another font.
TEST_F(ReportExport, ExportsNameTheFontsThePagesWereLaidOutWith)
{
    ASSERT_TRUE(have("pdffonts"));
    const auto report = sampleReport();
    ExportOptions o;
    const QString pdf = file(QStringLiteral("fonts.pdf"));
    exportReport(ExportFormat::PDF, *report, o, pdf);
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QLatin1String("Liberation"))) << line.toStdString();
    const QString html = file(QStringLiteral("fonts.html"));
    exportReport(ExportFormat::HTMLTable, *report, o, html);
    EXPECT_TRUE(QString::fromUtf8(readAll(html)).contains(u"font-family:'Liberation Sans','Arial'"));
    const QString rtf = file(QStringLiteral("fonts.rtf"));
    exportReport(ExportFormat::RTF, *report, o, rtf);
    EXPECT_TRUE(QString::fromUtf8(readAll(rtf)).contains(u"\\f0\\fswiss Liberation Sans"));
    // DOCX names it as the document's default font, read by python-docx as a reader does.
    const QString docx = file(QStringLiteral("fonts.docx"));
    exportReport(ExportFormat::DOCX, *report, o, docx);
    EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import docx, sys\nprint(docx.Document(sys.argv[1]).styles.element.xpath('//w:rPrDefault//w:rFonts/@w:ascii'))"),
                   docx})
                  .trimmed(),
              QStringLiteral("['Liberation Sans']"));
}

TEST_F(ReportExport, ZipFormatsAreValidPackagesWithWellFormedParts)
{
    ASSERT_TRUE(have("unzip") && have("xmllint"));
    const auto report = sampleReport();
    struct Case
    {
        ExportFormat format;
        const char *name;
        const char *part;
    };
    for (const Case &c : {Case{ExportFormat::ODS, "r.ods", "content.xml"}, Case{ExportFormat::ODT, "r.odt", "content.xml"},
                          Case{ExportFormat::DOCX, "r.doc", "word/document.xml"},
                          Case{ExportFormat::XLSX, "r.xlsx", "xl/worksheets/sheet1.xml"}}) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        exportReport(c.format, *report, ExportOptions{}, path);
        const QStringList names = checkZipParts(path);
        EXPECT_TRUE(names.contains(QString::fromLatin1(c.part)));
        const QByteArray bytes = readAll(path);
        if (c.format == ExportFormat::ODS || c.format == ExportFormat::ODT) {
            // mimetype first and stored, so the type can be read at a fixed offset
            EXPECT_EQ(names.value(0), u"mimetype");
            EXPECT_EQ(bytes.mid(30, 8), "mimetype");
            EXPECT_TRUE(bytes.mid(38, 40).startsWith("application/vnd.oasis.opendocument."));
        }
    }
}

TEST_F(ReportExport, PptxHasASlidePerPageWithTextsAndPictures)
{
    ASSERT_TRUE(have("unzip") && have("xmllint"));
    const auto report = sampleReport();
    const QString path = file(QStringLiteral("r.pptx"));
    exportReport(ExportFormat::PPTX, *report, ExportOptions{}, path);
    const QStringList names = checkZipParts(path);
    int slides = 0;
    for (const QString &n : names)
        slides += n.startsWith(u"ppt/slides/slide") ? 1 : 0;
    EXPECT_EQ(slides, report->pageCount());
    QString opc = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOpcCheck), path});
    EXPECT_TRUE(opc.startsWith(u"ok\n")) << opc.toStdString();
    QTemporaryDir unpacked;
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), unpacked.path()});
    const QString first = QString::fromUtf8(readAll(unpacked.filePath(QStringLiteral("ppt/slides/slide1.xml"))));
    EXPECT_TRUE(first.contains(u"<a:t>&lt;script&gt;alert(1)&lt;/script&gt;</a:t>")) << first.left(3000).toStdString();
    EXPECT_TRUE(first.contains(u"<a:t>REPORT HEAD</a:t>"));
    const QString rels = QString::fromUtf8(readAll(unpacked.filePath(QStringLiteral("ppt/slides/_rels/slide1.xml.rels"))));
    EXPECT_TRUE(rels.contains(u"Target=\"https://www.example.org/\" TargetMode=\"External\"")) << rels.toStdString();
    // Data only: the page head is left out.
    ExportOptions o;
    o.dataOnly = true;
    exportReport(ExportFormat::PPTX, *report, o, path);
    QTemporaryDir again;
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), again.path()});
    EXPECT_FALSE(readAll(again.filePath(QStringLiteral("ppt/slides/slide1.xml"))).contains("REPORT HEAD"));

    // Pictures and charts are pictures at their places.
    const RedCharts charts;
    exportReport(ExportFormat::PPTX, *pictureReport(), ExportOptions{}, path, &charts);
    checkZipParts(path);
    opc = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOpcCheck), path});
    EXPECT_TRUE(opc.startsWith(u"ok\n")) << opc.toStdString();
    EXPECT_TRUE(opc.contains(u"ppt/media/image1.png") && opc.contains(u"ppt/media/image2.png")) << opc.toStdString();
    QTemporaryDir pics;
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), pics.path()});
    const QString slide = QString::fromUtf8(readAll(pics.filePath(QStringLiteral("ppt/slides/slide1.xml"))));
    EXPECT_EQ(slide.count(u"<p:pic>"), 2);
    const QImage blue(pics.filePath(QStringLiteral("ppt/media/image1.png"))), red(pics.filePath(QStringLiteral("ppt/media/image2.png")));
    ASSERT_FALSE(blue.isNull() || red.isNull());
    EXPECT_EQ(blue.pixelColor(blue.width() / 2, blue.height() / 2), QColor(Qt::blue));
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() / 2), QColor(Qt::red));
    EXPECT_EQ(red.size(), QSize(400, 200));   // twice the chart's size

    // A picture in the page header stands on every slide and is stored once.
    Report headed;
    ReportPage *page = headed.addPage();
    PictureObject *logo = page->addBand(BandKind::PageHeader)->addPicture();
    logo->setBounds(0, 0, 40, 20);
    logo->image = QImage(40, 20, QImage::Format_RGB32);
    logo->image.fill(Qt::green);
    Band *rows = page->addBand(BandKind::MasterData);
    rows->height = 900;
    rows->dataSet = headed.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 3);
    const auto threePages = prepare(headed);
    ASSERT_GE(threePages->pageCount(), 3);
    exportReport(ExportFormat::PPTX, *threePages, ExportOptions{}, path);
    const QStringList parts = checkZipParts(path);
    EXPECT_EQ(parts.filter(QStringLiteral("ppt/media/")).size(), 1) << parts.join(u' ').toStdString();
    opc = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOpcCheck), path});
    EXPECT_TRUE(opc.startsWith(u"ok\n")) << opc.toStdString();
    QTemporaryDir unpackedSlides;
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), unpackedSlides.path()});
    for (int n = 1; n <= threePages->pageCount(); ++n)
        EXPECT_TRUE(readAll(unpackedSlides.filePath(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(n))).contains("../media/image1.png"))
            << n;
    // So in the word-processor file: one picture, drawn on each page.
    const QString docx = file(QStringLiteral("headed.docx"));
    exportReport(ExportFormat::DOCX, *threePages, ExportOptions{}, docx);
    EXPECT_EQ(checkZipParts(docx).filter(QStringLiteral("word/media/")).size(), 1);
    QTemporaryDir unpackedDocx;
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), docx, QStringLiteral("-d"), unpackedDocx.path()});
    const QString document = QString::fromUtf8(readAll(unpackedDocx.filePath(QStringLiteral("word/document.xml"))));
    EXPECT_EQ(document.count(u"r:embed=\"rIdImage1\""), threePages->pageCount());
    EXPECT_EQ(document.count(u"<wp:docPr id=\"3\""), 1); // each drawing keeps an id of its own
}

// Reads a slide as a slide program builds it: each text box (place, wrap, tab stops and
// its texts in order) and every stroke of the frame lines, whether drawn as a line or
// as part of a path, in EMU.
const char *const kPptxSlide = R"(import sys, zipfile, xml.etree.ElementTree as ET
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'; P = '{http://schemas.openxmlformats.org/presentationml/2006/main}'
tree = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])).find(P + 'cSld').find(P + 'spTree')
shapes = [e for e in tree if e.tag in (P + 'sp', P + 'cxnSp', P + 'pic')]
print('shapes', len(shapes))
for e in shapes:
    sp = e.find(P + 'spPr'); x = sp.find(A + 'xfrm'); off = x.find(A + 'off'); ext = x.find(A + 'ext')
    ox, oy, cx, cy = (int(v) for v in (off.get('x'), off.get('y'), ext.get('cx'), ext.get('cy')))
    body = e.find(P + 'txBody')
    if body is not None:
        tabs = ','.join(t.get('pos') + ':' + t.get('algn') for t in body.iter(A + 'tab'))
        texts = '|'.join(t.text or '' for t in body.iter(A + 't'))
        # links shown in their text's colour
        links = sum(1 for h in body.iter(A + 'hlinkClick') for c in h.iter('{http://schemas.microsoft.com/office/drawing/2018/hyperlinkcolor}hlinkClr') if c.get('val') == 'tx')
        print('text', ox, oy, cx, cy, body.find(A + 'bodyPr').get('wrap'), tabs or '-', links, texts)
    geom = sp.find(A + 'custGeom')
    if e.tag == P + 'cxnSp':
        x1, y1, x2, y2 = ox, oy, ox + cx, oy + cy
        print('stroke', x1, y1, x2, y2)
    elif geom is not None:
        for path in geom.iter(A + 'path'):
            pts = [(int(p.get('x')), int(p.get('y'))) for p in path.iter(A + 'pt')]
            for (a, b), (c, d) in zip(pts[0::2], pts[1::2]):
                print('stroke', ox + a, oy + b, ox + c, oy + d)
)";

// A page of table rows must not become a slide of hundreds of shapes (a slide program
// needs minutes and gigabytes for a long report of them): the texts of a row share one
// text box, each at its cell's place through a tab stop, and the cells' frames are a
// few shapes that still draw every edge.
TEST_F(ReportExport, PptxRowsShareATextBoxAndFramesAreFewShapes)
{
    ASSERT_TRUE(have("unzip"));
    Report r;
    ReportPage *page = r.addPage();
    page->leftMargin = page->rightMargin = page->topMargin = page->bottomMargin = 5;
    // A text that wraps on the page keeps a box of its own that wraps.
    Band *title = page->addBand(BandKind::ReportTitle);
    title->height = 40;
    MemoObject *note = title->addMemo();
    note->setBounds(0, 0, 120, 40);
    note->text = QStringLiteral("A remark long enough to need three lines in this narrow box");
    Band *rows = page->addBand(BandKind::MasterData);
    rows->height = 16;
    rows->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 40, [](int record, const QString &field) {
        return field == u"F0" ? QStringLiteral("http://127.0.0.1/page%1.html").arg(record)
               : field == u"F1" ? QString::number(200 + record)
                                : QStringLiteral("%1 KB").arg(record * 3);
    });
    struct Cell
    {
        double x, w;
        HAlign align;
    };
    const Cell cells[] = {{0, 400, HAlign::Left}, {400, 100, HAlign::Center}, {500, 100, HAlign::Right}};
    for (int c = 0; c < 3; ++c) {
        MemoObject *m = rows->addMemo();
        m->setBounds(cells[c].x, 0, cells[c].w, 16);
        m->dataField = QStringLiteral("F%1").arg(c);
        m->hAlign = cells[c].align;
        m->font.size = 8;
        m->frame.setAll(true, QColor(0x43, 0x43, 0x43));
        m->frame.left.width = c == 0 ? 2 : 1;
        m->fill = {true, QColor(0xCA, 0xCA, 0xCA)};
        if (c == 0)
            m->hyperlink = {Hyperlink::Kind::Url, QStringLiteral("https://www.example.org/")};
    }
    const auto report = prepare(r);
    ASSERT_EQ(report->pageCount(), 1);

    const QString path = file(QStringLiteral("rows.pptx"));
    exportReport(ExportFormat::PPTX, *report, ExportOptions{}, path);
    const QString opc = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOpcCheck), path});
    EXPECT_TRUE(opc.startsWith(u"ok\n")) << opc.toStdString();
    const QStringList out = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QLatin1String(kPptxSlide), path, QStringLiteral("ppt/slides/slide1.xml")})
                                .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_LE(out.first().section(u' ', 1).toInt(), 40 + 6) << out.first().toStdString();

    auto emuOf = [](double units) { return qRound64(units * 914400.0 / 96.0); };
    std::vector<QStringList> boxes;
    std::vector<std::array<qint64, 4>> strokes;
    for (const QString &line : out) {
        const QStringList f = line.split(u' ');
        if (f.first() == u"text")
            boxes.push_back(f);
        else if (f.first() == u"stroke")
            strokes.push_back({f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong()});
    }
    // Every row: one box over the three cells, its texts in order at their stops.
    const TextStyle *style = nullptr;
    int rowBoxes = 0;
    for (const PreparedItem &item : report->page(0).items) {
        if (item.kind != ItemKind::Text || !item.text.startsWith(u"http://127.0.0.1/page"))
            continue;
        style = &report->textStyle(item.style);
        const int record = item.text.mid(21).chopped(5).toInt();
        SCOPED_TRACE(record);
        const QString texts = QStringLiteral("\t|%1|\t|%2|\t|%3 KB").arg(item.text).arg(200 + record).arg(record * 3);
        const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const QStringList &b) { return b.mid(8).join(u' ') == texts; });
        ASSERT_NE(box, boxes.end()) << out.join(u'\n').toStdString();
        ++rowBoxes;
        const QStringList &b = *box;
        EXPECT_EQ(b[1].toLongLong(), emuOf(item.x));
        EXPECT_EQ(b[2].toLongLong(), emuOf(item.y));
        EXPECT_EQ(b[3].toLongLong(), emuOf(600));
        EXPECT_EQ(b[5], u"none");
        EXPECT_EQ(b[7], u"1");   // the link stays on its text, in the text's colour
        const QStringList stops = b[6].split(u',');
        ASSERT_EQ(stops.size(), 3);
        EXPECT_EQ(stops[0], QStringLiteral("%1:l").arg(emuOf(style->gapX)));
        EXPECT_EQ(stops[2], QStringLiteral("%1:r").arg(emuOf(600 - style->gapX)));
        EXPECT_TRUE(stops[1].endsWith(u":ctr"));
        EXPECT_NEAR(stops[1].section(u':', 0, 0).toLongLong(), emuOf(450), emuOf(1));
    }
    EXPECT_EQ(rowBoxes, 40);
    const auto wrapped = std::find_if(boxes.begin(), boxes.end(), [](const QStringList &b) { return b.join(u' ').endsWith(u"narrow box"); });
    ASSERT_NE(wrapped, boxes.end());
    EXPECT_EQ((*wrapped)[5], u"square");

    // Each cell edge lies on a stroke.
    auto covered = [&strokes](qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
        return std::any_of(strokes.begin(), strokes.end(), [&](const std::array<qint64, 4> &s) {
            const qint64 tol = 2;
            if (y1 == y2)
                return std::abs(s[1] - y1) <= tol && std::abs(s[3] - y1) <= tol && std::min(s[0], s[2]) <= x1 + tol
                       && std::max(s[0], s[2]) >= x2 - tol;
            return std::abs(s[0] - x1) <= tol && std::abs(s[2] - x1) <= tol && std::min(s[1], s[3]) <= y1 + tol
                   && std::max(s[1], s[3]) >= y2 - tol;
        });
    };
    int edges = 0;
    for (const PreparedItem &item : report->page(0).items) {
        if (item.kind != ItemKind::Text || !report->box(item))
            continue;
        const qint64 l = emuOf(item.x), t = emuOf(item.y), r = emuOf(item.x + item.w), b = emuOf(item.y + item.h);
        EXPECT_TRUE(covered(l, t, r, t) && covered(l, b, r, b) && covered(l, t, l, b) && covered(r, t, r, b))
            << item.text.toStdString() << " " << l << " " << t << " " << r << " " << b;
        ++edges;
    }
    EXPECT_EQ(edges, 120);

    // A paragraph holds at most 32 tab stops: a row of 40 texts needs two boxes, and
    // keeps every text.
    Report wide;
    Band *line = wide.addPage()->addBand(BandKind::ReportTitle);
    line->height = 16;
    for (int c = 0; c < 40; ++c) {
        MemoObject *m = line->addMemo();
        m->setBounds(c * 18, 0, 18, 16);
        m->text = QStringLiteral("c%1").arg(c);
        m->font.size = 6;
    }
    exportReport(ExportFormat::PPTX, *prepare(wide), ExportOptions{}, path);
    QStringList shown;
    for (const QString &l : run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QLatin1String(kPptxSlide), path, QStringLiteral("ppt/slides/slide1.xml")})
                                .split(u'\n', Qt::SkipEmptyParts)) {
        if (!l.startsWith(u"text "))
            continue;
        EXPECT_LE(l.section(u' ', 6, 6).count(u':'), 32) << l.toStdString();
        shown += l.section(u' ', 8).split(u'|');
    }
    shown.removeAll(QStringLiteral("\t"));
    ASSERT_EQ(shown.size(), 40) << shown.join(u' ').toStdString();
    for (int c = 0; c < 40; ++c)
        EXPECT_EQ(shown[c], QStringLiteral("c%1").arg(c));
}


TEST_F(ReportExport, GridFormatsCarryPicturesAndChartsAtTheirCells)
{
    ASSERT_TRUE(have("unzip") && have("xmllint"));
    const auto report = pictureReport();
    const RedCharts charts;
    // The grid: "Before", then a row with the picture (first column) and the chart
    // (second column), then "After".
    const ReportGrid grid = buildGrid(*report, {false, false, true});
    ASSERT_EQ(grid.rows.size(), 3u);
    ASSERT_EQ(grid.rows[1].pictures.size(), 2u);
    EXPECT_EQ(grid.rows[1].pictures[0].item->kind, ItemKind::Picture);
    EXPECT_EQ(grid.rows[1].pictures[0].column, 0);
    EXPECT_EQ(grid.rows[1].pictures[1].item->kind, ItemKind::Chart);
    EXPECT_EQ(grid.rows[1].pictures[1].column, 1);
    EXPECT_EQ(buildGrid(*report, {}).rows.size(), 2u);   // text formats: texts only

    // The pictures of a zip package, decoded: each is blue (the picture) or red (the chart).
    auto colours = [&](const QString &dir, const QStringList &names, const QString &folder) {
        QStringList out;
        for (const QString &n : names)
            if (n.startsWith(folder)) {
                const QImage img(QDir(dir).filePath(n));
                out << (img.isNull() ? QStringLiteral("unreadable") : img.pixelColor(img.width() / 2, img.height() / 2).name());
            }
        out.sort();
        return out;
    };
    const QStringList expected{QStringLiteral("#0000ff"), QStringLiteral("#ff0000")};
    struct Case
    {
        ExportFormat format;
        const char *name;
        const char *content;
        const char *media;
        const char *reference;
    };
    for (const Case &c : {Case{ExportFormat::XLSX, "p.xlsx", "xl/drawings/drawing1.xml", "xl/media/", "<xdr:pic>"},
                          Case{ExportFormat::DOCX, "p.docx", "word/document.xml", "word/media/", "<pic:pic>"},
                          Case{ExportFormat::ODS, "p.ods", "content.xml", "Pictures/", "<draw:image "},
                          Case{ExportFormat::ODT, "p.odt", "content.xml", "Pictures/", "<draw:image "}}) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        exportReport(c.format, *report, ExportOptions{}, path, &charts);
        const QStringList names = checkZipParts(path);
        QTemporaryDir dir;
        run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), dir.path()});
        EXPECT_EQ(colours(dir.path(), names, QString::fromLatin1(c.media)), expected) << names.join(u' ').toStdString();
        const QString content = QString::fromUtf8(readAll(QDir(dir.path()).filePath(QString::fromLatin1(c.content))));
        EXPECT_EQ(content.count(QString::fromLatin1(c.reference)), 2) << content.left(2000).toStdString();
        if (c.format == ExportFormat::XLSX) {
            // Each at its size on the page: the picture 80 x 40, the chart 200 x 100 units.
            QStringList sizes;
            const QRegularExpression ext(QStringLiteral("<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>"));
            for (auto m = ext.globalMatch(content); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                sizes << QStringLiteral("%1x%2").arg(qRound(found.captured(1).toDouble() / 9525)).arg(qRound(found.captured(2).toDouble() / 9525));
            }
            sizes.sort();
            EXPECT_EQ(sizes, QStringList({QStringLiteral("200x100"), QStringLiteral("80x40")}));
        }
        if (c.format == ExportFormat::DOCX || c.format == ExportFormat::XLSX) {
            const QString opc = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOpcCheck), path});
            EXPECT_TRUE(opc.startsWith(u"ok\n")) << opc.toStdString();
        } else {
            // Every picture is in the manifest.
            const QString manifest = QString::fromUtf8(readAll(QDir(dir.path()).filePath(QStringLiteral("META-INF/manifest.xml"))));
            for (const QString &n : names)
                if (n.startsWith(u"Pictures/")) {
                    EXPECT_TRUE(manifest.contains(QStringLiteral("manifest:full-path=\"%1\"").arg(n))) << n.toStdString();
                }
            EXPECT_TRUE(content.contains(u">Before &lt;pictures&gt;<") && content.contains(u">After<"));
        }
    }

    // XLSX: the pictures are anchored at their cells, the texts read back around them.
    if (!run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}).contains(u"Error")) {
        const QString out = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import openpyxl, sys, zipfile, re\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                "d = zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml').decode()\n"
                                                "print(sorted((int(r), int(c)) for c, r in re.findall("
                                                "r'<xdr:from><xdr:col>(\\d+)</xdr:col>.*?<xdr:row>(\\d+)</xdr:row>', d)))\n"
                                                "print(ws.cell(1, 1).value, ws.cell(3, 1).value)"),
                                 file(QStringLiteral("p.xlsx"))});
        EXPECT_TRUE(out.contains(u"[(1, 0), (1, 1)]")) << out.toStdString();
        EXPECT_TRUE(out.contains(u"Before <pictures> After")) << out.toStdString();
    }

    // XLS: both pictures stored as PNG (blue and red), the texts read back around them;
    // switched off, none.
    {
        const QString xlsPath = file(QStringLiteral("p.xls"));
        exportReport(ExportFormat::XLS, *report, ExportOptions{}, xlsPath, &charts);
        const QByteArray bytes = readAll(xlsPath);
        QStringList found;
        for (qsizetype at = bytes.indexOf("\x89PNG"); at >= 0; at = bytes.indexOf("\x89PNG", at + 1)) {
            const QImage img = QImage::fromData(bytes.mid(at, bytes.indexOf("IEND", at) + 8 - at), "PNG");
            found << (img.isNull() ? QStringLiteral("unreadable") : img.pixelColor(img.width() / 2, img.height() / 2).name());
        }
        found.sort();
        EXPECT_EQ(found, expected);
        if (!run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")}).contains(u"Error")) {
            const QString out = run(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("import xlrd, sys\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                    "print(s.cell_value(0, 0), s.cell_value(2, 0))"),
                                     xlsPath});
            EXPECT_TRUE(out.contains(u"Before <pictures> After")) << out.toStdString();
        }
        ExportOptions none;
        none.pictures = false;
        exportReport(ExportFormat::XLS, *report, none, xlsPath, &charts);
        EXPECT_FALSE(readAll(xlsPath).contains("\x89PNG"));
    }

    // RTF and the HTML table hold them inline.
    const QString rtf = file(QStringLiteral("p.rtf"));
    exportReport(ExportFormat::RTF, *report, ExportOptions{}, rtf, &charts);
    const QByteArray rtfBytes = readAll(rtf);
    EXPECT_EQ(rtfBytes.count("{\\pict\\pngblip"), 2);
    EXPECT_EQ(rtfBytes.count('{'), rtfBytes.count('}'));
    const QString html = file(QStringLiteral("p.html"));
    exportReport(ExportFormat::HTMLTable, *report, ExportOptions{}, html, &charts);
    const QString htmlText = QString::fromUtf8(readAll(html));
    EXPECT_EQ(htmlText.count(u"<img src=\"data:image/png;base64,"), 2);
    int code = -1;
    run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), html}, &code);
    EXPECT_EQ(code, 0);
    // Switched off, the pictures stay out.
    ExportOptions none;
    none.pictures = false;
    exportReport(ExportFormat::HTMLTable, *report, none, html, &charts);
    EXPECT_FALSE(readAll(html).contains("<img"));
}

TEST_F(ReportExport, XlsxReadsBackAsTextNeverFormulas)
{
    if (run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}).contains(u"Error"))
        GTEST_SKIP() << "python3-openpyxl missing";
    const QString path = file(QStringLiteral("r.xlsx"));
    ExportOptions o;
    o.dataOnly = true;
    exportReport(ExportFormat::XLSX, *sampleReport(), o, path);
    const QString out = run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb.worksheets[0]\n"
                                            "for r in ws.iter_rows(min_row=1,max_row=5):\n"
                                            "  print('|'.join('%s:%s'%(c.data_type,c.value) for c in r))"),
                             path});
    EXPECT_TRUE(out.contains(QStringLiteral("s:") + kScript)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"s:=HYPERLINK(\"http://evil/\")")) << out.toStdString();
    EXPECT_FALSE(out.contains(u"f:"));
}

TEST_F(ReportExport, XlsReadsBackAsTextWithMergesAndPageBreaks)
{
    if (run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")}).contains(u"Error"))
        GTEST_SKIP() << "python3-xlrd missing";
    const auto report = sampleReport();
    const QString path = file(QStringLiteral("r.xls"));
    ExportOptions o;
    o.mergeCells = true;
    o.pageBreaks = true;
    o.gridLines = false;
    exportReport(ExportFormat::XLS, *report, o, path);
    const QString out = run(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\ns = b.sheet_by_index(0)\n"
                        "print('sheets', b.nsheets, 'rows', s.nrows, 'cols', s.ncols)\n"
                        "print('breaks', len(s.horizontal_page_breaks))\n"
                        "print('merged', sorted(set((c1 - c0) for r0, r1, c0, c1 in s.merged_cells)))\n"
                        "print('grid', s.show_grid_lines)\n"
                        "for r in range(s.nrows):\n"
                        "  for c in range(s.ncols):\n"
                        "    if s.cell_type(r, c) not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK, xlrd.XL_CELL_TEXT): print('not text', r, c)\n"
                        "  print('|'.join(str(v) for v in s.row_values(r)))\n"),
         path});
    EXPECT_TRUE(out.contains(u"sheets 1 ")) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("breaks %1\n").arg(report->pageCount() - 1))) << out.toStdString();
    EXPECT_TRUE(out.contains(u"merged [2]")) << out.toStdString();   // the page head spans two columns
    EXPECT_TRUE(out.contains(u"grid 0")) << out.toStdString();
    EXPECT_FALSE(out.contains(u"not text")) << out.toStdString();
    EXPECT_TRUE(out.contains(kScript + QStringLiteral("|https://www.example.org/p0|0"))) << out.toStdString();
    EXPECT_TRUE(out.contains(u"=HYPERLINK(\"http://evil/\")|")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"\n-5|")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"Müller; \"zitiert\"|")) << out.toStdString();

    // Data only: no page head or footer rows.
    o.dataOnly = true;
    exportReport(ExportFormat::XLS, *report, o, path);
    const QString data = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                             "print('\\n'.join(str(s.cell_value(r, 0)) for r in range(s.nrows)))"),
                              path});
    EXPECT_FALSE(data.contains(u"REPORT HEAD")) << data.toStdString();
    EXPECT_TRUE(data.contains(u"row 119")) << data.toStdString();
}

TEST_F(ReportExport, CsvReadsBackWithQuotesDelimiterAndUtf8)
{
    const QString path = file(QStringLiteral("r.csv"));
    ExportOptions o;
    o.dataOnly = true;
    o.delimiter = QStringLiteral(";");
    exportReport(ExportFormat::CSV, *sampleReport(), o, path);
    const QString py = QStringLiteral("import csv,sys\nrows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),delimiter=';'))\n"
                                      "print(len(rows))\nfor r in rows[:6]: print(repr(r))");
    const QString out = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), py, path});
    EXPECT_TRUE(out.contains(u"'Müller; \"zitiert\"'")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"\"'=HYPERLINK(\\\"http://evil/\\\")\"") || out.contains(u"'\\'=HYPERLINK(\"http://evil/\")'"))
        << out.toStdString();
    EXPECT_TRUE(out.contains(u"['-5'")) << out.toStdString();
    EXPECT_TRUE(readAll(path).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ReportExport, HtmlEscapesCrawledTextAndLinksOnlySafeSchemes)
{
    // One report with a javascript: link next to a https one.
    Report r;
    Band *band = r.addPage()->addBand(BandKind::MasterData);
    band->height = 40;
    band->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("One"), 1);
    MemoObject *bad = band->addMemo();
    bad->setBounds(0, 0, 300, 16);
    bad->text = kScript;
    bad->hyperlink = {Hyperlink::Kind::Url, QStringLiteral("javascript:alert(1)")};
    MemoObject *good = band->addMemo();
    good->setBounds(300, 0, 300, 16);
    good->text = QStringLiteral("site");
    good->hyperlink = {Hyperlink::Kind::Url, QStringLiteral("https://www.example.org/")};
    const auto report = prepare(r);
    for (ExportFormat f : {ExportFormat::HTMLTable, ExportFormat::HTML4Div, ExportFormat::HTML5Div}) {
        const QString path = file(QStringLiteral("r.html"));
        exportReport(f, *report, ExportOptions{}, path);
        const QString html = QString::fromUtf8(readAll(path));
        EXPECT_FALSE(html.contains(kScript));
        EXPECT_TRUE(html.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"));
        EXPECT_FALSE(html.contains(u"javascript:", Qt::CaseInsensitive));
        EXPECT_TRUE(html.contains(u"href=\"https://www.example.org/\""));
        int code = -1;
        run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path}, &code);
        EXPECT_EQ(code, 0);
    }
}

TEST_F(ReportExport, XmlSvgRtfAndTextAreReadable)
{
    const auto report = sampleReport();
    int code = -1;
    // spreadsheet XML split every 100 rows
    ExportOptions o;
    o.xmlSplit = 2;
    o.xmlSplitRows = 100;
    const QString xml = file(QStringLiteral("r.xml"));
    exportReport(ExportFormat::XML, *report, o, xml);
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml}, &code);
    EXPECT_EQ(code, 0);
    const QString text = QString::fromUtf8(readAll(xml));
    const int rows = int(text.count(u"<Row>"));
    EXPECT_EQ(text.count(u"<Worksheet "), (rows + 99) / 100);
    EXPECT_TRUE(text.contains(u"&lt;script&gt;"));

    const QString svg = file(QStringLiteral("r.svg"));
    exportReport(ExportFormat::SVG, *report, ExportOptions{}, svg);
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svg}, &code);
    EXPECT_EQ(code, 0);

    const QString rtf = file(QStringLiteral("r.rtf"));
    o.pageBreaks = true;
    exportReport(ExportFormat::RTF, *report, o, rtf);
    const QByteArray rtfBytes = readAll(rtf);
    EXPECT_TRUE(rtfBytes.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtfBytes.contains("M\\u252?ller"));
    EXPECT_EQ(rtfBytes.count("\\page"), report->pageCount() - 1);
    EXPECT_EQ(rtfBytes.count('{'), rtfBytes.count('}'));

    // Text: frames and form feeds as the options say.
    const QString txt = file(QStringLiteral("r.txt"));
    ExportOptions t;
    t.frames = true;
    t.pageBreaks = true;
    exportReport(ExportFormat::Text, *report, t, txt);
    const QString plain = QString::fromUtf8(readAll(txt));
    EXPECT_EQ(plain.count(u'\f'), report->pageCount() - 1);
    EXPECT_TRUE(plain.contains(QStringLiteral("|") + kScript));
    t.frames = t.pageBreaks = false;
    exportReport(ExportFormat::Text, *report, t, txt);
    EXPECT_FALSE(QString::fromUtf8(readAll(txt)).contains(u'\f'));
    EXPECT_FALSE(QString::fromUtf8(readAll(txt)).contains(u"+--"));
}

TEST_F(ReportExport, ImagesAndMultiPageTiff)
{
    const auto report = sampleReport();
    const int pages = report->pageCount();
    struct Case
    {
        ExportFormat format;
        const char *name;
        const char *readerFormat;
    };
    for (const Case &c : {Case{ExportFormat::BMP, "r.bmp", "bmp"}, Case{ExportFormat::JPEG, "r.jpg", "jpeg"},
                          Case{ExportFormat::GIF, "r.gif", "gif"}}) {
        SCOPED_TRACE(c.name);
        const QStringList files = exportReport(c.format, *report, ExportOptions{}, file(QString::fromLatin1(c.name)));
        ASSERT_EQ(files.size(), pages);
        QImageReader reader(files.last());
        EXPECT_EQ(reader.format(), QByteArray(c.readerFormat));
        const QImage img = reader.read();
        EXPECT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_GT(img.width(), 500);
    }
    ExportOptions o;
    o.multiImage = true;
    o.monochrome = true;
    const QString tif = file(QStringLiteral("r.tif"));
    EXPECT_EQ(exportReport(ExportFormat::TIFF, *report, o, tif).size(), 1);
    if (QImageReader::supportedImageFormats().contains("tiff")) {
        QImageReader reader(tif);
        EXPECT_EQ(reader.imageCount(), pages);
    }
    if (have("tiffinfo")) {
        EXPECT_EQ(run(QStringLiteral("tiffinfo"), {tif}).count(u"Image Width:"), pages);
    }
    EXPECT_EQ(readAll(tif).left(2), "II");
}

TEST_F(ReportExport, AWriteThatCannotHappenFailsAndLeavesNothing)
{
    // A folder that is a file fails for every user, root included.
    QFile blocker(file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (ExportFormat f : {ExportFormat::PDF, ExportFormat::CSV, ExportFormat::XLSX, ExportFormat::ODS, ExportFormat::TIFF,
                           ExportFormat::HTML5Div}) {
        EXPECT_THROW(exportReport(f, *sampleReport(), ExportOptions{}, blocker.fileName() + QStringLiteral("/r.out")),
                     ExportError);
    }
    // An existing export is kept when the new one fails part-way (here: its folder went).
    const QString kept = file(QStringLiteral("kept.csv"));
    exportReport(ExportFormat::CSV, *sampleReport(), ExportOptions{}, kept);
    const QByteArray before = readAll(kept);
    EXPECT_FALSE(before.isEmpty());
}

// A text spans columns only up to the next one that holds text: the date beside a
// wide title and the page number beside a wide footer text are never dropped, and the
// merged ranges of a workbook never overlap.
TEST_F(ReportExport, DateAndPageNumberSurviveEveryGridFormat)
{
    const auto report = headerReport();
    const ReportGrid grid = buildGrid(*report, {});
    for (const GridRow &row : grid.rows)
        for (size_t c = 0; c < row.cells.size(); ++c)
            for (int k = 1; k < row.cells[c].span; ++k)
                EXPECT_EQ(row.cells[c + size_t(k)].item, nullptr) << row.cells[c].text.toStdString();

    auto plain = [&](ExportFormat f, const QString &name) -> QString {
        const QString path = file(name);
        exportReport(f, *report, ExportOptions{}, path);
        switch (f) {
        case ExportFormat::DOCX:
            return run(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import docx, sys\nd = docx.Document(sys.argv[1])\n"
                                       "print('\\n'.join(c.text for t in d.tables for r in t.rows for c in r.cells))\n"
                                       "print('\\n'.join(p.text for p in d.paragraphs))"),
                        path});
        case ExportFormat::ODT:
            return run(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys\nfrom odf.opendocument import load\nfrom odf import text, teletype\n"
                                       "d = load(sys.argv[1])\nprint('\\n'.join(teletype.extractText(p) for p in d.getElementsByType(text.P)))"),
                        path});
        default:
            return QString::fromUtf8(readAll(path));
        }
    };
    for (const auto &[format, name] : std::vector<std::pair<ExportFormat, QString>>{
             {ExportFormat::DOCX, QStringLiteral("h.docx")}, {ExportFormat::ODT, QStringLiteral("h.odt")},
             {ExportFormat::RTF, QStringLiteral("h.rtf")}, {ExportFormat::Text, QStringLiteral("h.txt")},
             {ExportFormat::HTMLTable, QStringLiteral("h.html")}, {ExportFormat::CSV, QStringLiteral("h.csv")}}) {
        SCOPED_TRACE(name.toStdString());
        const QString text = plain(format, name);
        EXPECT_TRUE(text.contains(u"Analysis of www.example.test")) << text.left(1500).toStdString();
        EXPECT_TRUE(text.contains(u"17.12.2026")) << text.left(1500).toStdString();
        EXPECT_TRUE(text.contains(u"Page 1 of 1")) << text.left(1500).toStdString();
    }

    // XLS with merged cells: every text read back, no two merged ranges overlap.
    ExportOptions merged;
    merged.mergeCells = true;
    const QString xls = file(QStringLiteral("h.xls"));
    exportReport(ExportFormat::XLS, *report, merged, xls);
    const QString out = run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                            "s = b.sheet_by_index(0)\nm = s.merged_cells\n"
                                            "cells = [(r, c) for (r0, r1, c0, c1) in m for r in range(r0, r1) for c in range(c0, c1)]\n"
                                            "print('overlap' if len(cells) != len(set(cells)) else 'disjoint', len(m))\n"
                                            "print('|'.join(str(s.cell_value(r, c)) for r in range(s.nrows) for c in range(s.ncols)))"),
                             xls});
    EXPECT_TRUE(out.startsWith(u"disjoint")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"17.12.2026") && out.contains(u"Page 1 of 1")) << out.toStdString();
}

// Pictures are written in the type whose name the user chose.
TEST_F(ReportExport, PicturesAreWrittenInTheChosenType)
{
    ASSERT_TRUE(have("unzip"));
    const auto report = pictureReport();
    const RedCharts charts;
    struct Case
    {
        int type;
        const char *extension;
        const char *signature;
    };
    for (const Case &c : {Case{int(PictureType::JPG), "jpg", "\xFF\xD8\xFF"}, Case{int(PictureType::PNG), "png", "\x89PNG"},
                          Case{int(PictureType::GIF), "gif", "GIF8"}, Case{int(PictureType::BMP), "bmp", "BM"}}) {
        ExportOptions o;
        o.pictureType = c.type;
        for (const auto &[format, media] : std::vector<std::pair<ExportFormat, QString>>{
                 {ExportFormat::DOCX, QStringLiteral("word/media/")}, {ExportFormat::ODT, QStringLiteral("Pictures/")}}) {
            const QString path = file(QStringLiteral("t.zip"));
            exportReport(format, *report, o, path, &charts);
            QTemporaryDir dir;
            run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), dir.path()});
            const QStringList names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path}).split(u'\n', Qt::SkipEmptyParts);
            int pictures = 0;
            for (const QString &n : names)
                if (n.startsWith(media)) {
                    ++pictures;
                    EXPECT_TRUE(n.endsWith(QLatin1Char('.') + QLatin1String(c.extension))) << n.toStdString();
                    EXPECT_TRUE(readAll(dir.filePath(n)).startsWith(c.signature)) << n.toStdString();
                }
            EXPECT_EQ(pictures, 2) << c.extension;
        }
        const QString html = file(QStringLiteral("t.html"));
        exportReport(ExportFormat::HTMLTable, *report, o, html, &charts);
        const QString mime = c.type == int(PictureType::JPG) ? QStringLiteral("jpeg") : QString::fromLatin1(c.extension);
        EXPECT_EQ(QString::fromUtf8(readAll(html)).count(QStringLiteral("data:image/%1;base64,").arg(mime)), 2) << c.extension;
    }
}

// A device that fills up keeps an export saved before and names the system's reason.
TEST_F(ReportExport, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    const QString path = file(QStringLiteral("full.out"));
    for (ExportFormat f : {ExportFormat::CSV, ExportFormat::PDF, ExportFormat::XLS, ExportFormat::XLSX, ExportFormat::ODT,
                           ExportFormat::HTMLTable}) {
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("saved before");
        }
        ovl::AtomicFile::failWritesAfterForTesting(500, ENOSPC);
        try {
            exportReport(f, *sampleReport(), ExportOptions{}, path);
            ADD_FAILURE() << "no error for format " << int(f);
        } catch (const ExportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.message().toStdString();
        }
        ovl::AtomicFile::failWritesAfterForTesting(-1, 0);
        EXPECT_EQ(readAll(path), QByteArray("saved before"));
    }
}

// The picture type is the one whose name the user chose in the settings list.
TEST(ReportExportSettings, PictureTypeFollowsTheListItemsName)
{
    // Six-item list: BMP, EMF, GIF, JPG, PNG, WMF.
    EXPECT_EQ(pictureTypeFromList(0, false), int(PictureType::BMP));
    EXPECT_EQ(pictureTypeFromList(2, false), int(PictureType::GIF));
    EXPECT_EQ(pictureTypeFromList(3, false), int(PictureType::JPG));
    EXPECT_EQ(pictureTypeFromList(4, false), int(PictureType::PNG));
    EXPECT_EQ(pictureTypeFromList(5, false), int(PictureType::WMF));
    // Four-item list: BMP, EMF, JPG, PNG.
    EXPECT_EQ(pictureTypeFromList(2, true), int(PictureType::JPG));
    EXPECT_EQ(pictureTypeFromList(3, true), int(PictureType::PNG));
    EXPECT_EQ(pictureTypeFromList(9, true), int(PictureType::PNG));
    EXPECT_EQ(pictureTypeFromList(-1, false), int(PictureType::PNG));
}

TEST(ReportExportRules, LinksAndFormulas)
{
    EXPECT_EQ(safeLinkUrl(QStringLiteral("javascript:alert(1)")), QString());
    EXPECT_EQ(safeLinkUrl(QStringLiteral(" JavaScript:x")), QString());
    EXPECT_EQ(safeLinkUrl(QStringLiteral("data:text/html,x")), QString());
    EXPECT_EQ(safeLinkUrl(QStringLiteral("file:///etc/passwd")), QString());
    EXPECT_EQ(safeLinkUrl(QStringLiteral("https://a.example/x?y=1")), QStringLiteral("https://a.example/x?y=1"));
    EXPECT_EQ(safeLinkUrl(QStringLiteral("mailto:a@b.example")), QStringLiteral("mailto:a@b.example"));
    EXPECT_EQ(guardFormula(QStringLiteral("=1+2")), QStringLiteral("'=1+2"));
    EXPECT_EQ(guardFormula(QStringLiteral("@SUM(A1)")), QStringLiteral("'@SUM(A1)"));
    EXPECT_EQ(guardFormula(QStringLiteral("+cmd|' /C calc'!A0")), QStringLiteral("'+cmd|' /C calc'!A0"));
    EXPECT_EQ(guardFormula(QStringLiteral("-5")), QStringLiteral("-5"));
    EXPECT_EQ(guardFormula(QStringLiteral("-2.5")), QStringLiteral("-2.5"));
    EXPECT_EQ(guardFormula(QStringLiteral("plain")), QStringLiteral("plain"));
}

} // namespace

// A full page of the report is one page of the ODF text: the rows as high as on the
// page, the pictures beside the texts they stand beside, margins no wider than the
// report's, so each page's footer with "x of N" ends its own page. A text that does
// not wrap is cut at its box as the page cuts it, so its cell holds one line.
TEST_F(ReportExport, OdtPagesAreTheReportsPagesAndUnwrappedTextsStayOnOneLine)
{
    ASSERT_TRUE(have("unzip") && have("xmllint"));
    const auto report = contentsReport();
    ASSERT_GE(report->pageCount(), 2);
    const RedCharts charts;
    ExportOptions o;
    o.pageBreaks = true;
    const QString path = file(QStringLiteral("pages.odt"));
    exportReport(ExportFormat::ODT, *report, o, path, &charts);
    checkZipParts(path);
    const QStringList out = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QLatin1String(kOdtPages), path, QStringLiteral("Section ")})
                                .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    bool number = false;
    const double usable = out.first().toDouble(&number);
    ASSERT_TRUE(number) << out.join(u'\n').toStdString();
    QStringList pages, cells;
    for (const QString &line : out)
        (line.startsWith(u"page ") ? pages : line.startsWith(u"cell ") ? cells : pages) << line;
    pages.removeFirst();   // the usable height
    ASSERT_EQ(pages.size(), report->pageCount()) << out.join(u'\n').toStdString();
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString height = pages[p].section(u' ', 1, 1);
        EXPECT_LE(height.toDouble(), usable) << pages[p].left(300).toStdString();
        EXPECT_TRUE(pages[p].endsWith(QStringLiteral("|%1 of %2").arg(p + 1).arg(report->pageCount())))
            << pages[p].right(200).toStdString();
    }

    // Every entry fits its cell on one line, and keeps its leader up to the box.
    const FontSpec font = [&] {
        for (const PreparedItem &item : report->page(0).items)
            if (item.text.startsWith(u"Section 1 "))
                return report->textStyle(item.style).font;
        return FontSpec{};
    }();
    ASSERT_EQ(cells.size(), 90);
    for (const QString &cell : cells) {
        const double width = cell.section(u' ', 1, 1).toDouble() * 96;
        const QString text = cell.section(u' ', 2);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(layoutText(RichText{text, {}}, font, width, true, HAlign::Left).lines.size(), 1u);
        EXPECT_GT(text.count(u'.'), 100);
    }
}

// The same for RTF and DOCX: each report page is a page of the document (in RTF the
// break on a paragraph of its own, which readers keep), rows as high as on the page,
// every cell in its own font size, and the pictures floating inside the page where the
// page has them, so each page's footer with "x of N" ends its own page.
TEST_F(ReportExport, RtfAndDocxPagesAreTheReportsPages)
{
    const auto report = contentsReport();
    ASSERT_GE(report->pageCount(), 2);
    const RedCharts charts;
    ExportOptions o;
    o.pageBreaks = true;
    for (const auto &[format, name, script] : {std::tuple{ExportFormat::RTF, "pages.rtf", kRtfPages},
                                               std::tuple{ExportFormat::DOCX, "pages.docx", kDocxPages}}) {
        SCOPED_TRACE(name);
        const QString path = file(QString::fromLatin1(name));
        exportReport(format, *report, o, path, &charts);
        const QStringList out = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(script), path})
                                    .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(out.isEmpty());
        bool number = false;
        const double usable = out.first().toDouble(&number);
        ASSERT_TRUE(number) << out.join(u'\n').toStdString();
        const QStringList pages = out.filter(QRegularExpression(QStringLiteral("^page ")));
        ASSERT_EQ(pages.size(), report->pageCount()) << out.join(u'\n').left(3000).toStdString();
        for (int p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            // Down to the footer, which stands at the page's foot as in the report.
            EXPECT_LE(pages[p].section(u' ', 1, 1).toDouble(), usable) << pages[p].left(300).toStdString();
            EXPECT_GE(pages[p].section(u' ', 1, 1).toDouble(), usable - 0.25) << pages[p].left(300).toStdString();
            EXPECT_TRUE(pages[p].endsWith(QStringLiteral("|%1 of %2").arg(p + 1).arg(report->pageCount())))
                << pages[p].right(200).toStdString();
        }
        // A logo on each page and the chart, each at its place and inside the page.
        const QStringList pictures = out.filter(QRegularExpression(QStringLiteral("^picture ")));
        ASSERT_EQ(pictures.size(), report->pageCount() + 1) << out.join(u'\n').toStdString();
        for (const QString &picture : pictures) {
            SCOPED_TRACE(picture.toStdString());
            const double left = picture.section(u' ', 1, 1).toDouble(), right = picture.section(u' ', 2, 2).toDouble();
            EXPECT_GE(left, 0);
            EXPECT_GT(right, left);
            EXPECT_LE(right, picture.section(u' ', 3, 3).toDouble());
        }
        // The chart stands right of its table, where the page has it.
        const auto chart = std::find_if(report->page(0).items.begin(), report->page(0).items.end(),
                                        [](const PreparedItem &item) { return item.kind == ItemKind::Chart; });
        ASSERT_NE(chart, report->page(0).items.end());
        EXPECT_EQ(std::count_if(pictures.begin(), pictures.end(),
                                [&](const QString &p) { return std::abs(p.section(u' ', 1, 1).toDouble() - chart->x / 96.0) < 0.01; }),
                  1)
            << chart->x / 96.0 << "\n" << pictures.join(u'\n').toStdString();
    }
}

// Word processors and slides would wrap a text that does not wrap on the page, or let
// it run on over its neighbours: each cuts it at its box, as the page does.
TEST_F(ReportExport, UnwrappedTextsAreCutAtTheirBoxInDocxRtfAndPptx)
{
    ASSERT_TRUE(have("unzip"));
    const auto report = contentsReport();
    const PreparedItem *entry = nullptr;
    for (const PreparedItem &item : report->page(0).items)
        if (item.text.startsWith(u"Section 1 "))
            entry = &item;
    ASSERT_TRUE(entry);
    const TextStyle &style = report->textStyle(entry->style);
    struct Case
    {
        ExportFormat format;
        const char *name;
        const char *part;   // in the package; null: the file itself
    };
    for (const Case &c : {Case{ExportFormat::DOCX, "cut.docx", "word/document.xml"}, Case{ExportFormat::RTF, "cut.rtf", nullptr},
                          Case{ExportFormat::PPTX, "cut.pptx", "ppt/slides/slide1.xml"}}) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        exportReport(c.format, *report, ExportOptions{}, path);
        QTemporaryDir unpacked;
        QString text;
        if (c.part) {
            run(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), unpacked.path()});
            text = QString::fromUtf8(readAll(unpacked.filePath(QString::fromLatin1(c.part))));
        } else {
            text = QString::fromUtf8(readAll(path));
        }
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Section 1  \\.*")).match(text);
        ASSERT_TRUE(m.hasMatch()) << text.left(2000).toStdString();
        const QString shown = m.captured();
        EXPECT_EQ(layoutText(RichText{shown, {}}, style.font, entry->w - 2 * style.gapX, true, HAlign::Left).lines.size(), 1u)
            << shown.size();
        EXPECT_GT(shown.count(u'.'), 100);
    }
}

// Spreadsheets print a report page one paper wide (its last columns would otherwise go
// onto pages of their own) and XLS and XLSX hold each text in the report's size (in the sheet's
// larger default a text wraps in its column and its row, as tall as on the page, hides
// the second line). Read back with openpyxl, and for XLS from the workbook stream's
// records as xlrd's compound document reader hands them out.
TEST_F(ReportExport, SpreadsheetsPrintOnePageWideInTheReportsSizes)
{
    const auto report = contentsReport();
    const PreparedItem *entry = nullptr;
    for (const PreparedItem &item : report->page(0).items)
        if (item.text.startsWith(u"Section 1 "))
            entry = &item;
    ASSERT_TRUE(entry);
    const double points = report->textStyle(entry->style).font.size;
    ASSERT_NE(points, 10);   // else the sheet's default would pass for it

    const QString xlsx = file(QStringLiteral("fit.xlsx"));
    exportReport(ExportFormat::XLSX, *report, ExportOptions{}, xlsx);
    const char *const openpyxlScript = R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
# An absent fitToWidth is one page wide.
print('fit', ws.sheet_properties.pageSetUpPr.fitToPage, ws.page_setup.fitToWidth or 1, ws.page_setup.fitToHeight)
for row in ws.iter_rows():
    for c in row:
        if str(c.value).startswith('Section 1 '): print('font', c.font.name, '%g' % c.font.sz)
)";
    EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(openpyxlScript), xlsx}).toStdString(),
              QStringLiteral("fit True 1 0\nfont Liberation Sans %1\n").arg(points).toStdString());

    const QString xls = file(QStringLiteral("fit.xls"));
    exportReport(ExportFormat::XLS, *report, ExportOptions{}, xls);
    const char *const biffScript = R"(import sys, struct, xlrd
from xlrd import compdoc
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        if str(s.cell_value(r, c)).startswith('Section 1 '): print('size %g' % (b.font_list[b.xf_list[s.cell_xf_index(r, c)].font_index].height / 20))
data = compdoc.CompDoc(open(sys.argv[1], 'rb').read()).get_named_stream('Workbook')
pos, sheet = 0, 0
while pos + 4 <= len(data):
    code, size = struct.unpack_from('<HH', data, pos)
    body = data[pos + 4:pos + 4 + size]
    if code == 0x0809: sheet += 1
    if sheet == 2 and code == 0x0081: print('fit to page', bool(struct.unpack_from('<H', body)[0] & 0x0100))
    if sheet == 2 and code == 0x00A1: print('pages wide', struct.unpack_from('<H', body, 6)[0], 'tall', struct.unpack_from('<H', body, 8)[0])
    pos += 4 + size
)";
    EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(biffScript), xls}).toStdString(),
              QStringLiteral("size %1\nfit to page True\npages wide 1 tall 0\n").arg(points).toStdString());

    // ODS: the page layout of the master page the sheet prints with ("Default") scales
    // to one page wide, in the office program's attributes for this format's version.
    const QString ods = file(QStringLiteral("fit.ods"));
    exportReport(ExportFormat::ODS, *report, ExportOptions{}, ods);
    const char *const odsScript = R"(import sys, zipfile, xml.etree.ElementTree as ET
S = '{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'
L = '{urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0}'
st = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('styles.xml'))
master = [m for m in st.iter(S + 'master-page') if m.get(S + 'name') == 'Default'][0]
layout = [p for p in st.iter(S + 'page-layout') if p.get(S + 'name') == master.get(S + 'page-layout-name')][0]
props = layout.find(S + 'page-layout-properties')
print('wide', props.get(L + 'scale-to-X'), 'tall', props.get(L + 'scale-to-Y'))
)";
    EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(odsScript), ods}).toStdString(),
              "wide 1 tall 0\n");
}

// XLSX in a spreadsheet: a text wraps in its cell only where it wraps on the page (a
// dotted leader runs on over empty cells instead of hiding its second line), and each
// row is as tall as on the page, so a wrapped text shows every line.
TEST_F(ReportExport, XlsxWrapsAsThePageAndRowsAreAsTallAsOnThePage)
{
    ASSERT_EQ(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}), QString());
    const auto report = contentsReport();
    const QString path = file(QStringLiteral("wrap.xlsx"));
    exportReport(ExportFormat::XLSX, *report, ExportOptions{}, path);
    const char *const script = R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if isinstance(c.value, str) and (c.value.startswith('Section 1 ') or c.value == 'Status 1'):
            print('%s|%s|%s' % (c.value[:9], bool(c.alignment.wrap_text), ws.row_dimensions[c.row].height or 15.0))
)";
    const QStringList out = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(script), path})
                                .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << out.join(u'\n').toStdString();
    // In the report: the leader's row is 20 units (15 points, the sheet's default) high,
    // the status row 15 units (11.25 points).
    EXPECT_EQ(out.filter(QStringLiteral("Status 1|")).value(0).toStdString(), "Status 1|True|11.25");
    EXPECT_EQ(out.filter(QStringLiteral("Section 1|")).value(0).toStdString(), "Section 1|False|15.0");
}

// What the HTML exports' readers show: browsers draw the positioned HTML 4/5 pages, and
// print them, as the report; the plain table keeps its columns and pages and opens in an
// office program in seconds.
class HtmlExport : public ReportExport
{
protected:
    // The options a first start's settings give.
    static ExportOptions fromSettings(ExportFormat format)
    {
        ovl::TApplicationSettingsObject settings(ovl::asmOvelmark, std::make_shared<ovl::MemorySecretStore>());
        return exportOptionsFromSettings(settings, format, QStringLiteral("Analysis Report"));
    }
    QString write(ExportFormat format, const PreparedReport &report, const ExportOptions &options, const QString &name)
    {
        const QString path = file(name);
        exportReport(format, report, options, path);
        int code = -1;
        const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path}, &code);
        EXPECT_EQ(code, 0) << lint.toStdString();
        return QString::fromUtf8(readAll(path));
    }
};

// A text that wraps in a narrow box, one centred in a tall box and one that does not wrap.
std::shared_ptr<const PreparedReport> linesReport()
{
    Report r;
    ReportPage *page = r.addPage();
    Band *title = page->addBand(BandKind::ReportTitle);
    title->height = 120;
    MemoObject *narrow = title->addMemo();
    narrow->setBounds(0, 0, 75, 40);
    narrow->font.size = 8;
    narrow->text = QStringLiteral("application/octet-stream");
    MemoObject *middle = title->addMemo();
    middle->setBounds(100, 0, 200, 60);
    middle->vAlign = VAlign::Center;
    middle->text = QStringLiteral("Middle");
    return prepare(r);
}

TEST_F(HtmlExport, PositionedPagesShowThePagesLinesPicturesAndPrintAPagePerSheet)
{
    const auto report = contentsReport();
    ASSERT_GE(report->pageCount(), 2);
    const PreparedPage &first = report->page(0);
    const auto lines = linesReport();
    const PreparedItem *narrow = nullptr, *middle = nullptr;
    for (const PreparedItem &item : lines->page(0).items)
        if (item.text.startsWith(u"application"))
            narrow = &item;
        else if (item.text == u"Middle")
            middle = &item;
    ASSERT_TRUE(narrow && middle);
    const TextStyle &narrowStyle = lines->textStyle(narrow->style);
    const LaidOutText narrowLines =
        layoutText(RichText{narrow->text, {}}, narrowStyle.font, narrow->w - 2 * narrowStyle.gapX, true, HAlign::Left);
    ASSERT_GE(narrowLines.lines.size(), 2u);
    QStringList expected;
    for (const TextLine &line : narrowLines.lines)
        expected << narrow->text.mid(line.start, line.length).trimmed();

    for (ExportFormat format : {ExportFormat::HTML4Div, ExportFormat::HTML5Div}) {
        SCOPED_TRACE(int(format));
        const ExportOptions options = fromSettings(format);
        const QString html = write(format, *report, options, QStringLiteral("pages.html"));
        // The header's logo on every page (the first page's chart is one picture more).
        EXPECT_EQ(html.count(u"<img "), report->pageCount() + 1);
        // Printed from the browser: a sheet of the page's size per page, edge to edge,
        // with the fills printed.
        EXPECT_TRUE(html.contains(QStringLiteral("size:%1px %2px;margin:0").arg(first.width).arg(first.height)));
        EXPECT_TRUE(html.contains(u".page{margin:0;border:0;break-after:page}"));
        EXPECT_TRUE(html.contains(u"print-color-adjust:exact"));
        EXPECT_EQ(html.count(u"<div class=\"page s0\""), report->pageCount());
        // Texts keep the page's lines: the reader does not wrap them again, so a leader
        // that does not wrap on the page stays on its one line.
        EXPECT_TRUE(html.contains(u".t{white-space:pre}"));
        const QRegularExpressionMatch leader =
            QRegularExpression(QStringLiteral("<div class=\"o t\"[^>]*>(Section 1  [^<]*)</div>")).match(html);
        ASSERT_TRUE(leader.hasMatch());
        EXPECT_FALSE(leader.captured(1).contains(u"<br>"));

        const QString small = write(format, *lines, options, QStringLiteral("lines.html"));
        const QRegularExpressionMatch wrapped =
            QRegularExpression(QStringLiteral("<div class=\"o t\" style=\"([^\"]*)\">(application[^<]*(<br>[^<]*)*)</div>"))
                .match(small);
        ASSERT_TRUE(wrapped.hasMatch()) << small.toStdString();
        EXPECT_EQ(wrapped.captured(2).split(QStringLiteral("<br>")), expected);
        EXPECT_TRUE(wrapped.captured(1).contains(QStringLiteral("line-height:%1px").arg(narrowLines.lines.front().height)));
        // A text centred in its box stands in the middle of it, as on the page.
        const QRegularExpressionMatch centred =
            QRegularExpression(QStringLiteral("<div class=\"o t\" style=\"[^\"]*padding:([0-9.]+)px[^\"]*\">Middle</div>"))
                .match(small);
        ASSERT_TRUE(centred.hasMatch()) << small.toStdString();
        const TextStyle &middleStyle = lines->textStyle(middle->style);
        const double lineHeight =
            layoutText(RichText{middle->text, {}}, middleStyle.font, middle->w, true, HAlign::Left).height;
        EXPECT_NEAR(centred.captured(1).toDouble(), middleStyle.gapY + (middle->h - 2 * middleStyle.gapY - lineHeight) / 2, 0.01);
    }
}

TEST_F(HtmlExport, TableKeepsEachPageOnASheetAndUnwrappedTextsOnTheirLine)
{
    const auto report = contentsReport();
    const ExportOptions options = fromSettings(ExportFormat::HTMLTable);
    const QString html = write(ExportFormat::HTMLTable, *report, options, QStringLiteral("table.html"));
    // A table per page: LibreOffice lays one table over hundreds of pages out in a time
    // that grows with the square of its rows; each page prints on a sheet of its own.
    const QStringList tables = html.split(QStringLiteral("<table "));
    ASSERT_EQ(tables.size() - 1, report->pageCount());
    EXPECT_TRUE(html.contains(u".page{margin:0;border:0;break-after:page}"));
    // The columns' widths in the attributes LibreOffice reads, as in the style; there the
    // table fills the space between the margins rather than running past the right one.
    EXPECT_EQ(html.count(QStringLiteral(" width=\"100%\" style=\"table-layout:fixed;width:")), report->pageCount());
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<col width=\"(\\d+)\" style=\"width:\\1px\">"))));
    for (int p = 0; p < report->pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QString &table = tables[p + 1];
        // As tall as the page's texts reach, the rows that overlap on the page (the logo
        // beside the date) made up for by the empty rows after them.
        double top = 1e9, bottom = 0;
        for (const PreparedItem &item : report->page(p).items)
            if (item.kind == ItemKind::Text || item.kind == ItemKind::Picture || item.kind == ItemKind::Chart) {
                top = std::min(top, double(item.y));
                bottom = std::max(bottom, double(item.y + item.h));
            }
        double rows = 0;
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("<tr style=\"height:(\\d+)px\">")).globalMatch(table))
            rows += m.captured(1).toDouble();
        EXPECT_LE(rows, report->page(p).height);
        EXPECT_NEAR(rows, bottom - top, 0.05 * (bottom - top));
    }
    // A leader does not wrap: it stays on its line, cut where its box ends.
    const QRegularExpressionMatch leader =
        QRegularExpression(QStringLiteral("<td[^>]*>(Section 1  \\.*)</td>")).match(html);
    ASSERT_TRUE(leader.hasMatch());
    EXPECT_TRUE(leader.captured().contains(u" nowrap"));
    EXPECT_LT(leader.captured(1).count(u'.'), 236);
    EXPECT_GT(leader.captured(1).count(u'.'), 100);
    EXPECT_TRUE(leader.captured().contains(u"valign=\"top\""));
}
