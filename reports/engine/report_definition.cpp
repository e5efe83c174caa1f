/*
 * Turns a Report into an XML definition and builds a Report back from one. Writer walks report,
 * pages, bands and objects and writes each property as an attribute through a(), which first drops
 * characters XML 1.0 cannot hold. Reader walks the same tree and rebuilds it through the model's
 * add methods, falling back to defaults where an attribute is missing. Enumerations go through the
 * shared Names tables in both directions. A band's header is stored as the position of a band
 * within its page and linked again only after the whole page is read. A wrong root, version,
 * enumeration name, object tag or malformed XML ends the read with DefinitionError.
 */
#include "reports/engine/report_definition.h"

#include "platform/io/atomic_file.h"

#include "reports/engine/data_source.h"
#include "reports/engine/report_model.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace ovl::report {

namespace {

// Name of the root element; Reader rejects input whose first element has any other name.
const QString kRoot = QStringLiteral("ovelmarkReport");
// Written as the root's "version" attribute. Reader rejects any other number; a missing attribute
// reads as 0, so it is rejected too.
constexpr int kVersion = 1;

// Enumerations by name, so a file stays readable when their order changes.
template<class E> struct Names;
// Each list must give its names in the enum's value order, one entry per enumerator. nameOf
// indexes the list by int(value), and valueOf returns E(position), so both directions depend on
// that order.
template<> struct Names<BandKind>
{
    static constexpr const char *list[] = {"pageHeader", "pageFooter", "reportTitle", "header", "masterData"};
};
template<> struct Names<HAlign>
{
    static constexpr const char *list[] = {"left", "right", "center", "block"};
};
template<> struct Names<VAlign>
{
    static constexpr const char *list[] = {"top", "bottom", "center"};
};
template<> struct Names<StretchMode>
{
    static constexpr const char *list[] = {"none", "actualHeight", "maxHeight"};
};
template<> struct Names<ObjectAlign>
{
    static constexpr const char *list[] = {"none", "left", "right", "center", "width"};
};
template<> struct Names<ShapeKind>
{
    static constexpr const char *list[] = {"rectangle", "roundRectangle", "ellipse", "triangle", "diamond"};
};
template<> struct Names<SeriesKind>
{
    static constexpr const char *list[] = {"bar", "pie"};
};
template<> struct Names<Hyperlink::Kind>
{
    static constexpr const char *list[] = {"none", "url", "anchor"};
};

// Looks up the name at the enumerator's position. For example, the third HAlign entry gives
// "center".
template<class E> QString nameOf(E value)
{
    return QString::fromLatin1(Names<E>::list[int(value)]);
}

// Compares the names exactly and case-sensitively, one after another. An empty string, which is
// what a missing attribute gives, or an unknown name throws. The whole read then fails, not just
// this field.
template<class E> E valueOf(const QString &name)
{
    int i = 0;
    for (const char *n : Names<E>::list) {
        if (name == QLatin1String(n))
            return E(i);
        ++i;
    }
    throw DefinitionError(QStringLiteral("unknown value \"%1\"").arg(name));
}

// Writes "#AARRGGBB" in lowercase hex, so opaque red becomes "#ffff0000". An invalid colour writes
// an empty string, which Reader::color turns back into an invalid QColor.
QString colorText(const QColor &c)
{
    return c.isValid() ? c.name(QColor::HexArgb) : QString();
}

// Reader::boolean treats only "1" as true, so these are the only two spellings that round-trip.
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Uses up to 15 significant digits in the shortest form: 210 writes as "210" and 12.5 as "12.5".
QString number(double d)
{
    return QString::number(d, 'g', 15);
}

// ---------------------------------------------------------------- writing

// Characters XML 1.0 cannot hold (texts may come from crawled pages) are left out.
QString clean(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Keeps tab, LF and CR, and drops every other control below 0x20 as well as U+FFFE and
        // U+FFFF. For example, "a\x01b" becomes "ab". Surrogate pairs pass through unchanged.
        if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

// Writes into a stream the caller owns. reportDefinition opens and closes the document around
// report().
class Writer
{
public:
    explicit Writer(QXmlStreamWriter &xml) : x(xml) {}

    // Writes the root attributes first, then one element per data source, then the pages.
    // Attributes must be written before any child element is started.
    void report(const Report &r)
    {
        x.writeStartElement(kRoot);
        a(QStringLiteral("version"), QString::number(kVersion));
        a(QStringLiteral("doublePass"), flag(r.options.doublePass));
        a(QStringLiteral("maxMemoryMiB"), QString::number(r.options.maxMemoryMiB));
        // A callback cannot be stored, so only the marker "code" is written. Reader does not read
        // it back.
        if (r.valueCallback)
            a(QStringLiteral("namedValues"), QStringLiteral("code"));
        // Only the source names are kept. Reader skips these elements, so a read report has no
        // sources.
        for (const auto &source : r.dataSources()) {
            x.writeEmptyElement(QStringLiteral("dataSource"));
            a(QStringLiteral("name"), source->name());
        }
        for (const auto &page : r.pages())
            writePage(*page);
        x.writeEndElement();
    }

private:
    // Every attribute value passes through clean, including names and texts.
    void a(const QString &name, const QString &value) { x.writeAttribute(name, clean(value)); }

    void writePage(const ReportPage &p)
    {
        x.writeStartElement(QStringLiteral("page"));
        a(QStringLiteral("name"), p.name);
        a(QStringLiteral("paperWidthMm"), number(p.paperWidthMm));
        a(QStringLiteral("paperHeightMm"), number(p.paperHeightMm));
        a(QStringLiteral("leftMargin"), number(p.leftMargin));
        a(QStringLiteral("topMargin"), number(p.topMargin));
        a(QStringLiteral("rightMargin"), number(p.rightMargin));
        a(QStringLiteral("bottomMargin"), number(p.bottomMargin));
        a(QStringLiteral("titleBeforeHeader"), flag(p.titleBeforeHeader));
        a(QStringLiteral("printIfEmpty"), flag(p.printIfEmpty));
        // Maps each band to its position in the page. Since C++17 the right side of = is evaluated
        // before index[...] inserts the key, so the first band gets 0, the second 1, and so on.
        std::map<const Band *, int> index;
        for (const auto &band : p.bands())
            index[band.get()] = int(index.size());
        // Bands are written in the same order they were numbered. Reader's addBand calls therefore
        // recreate the same positions.
        for (const auto &band : p.bands())
            writeBand(*band, index);
        x.writeEndElement();
    }

    void writeBand(const Band &b, const std::map<const Band *, int> &index)
    {
        x.writeStartElement(QStringLiteral("band"));
        a(QStringLiteral("kind"), nameOf(b.kind()));
        a(QStringLiteral("name"), b.name);
        a(QStringLiteral("top"), number(b.top));
        a(QStringLiteral("height"), number(b.height));
        a(QStringLiteral("stretched"), flag(b.stretched));
        writeFill(QStringLiteral("fill"), b.fill);
        a(QStringLiteral("startNewPage"), flag(b.startNewPage));
        a(QStringLiteral("printOnFirstPage"), flag(b.printOnFirstPage));
        a(QStringLiteral("allowSplit"), flag(b.allowSplit));
        a(QStringLiteral("reprintOnNewPage"), flag(b.reprintOnNewPage));
        a(QStringLiteral("printIfDetailEmpty"), flag(b.printIfDetailEmpty));
        if (b.dataSet)
            a(QStringLiteral("dataSet"), b.dataSet->name());
        // A header that is not a band of this page is not written at all, so on reading the band
        // has no header.
        if (b.header && index.count(b.header))
            a(QStringLiteral("header"), QString::number(index.at(b.header)));
        for (const auto &object : b.objects())
            writeObject(*object);
        x.writeEndElement();
    }

    // Writes an empty value when there is no brush or when the colour is invalid. Reader::fill
    // turns either case back into a default Fill.
    void writeFill(const QString &prefix, const Fill &f)
    {
        a(prefix, f.brush ? colorText(f.color) : QString());
    }

    void writeFont(const FontSpec &f)
    {
        x.writeStartElement(QStringLiteral("font"));
        a(QStringLiteral("family"), f.family);
        a(QStringLiteral("size"), number(f.size));
        a(QStringLiteral("bold"), flag(f.bold));
        a(QStringLiteral("italic"), flag(f.italic));
        a(QStringLiteral("underline"), flag(f.underline));
        a(QStringLiteral("strikeOut"), flag(f.strikeOut));
        a(QStringLiteral("color"), colorText(f.color));
        x.writeEndElement();
    }

    void writeFrame(const Frame &f)
    {
        x.writeStartElement(QStringLiteral("frame"));
        // The pen style is written as its Qt::PenStyle number, and readFrame casts it back.
        a(QStringLiteral("style"), QString::number(int(f.style)));
        // Each side becomes an empty child element named after the side. readFrame tells the sides
        // apart by that element name.
        const std::pair<const char *, const FrameLine *> sides[] = {
            {"left", &f.left}, {"top", &f.top}, {"right", &f.right}, {"bottom", &f.bottom}};
        for (const auto &[name, line] : sides) {
            x.writeEmptyElement(QLatin1String(name));
            a(QStringLiteral("visible"), flag(line->visible));
            a(QStringLiteral("color"), colorText(line->color));
            a(QStringLiteral("width"), number(line->width));
        }
        x.writeEndElement();
    }

    void writeObject(const ReportObject &o)
    {
        // Indexed by the ObjectKind value, so this order must match the enum and the tags
        // readObject checks.
        static const char *const tags[] = {"memo", "picture", "line", "shape", "chart"};
        x.writeStartElement(QLatin1String(tags[int(o.kind())]));
        a(QStringLiteral("name"), o.name);
        a(QStringLiteral("left"), number(o.left));
        a(QStringLiteral("top"), number(o.top));
        a(QStringLiteral("width"), number(o.width));
        a(QStringLiteral("height"), number(o.height));
        a(QStringLiteral("align"), nameOf(o.align));
        // An absent anchor attribute reads back as an empty string, so omitting an empty anchor
        // loses nothing.
        if (!o.anchor.isEmpty())
            a(QStringLiteral("anchor"), o.anchor);
        switch (o.kind()) {
        case ObjectKind::Memo: writeMemo(static_cast<const MemoObject &>(o)); break;
        case ObjectKind::Picture: {
            const auto &p = static_cast<const PictureObject &>(o);
            a(QStringLiteral("stretched"), flag(p.stretched));
            a(QStringLiteral("keepAspectRatio"), flag(p.keepAspectRatio));
            a(QStringLiteral("center"), flag(p.center));
            a(QStringLiteral("transparent"), flag(p.transparent));
            a(QStringLiteral("highQuality"), flag(p.highQuality));
            // The image is stored as PNG, Base64-encoded, as the text of an "image" child element.
            // A null image writes no element, and the object then reads back with its default
            // image.
            if (!p.image.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                p.image.save(&buffer, "PNG");
                x.writeTextElement(QStringLiteral("image"), QString::fromLatin1(png.toBase64()));
            }
            break;
        }
        case ObjectKind::Line: {
            const auto &l = static_cast<const LineObject &>(o);
            a(QStringLiteral("color"), colorText(l.color));
            a(QStringLiteral("lineWidth"), number(l.lineWidth));
            a(QStringLiteral("diagonal"), flag(l.diagonal));
            break;
        }
        case ObjectKind::Shape: {
            const auto &s = static_cast<const ShapeObject &>(o);
            a(QStringLiteral("shape"), nameOf(s.shape));
            a(QStringLiteral("lineColor"), colorText(s.lineColor));
            a(QStringLiteral("lineWidth"), number(s.lineWidth));
            writeFill(QStringLiteral("fill"), s.fill);
            break;
        }
        case ObjectKind::Chart: writeChart(static_cast<const ChartObject &>(o).chart); break;
        }
        x.writeEndElement();
    }

    void writeMemo(const MemoObject &m)
    {
        // Only the data set's name is written. readMemo does not restore it, so read memos are
        // unbound.
        if (m.dataSet)
            a(QStringLiteral("dataSet"), m.dataSet->name());
        if (!m.dataField.isEmpty())
            a(QStringLiteral("dataField"), m.dataField);
        a(QStringLiteral("allowExpressions"), flag(m.allowExpressions));
        a(QStringLiteral("allowHtml"), flag(m.allowHtml));
        a(QStringLiteral("hAlign"), nameOf(m.hAlign));
        a(QStringLiteral("vAlign"), nameOf(m.vAlign));
        a(QStringLiteral("wordWrap"), flag(m.wordWrap));
        a(QStringLiteral("stretchMode"), nameOf(m.stretchMode));
        // Written only when true, because a missing attribute reads as false.
        if (m.shrinkToFit)
            a(QStringLiteral("shrinkToFit"), flag(true));
        a(QStringLiteral("gapX"), number(m.gapX));
        a(QStringLiteral("gapY"), number(m.gapY));
        writeFill(QStringLiteral("fill"), m.fill);
        // As with named values, only a marker is written for per-row code. Reader ignores it.
        if (m.afterData)
            a(QStringLiteral("rowText"), QStringLiteral("code"));
        // Texts as attributes: an attribute keeps every line break as it was.
        a(QStringLiteral("text"), m.text);
        // A link of kind None writes no attributes. On reading, the absence of "link" leaves the
        // memo's default hyperlink.
        if (m.hyperlink.kind != Hyperlink::Kind::None) {
            a(QStringLiteral("link"), nameOf(m.hyperlink.kind));
            a(QStringLiteral("linkValue"), m.hyperlink.value);
        }
        writeFont(m.font);
        writeFrame(m.frame);
        if (m.highlight) {
            const Highlight &h = *m.highlight;
            x.writeStartElement(QStringLiteral("highlight"));
            // target<bool (*)(int)>() is non-null only when the std::function holds a plain
            // function pointer of exactly that type. The result is "evenLine" when that pointer is
            // Highlight::evenLine, "none" when the function is empty, and "code" for anything
            // else, such as a lambda.
            const auto *plain = h.condition.target<bool (*)(int)>();
            a(QStringLiteral("condition"), !h.condition                             ? QStringLiteral("none")
                                                          : plain && *plain == &Highlight::evenLine ? QStringLiteral("evenLine")
                                                                                                    : QStringLiteral("code"));
            a(QStringLiteral("applyFont"), flag(h.applyFont));
            a(QStringLiteral("applyFill"), flag(h.applyFill));
            a(QStringLiteral("visible"), flag(h.visible));
            writeFill(QStringLiteral("fill"), h.fill);
            writeFont(h.font);
            x.writeEndElement();
        }
    }

    // The four margins go into a single attribute, in the order top, bottom, left, right.
    // readChart expects exactly four space-separated numbers.
    void writeChart(const ChartSpec &c)
    {
        x.writeStartElement(QStringLiteral("spec"));
        a(QStringLiteral("view3D"), flag(c.view3D));
        a(QStringLiteral("legendVisible"), flag(c.legendVisible));
        a(QStringLiteral("legendMaxRows"), QString::number(c.legendMaxRows));
        a(QStringLiteral("margins"), QStringLiteral("%1 %2 %3 %4")
                                                        .arg(number(c.marginTop), number(c.marginBottom), number(c.marginLeft),
                                                             number(c.marginRight)));
        a(QStringLiteral("titleVisible"), flag(c.titleVisible));
        a(QStringLiteral("title"), c.title);
        a(QStringLiteral("titleSize"), number(c.titleSize));
        a(QStringLiteral("titleBold"), flag(c.titleBold));
        a(QStringLiteral("titleColor"), colorText(c.titleColor));
        const ChartMarks &m = c.marks;
        // After writeEmptyElement, the following attributes belong to "marks" until the next
        // element is started.
        x.writeEmptyElement(QStringLiteral("marks"));
        a(QStringLiteral("visible"), flag(m.visible));
        a(QStringLiteral("fontSize"), number(m.fontSize));
        a(QStringLiteral("fontColor"), colorText(m.fontColor));
        a(QStringLiteral("fontBold"), flag(m.fontBold));
        a(QStringLiteral("backColor"), colorText(m.backColor));
        a(QStringLiteral("frameColor"), colorText(m.frameColor));
        a(QStringLiteral("margin"), QString::number(m.margin));
        a(QStringLiteral("arrowLength"), number(m.arrowLength));
        a(QStringLiteral("arrowColor"), colorText(m.arrowColor));
        // Each series is one element holding its points in order. Labels are attributes, so their
        // line breaks survive.
        for (const ChartSeries &s : c.series) {
            x.writeStartElement(QStringLiteral("series"));
            a(QStringLiteral("kind"), nameOf(s.kind));
            for (const ChartPoint &p : s.points) {
                x.writeStartElement(QStringLiteral("point"));
                a(QStringLiteral("value"), number(p.value));
                a(QStringLiteral("color"), colorText(p.color));
                a(QStringLiteral("label"), p.label);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    }

    QXmlStreamWriter &x;
};

// ---------------------------------------------------------------- reading

class Reader
{
public:
    // Parses the whole buffer. Syntax errors stop readNextStartElement, and they are reported
    // through hasError after the walk.
    explicit Reader(const QByteArray &bytes) : x(bytes) {}

    std::unique_ptr<Report> read()
    {
        auto report = std::make_unique<Report>();
        // Moves to the first start element, skipping the XML declaration.
        if (!x.readNextStartElement() || x.name() != kRoot)
            throw DefinitionError(QStringLiteral("not a report definition"));
        if (attr(QStringLiteral("version")).toInt() != kVersion)
            throw DefinitionError(QStringLiteral("a report definition of another version"));
        // doublePass defaults to true when the attribute is absent, and maxMemoryMiB to 0.
        report->options.doublePass = boolean(QStringLiteral("doublePass"), true);
        report->options.maxMemoryMiB = attr(QStringLiteral("maxMemoryMiB")).toInt();
        // Children other than pages, such as dataSource, are skipped.
        while (x.readNextStartElement()) {
            if (x.name() == u"page")
                readPage(*report->addPage());
            else
                x.skipCurrentElement();
        }
        // Malformed XML only ends the loops early, so this check is what turns it into an error. A
        // DefinitionError thrown earlier leaves the partly built report to be freed by its
        // unique_ptr.
        if (x.hasError())
            throw DefinitionError(x.errorString());
        return report;
    }

private:
    // A missing attribute gives an empty string.
    QString attr(const QString &name) const { return x.attributes().value(name).toString(); }
    // A missing attribute gives the fallback. A present one is true only when it is "1", so "true"
    // reads as false.
    bool boolean(const QString &name, bool otherwise = false) const
    {
        return x.attributes().hasAttribute(name) ? attr(name) == u"1" : otherwise;
    }
    double real(const QString &name, double otherwise = 0) const
    {
        bool ok = false;
        const double v = attr(name).toDouble(&ok);
        return ok ? v : otherwise;
    }
    // Parses the "#AARRGGBB" text colorText writes. Empty or unparsable text gives an invalid
    // colour.
    QColor color(const QString &name) const
    {
        const QString v = attr(name);
        return v.isEmpty() ? QColor() : QColor::fromString(v);
    }
    // A valid colour turns the brush on with that colour; anything else gives Fill{}.
    Fill fill(const QString &name) const
    {
        const QColor c = color(name);
        return c.isValid() ? Fill{true, c} : Fill{};
    }

    // Missing page attributes fall back to a 210 by 297 mm page with 10 mm margins.
    void readPage(ReportPage &p)
    {
        p.name = attr(QStringLiteral("name"));
        p.paperWidthMm = real(QStringLiteral("paperWidthMm"), 210);
        p.paperHeightMm = real(QStringLiteral("paperHeightMm"), 297);
        p.leftMargin = real(QStringLiteral("leftMargin"), 10);
        p.topMargin = real(QStringLiteral("topMargin"), 10);
        p.rightMargin = real(QStringLiteral("rightMargin"), 10);
        p.bottomMargin = real(QStringLiteral("bottomMargin"), 10);
        p.titleBeforeHeader = boolean(QStringLiteral("titleBeforeHeader"), true);
        p.printIfEmpty = boolean(QStringLiteral("printIfEmpty"), true);
        // Pairs of (band, header position) are collected here. They are linked after the loop
        // because a header may name a band that has not been read yet.
        std::vector<std::pair<Band *, int>> headers;
        while (x.readNextStartElement()) {
            if (x.name() != u"band") {
                x.skipCurrentElement();
                continue;
            }
            // Throws when the kind is missing or unknown.
            Band *b = p.addBand(valueOf<BandKind>(attr(QStringLiteral("kind"))));
            b->name = attr(QStringLiteral("name"));
            b->top = real(QStringLiteral("top"));
            b->height = real(QStringLiteral("height"));
            b->stretched = boolean(QStringLiteral("stretched"));
            b->fill = fill(QStringLiteral("fill"));
            b->startNewPage = boolean(QStringLiteral("startNewPage"));
            b->printOnFirstPage = boolean(QStringLiteral("printOnFirstPage"), true);
            b->allowSplit = boolean(QStringLiteral("allowSplit"), true);
            b->reprintOnNewPage = boolean(QStringLiteral("reprintOnNewPage"));
            b->printIfDetailEmpty = boolean(QStringLiteral("printIfDetailEmpty"));
            if (x.attributes().hasAttribute(QStringLiteral("header")))
                headers.emplace_back(b, attr(QStringLiteral("header")).toInt());
            // Every child element of a band is taken as an object. readObject consumes each one up
            // to its end element.
            while (x.readNextStartElement())
                readObject(*b);
        }
        // A position outside the page's bands is ignored, and that band is left without a header.
        for (const auto &[band, index] : headers)
            if (index >= 0 && size_t(index) < p.bands().size())
                band->header = p.bands()[size_t(index)].get();
    }

    // Called with the reader on a "font" start element. skipCurrentElement then moves to its end,
    // so the caller's loop continues with the next sibling.
    FontSpec readFont()
    {
        FontSpec f;
        f.family = attr(QStringLiteral("family"));
        f.size = real(QStringLiteral("size"), 10);
        f.bold = boolean(QStringLiteral("bold"));
        f.italic = boolean(QStringLiteral("italic"));
        f.underline = boolean(QStringLiteral("underline"));
        f.strikeOut = boolean(QStringLiteral("strikeOut"));
        f.color = color(QStringLiteral("color"));
        x.skipCurrentElement();
        return f;
    }

    Frame readFrame()
    {
        Frame f;
        // A missing style reads as 0, which is Qt::NoPen.
        f.style = Qt::PenStyle(attr(QStringLiteral("style")).toInt());
        while (x.readNextStartElement()) {
            // Any child element that is not left, top or right is applied to the bottom side.
            FrameLine *line = x.name() == u"left"    ? &f.left
                              : x.name() == u"top"   ? &f.top
                              : x.name() == u"right" ? &f.right
                                                     : &f.bottom;
            line->visible = boolean(QStringLiteral("visible"));
            line->color = color(QStringLiteral("color"));
            line->width = real(QStringLiteral("width"), 1);
            x.skipCurrentElement();
        }
        return f;
    }

    // Called on an object's start element. Unlike the other levels, an unknown tag here throws
    // instead of being skipped.
    void readObject(Band &band)
    {
        ReportObject *o = nullptr;
        const QStringView tag = x.name();
        if (tag == u"memo")
            o = band.addMemo();
        else if (tag == u"picture")
            o = band.addPicture();
        else if (tag == u"line")
            o = band.addLine();
        else if (tag == u"shape")
            o = band.addShape();
        else if (tag == u"chart")
            o = band.addChart();
        else
            throw DefinitionError(QStringLiteral("unknown object \"%1\"").arg(tag));
        o->name = attr(QStringLiteral("name"));
        // Missing bounds read as 0.
        o->setBounds(real(QStringLiteral("left")), real(QStringLiteral("top")), real(QStringLiteral("width")),
                     real(QStringLiteral("height")));
        // align must be present and known, or the read fails.
        o->align = valueOf<ObjectAlign>(attr(QStringLiteral("align")));
        o->anchor = attr(QStringLiteral("anchor"));
        switch (o->kind()) {
        // readMemo consumes the memo's children itself, so this returns without the skip below.
        case ObjectKind::Memo: readMemo(*static_cast<MemoObject *>(o)); return;
        case ObjectKind::Picture: {
            auto *p = static_cast<PictureObject *>(o);
            p->stretched = boolean(QStringLiteral("stretched"), true);
            p->keepAspectRatio = boolean(QStringLiteral("keepAspectRatio"), true);
            p->center = boolean(QStringLiteral("center"));
            p->transparent = boolean(QStringLiteral("transparent"), true);
            p->highQuality = boolean(QStringLiteral("highQuality"), true);
            while (x.readNextStartElement()) {
                if (x.name() == u"image")
                    p->image = QImage::fromData(QByteArray::fromBase64(x.readElementText().toLatin1()), "PNG");
                else
                    x.skipCurrentElement();
            }
            return;
        }
        case ObjectKind::Line: {
            auto *l = static_cast<LineObject *>(o);
            l->color = color(QStringLiteral("color"));
            l->lineWidth = real(QStringLiteral("lineWidth"), 1);
            l->diagonal = boolean(QStringLiteral("diagonal"));
            // Lines and shapes have no children of their own. The skip after the switch moves the
            // reader past their end element.
            break;
        }
        case ObjectKind::Shape: {
            auto *s = static_cast<ShapeObject *>(o);
            s->shape = valueOf<ShapeKind>(attr(QStringLiteral("shape")));
            s->lineColor = color(QStringLiteral("lineColor"));
            s->lineWidth = real(QStringLiteral("lineWidth"), 1);
            s->fill = fill(QStringLiteral("fill"));
            break;
        }
        case ObjectKind::Chart:
            while (x.readNextStartElement()) {
                if (x.name() == u"spec")
                    readChart(static_cast<ChartObject *>(o)->chart);
                else
                    x.skipCurrentElement();
            }
            return;
        }
        // Positions the reader on this object's end element, so the band loop's next
        // readNextStartElement finds the next object.
        x.skipCurrentElement();
    }

    void readMemo(MemoObject &m)
    {
        // dataField is read, but no data set is bound.
        m.dataField = attr(QStringLiteral("dataField"));
        m.allowExpressions = boolean(QStringLiteral("allowExpressions"), true);
        m.allowHtml = boolean(QStringLiteral("allowHtml"));
        // hAlign, vAlign and stretchMode must all be present and known, or the read fails.
        m.hAlign = valueOf<HAlign>(attr(QStringLiteral("hAlign")));
        m.vAlign = valueOf<VAlign>(attr(QStringLiteral("vAlign")));
        m.wordWrap = boolean(QStringLiteral("wordWrap"), true);
        m.stretchMode = valueOf<StretchMode>(attr(QStringLiteral("stretchMode")));
        m.shrinkToFit = boolean(QStringLiteral("shrinkToFit"));
        m.gapX = real(QStringLiteral("gapX"), 2);
        m.gapY = real(QStringLiteral("gapY"), 1);
        m.fill = fill(QStringLiteral("fill"));
        m.text = attr(QStringLiteral("text"));
        if (x.attributes().hasAttribute(QStringLiteral("link")))
            m.hyperlink = {valueOf<Hyperlink::Kind>(attr(QStringLiteral("link"))), attr(QStringLiteral("linkValue"))};
        while (x.readNextStartElement()) {
            if (x.name() == u"font") {
                m.font = readFont();
            } else if (x.name() == u"frame") {
                m.frame = readFrame();
            } else if (x.name() == u"highlight") {
                Highlight h;
                // Only "evenLine" restores a condition; "none" and "code" leave it empty.
                if (attr(QStringLiteral("condition")) == u"evenLine")
                    h.condition = &Highlight::evenLine;
                h.applyFont = boolean(QStringLiteral("applyFont"), true);
                h.applyFill = boolean(QStringLiteral("applyFill"), true);
                h.visible = boolean(QStringLiteral("visible"), true);
                h.fill = fill(QStringLiteral("fill"));
                while (x.readNextStartElement()) {
                    if (x.name() == u"font")
                        h.font = readFont();
                    else
                        x.skipCurrentElement();
                }
                // A condition that was code cannot come back: the look is kept unused.
                if (h.condition)
                    m.highlight = h;
            } else {
                x.skipCurrentElement();
            }
        }
    }

    // Called on the "spec" start element. Its children, marks and series, are read in the loop
    // below.
    void readChart(ChartSpec &c)
    {
        c.view3D = boolean(QStringLiteral("view3D"));
        c.legendVisible = boolean(QStringLiteral("legendVisible"), true);
        // A missing value reads as 0, not the ChartSpec default of 100.
        c.legendMaxRows = attr(QStringLiteral("legendMaxRows")).toInt();
        // Anything other than exactly four parts leaves the margins as they were. For example, "0
        // 0 5 5" sets left and right to 5, and an unparsable part becomes 0.
        const QStringList margins = attr(QStringLiteral("margins")).split(u' ');
        if (margins.size() == 4) {
            c.marginTop = margins[0].toDouble();
            c.marginBottom = margins[1].toDouble();
            c.marginLeft = margins[2].toDouble();
            c.marginRight = margins[3].toDouble();
        }
        c.titleVisible = boolean(QStringLiteral("titleVisible"));
        c.title = attr(QStringLiteral("title"));
        c.titleSize = real(QStringLiteral("titleSize"), 9);
        c.titleBold = boolean(QStringLiteral("titleBold"), true);
        c.titleColor = color(QStringLiteral("titleColor"));
        // Any series the new chart object starts with is dropped, so only the file's series
        // remain.
        c.series.clear();
        while (x.readNextStartElement()) {
            if (x.name() == u"marks") {
                ChartMarks &m = c.marks;
                m.visible = boolean(QStringLiteral("visible"), true);
                m.fontSize = real(QStringLiteral("fontSize"), 8);
                // Missing mark colours read as invalid colours, not the ChartMarks defaults. A
                // missing margin reads as 0.
                m.fontColor = color(QStringLiteral("fontColor"));
                m.fontBold = boolean(QStringLiteral("fontBold"), true);
                m.backColor = color(QStringLiteral("backColor"));
                m.frameColor = color(QStringLiteral("frameColor"));
                m.margin = attr(QStringLiteral("margin")).toInt();
                m.arrowLength = real(QStringLiteral("arrowLength"), 10);
                m.arrowColor = color(QStringLiteral("arrowColor"));
                x.skipCurrentElement();
            } else if (x.name() == u"series") {
                ChartSeries s;
                s.kind = valueOf<SeriesKind>(attr(QStringLiteral("kind")));
                // Every child of a series is read as a point, whatever its tag.
                while (x.readNextStartElement()) {
                    ChartPoint p;
                    p.value = real(QStringLiteral("value"));
                    p.color = color(QStringLiteral("color"));
                    p.label = attr(QStringLiteral("label"));
                    x.skipCurrentElement();
                    s.points.push_back(p);
                }
                c.series.push_back(s);
            } else {
                x.skipCurrentElement();
            }
        }
    }

    QXmlStreamReader x;
};

} // namespace

// The stream writer appends UTF-8 text to bytes. Auto-formatting puts each element on its own
// indented line.
QByteArray reportDefinition(const Report &report)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    Writer(xml).report(report);
    xml.writeEndDocument();
    return bytes;
}

void saveReportDefinition(const Report &report, const QString &path)
{
    AtomicFile file(path);
    const QByteArray bytes = reportDefinition(report);
    // The steps run in order and stop at the first failure; a short write also counts as a
    // failure. The message holds the path in native form on its first line and the file's error
    // text on the second.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit())
        throw DefinitionError(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

// A DefinitionError from any level of the walk propagates to the caller.
std::unique_ptr<Report> readReportDefinition(const QByteArray &bytes)
{
    return Reader(bytes).read();
}

} // namespace ovl::report
