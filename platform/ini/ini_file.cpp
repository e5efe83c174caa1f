/*
 * Reads, edits and writes settings files made of "[section]" headers and "key=value" lines.
 * fromBytes works out the encoding (a byte-order mark, else UTF-8 when the bytes are valid UTF-8,
 * else Windows-1252), splits the text into lines and gathers each section's entries. toBytes
 * writes them back as marked UTF-8 with CR LF line ends, and save swaps the file in through a
 * temporary file with an optional backup. Sections are looked up through m_index, and keys through
 * each section's keyIndex once it holds more than kScanUpTo entries. Both map a case-insensitive
 * IniName to the position of its first occurrence, so any step that removes or moves entries must
 * be followed by reindex().
 */
#include "platform/ini/ini_file.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ovl {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five bytes it leaves
// undefined keep their Latin-1 meaning.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte becomes exactly one UTF-16 unit, so the string is sized once and filled in place;
// outside 0x80..0x9F a byte is its own Latin-1 code point.
QString decodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

// A mark is tested first and cut off before decoding; for example, "FF FE 41 00" decodes as
// UTF-16LE to "A".
QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringDecoder::Utf8);
        return dec(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec(bytes.mid(2));
    }
    // Without a mark: text that is valid UTF-8 is UTF-8 (hand-made files and other
    // writers leave the mark out); the 8-bit text of older files almost never is.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The Stateless flag makes hasError() describe this call alone; "caf\xE9" is not valid UTF-8,
    // so it goes to Windows-1252 and reads as "café".
    const QString asUtf8 = utf8(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return decodeCp1252(bytes);
}

// This covers TAB, CR, LF and NUL as well as the space.
bool isBlank(QChar c)
{
    // Delphi-style trimming: every control character and the blank.
    return c.unicode() <= 0x20;
}

// The settings files drop only blanks at the ends of a line and around its "=": a
// TAB is a value (a CSV delimiter).
// Views, so that reading a file copies each key and value once.
QStringView trimmedBlanks(QStringView s)
{
    // Only U+0020 is removed, so " a\t " becomes "a\t": trimming from the end stops at the TAB.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// Used for section names and by trimmed(), so "[\tMain ]" names the section "Main".
QStringView trimmedView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

QString trimmed(const QString &s)
{
    return trimmedView(s).toString();
}

// A value or key may never carry a line break: it would end the line and let the
// rest of the text turn into keys or sections of its own.
QString oneLine(const QString &s)
{
    // A string without breaks is returned as it is; otherwise CR and LF are replaced one by one,
    // so "a\r\nb" becomes "a  b" with two spaces.
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString r = s;
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

// Blanks are trimmed, then one optional sign, then an optional "0x" or "$" hex prefix, then only
// digits of that base. " -$1F " gives -31; "", "-", "0x", "1.5" and "12abc" all return false and
// leave *out alone.
bool parseInteger(const QString &text, qint64 *out)
{
    QString s = trimmed(text);
    bool neg = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        neg = s[0] == QLatin1Char('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    } else if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    }
    if (s.isEmpty())
        return false;
    // Only ASCII digits pass, so digits of other scripts fail here instead of reaching toLongLong.
    for (QChar c : s) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128
                                   : (c.unicode() < 128 && std::isxdigit(c.toLatin1()));
        if (!ok)
            return false;
    }
    bool ok = false;
    // A magnitude beyond the qint64 range makes toLongLong report failure, so the caller falls
    // back to its default.
    const qint64 v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    *out = neg ? -v : v;
    return true;
}

// Used on the folder after the rename, so that the new directory entry reaches the disk.
void syncAndClose(int fd)
{
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// NaN and the infinities are written as "0". Up to 15 significant digits; 'g' picks fixed or
// exponent form.
QString formatIniFloat(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    // "1e-05" -> "1E-5": one compact exponent form.
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    // Example: "1e-05" splits into "1" and "-05", the sign is noted and leading zeros dropped (one
    // digit is always kept), giving "1E-5"; "1e+20" gives "1E20".
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        bool neg = exp.startsWith(QLatin1Char('-'));
        if (exp.startsWith(QLatin1Char('-')) || exp.startsWith(QLatin1Char('+')))
            exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

// A comma counts as the decimal separator only when there is no dot: "3,5" reads as 3.5, while
// "1.000,5" keeps its comma and fails the check below. Failure returns 0.0 with *ok false, and ok
// may be null.
double parseIniFloat(const QString &text, bool *ok)
{
    QString s = trimmed(text);
    if (!s.contains(QLatin1Char('.')))
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    double v = 0;
    // Only plain decimal forms: digits, one separator, an optional exponent.
    bool plain = !s.isEmpty();
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E')) {
            plain = false;
            break;
        }
    }
    if (plain)
        v = s.toDouble(&good);
    // Catches a result that came out infinite, such as from "1e999".
    if (good && !std::isfinite(v))
        good = false;
    if (ok) *ok = good;
    return good ? v : 0.0;
}

// The last extension of the file name becomes ".bak" and the folder part is kept as given:
// "/etc/app/main.ini" gives "/etc/app/main.bak", "notes" gives "notes.bak", and ".profile" gives
// ".profile.bak", because a dot at position 0 is not taken as an extension.
QString backupFileName(const QString &path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    return folder + base + QStringLiteral(".bak");
}

// A file that does not exist loads as an empty IniFile; failing to open or read an existing one
// throws IniError.
IniFile IniFile::load(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return IniFile();
    if (!f.open(QIODevice::ReadOnly))
        throw IniError("cannot open settings file " + path.toStdString() + ": " + f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw IniError("cannot read settings file " + path.toStdString() + ": " + f.errorString().toStdString());
    return fromBytes(bytes);
}

// Lines end at CR, LF or CR LF and lose spaces at both ends; empty lines and ";" lines are
// skipped, and lines before the first section are dropped. A line without "=" is kept as a plain
// entry and written back unchanged. A repeated section header makes a second Section; lookups find
// the first.
IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    const QString decoded = decodeText(bytes);
    const QStringView text(decoded);
    Section *current = nullptr;
    // A section's entries are gathered here first and then moved into the section at
    // their final size: growing every small section's list step by step costs more
    // than the rest of the reading.
    std::vector<Entry> pending;
    // flush() must run before appendSection: the push_back there can move every earlier Section,
    // so current is only used while it points at the last one.
    auto flush = [&] {
        if (!current)
            return;
        current->entries.reserve(current->entries.size() + pending.size());
        for (Entry &e : pending)
            current->append(std::move(e));
        pending.clear();
    };
    // One section per "[" at a line start: made room for at once, not grown step by step.
    ini.m_sections.reserve(size_t(text.count(u"\n[")) + 1);
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // Testing pos <= n reads a last line that has no line end; "a\r\nb" yields "a" (pos becomes
    // 3), then "b" (pos becomes 5), and the loop ends.
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = trimmedBlanks(text.mid(pos, end - pos));
        // CR LF is taken as one break, so pos moves past both characters.
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            pos = end + 2;
        else
            pos = end + 1;

        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A line opening with "[" but not closing with "]" falls through and becomes an entry;
        // "[]" makes a section with an empty name.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            flush();
            current = &ini.appendSection(trimmedView(line.mid(1, line.size() - 2)).toString());
            continue;
        }
        if (!current)
            continue; // lines before the first section
        // Only the first "=" splits the line, so "a=b=c" has key "a" and value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Entry e;
        if (eq < 0) {
            e.key = line.toString();
            e.plain = true;
        } else {
            e.key = trimmedBlanks(line.left(eq)).toString();
            e.value = trimmedBlanks(line.mid(eq + 1)).toString();
        }
        pending.push_back(std::move(e));
    }
    flush();
    return ini;
}

// Each section is written as its header, its entries and one blank line, all ending in CR LF.
// Plain entries carry no "=". The UTF-8 mark goes first, and decodeText removes it again on
// reading.
QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries) {
            text += e.key;
            if (!e.plain)
                text += QLatin1Char('=') + e.value;
            text += QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The order matters: the data is written and synced under a temporary name, the old file is linked
// or copied to the backup, and only then does rename put the new file in place, so the target name
// always points to a whole file. Any throw before the rename removes the temporary file through
// auto-removal.
void IniFile::save(const QString &path, bool makeBackup) const
{
    const QByteArray data = toBytes();
    const QFileInfo target(path);
    const QString folder = target.absolutePath();

    // 1. The new text goes into a temporary file beside the target.
    QTemporaryFile tmp(folder + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX.tmp"));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        throw IniError("cannot create a temporary file in " + folder.toStdString() + ": " +
                       tmp.errorString().toStdString());
    qint64 written = 0;
    // write may store fewer bytes than asked, so the loop goes on from where it stopped; a zero or
    // negative count is an error.
    while (written < data.size()) {
        const qint64 w = tmp.write(data.constData() + written, data.size() - written);
        if (w <= 0)
            throw IniError("cannot write settings file " + path.toStdString() + ": " + tmp.errorString().toStdString());
        written += w;
    }
    // The data must be on disk before the rename makes it visible under the target name.
    if (!tmp.flush() || ::fsync(tmp.handle()) != 0)
        throw IniError("cannot write settings file " + path.toStdString() + ": " + tmp.errorString().toStdString());
    tmp.close();

    const QByteArray nativeTarget = QFile::encodeName(target.absoluteFilePath());

    // 2. The present file becomes the backup. A hard link keeps the present file in
    //    place until the new one replaces it; where links are not possible, a copy.
    //    A failed backup does not stop the save.
    if (makeBackup && target.exists() && target.isFile()) {
        const QString bak = backupFileName(target.absoluteFilePath());
        // The backup name can equal the target, as for "x.bak"; linking a file onto itself is then
        // skipped.
        if (bak != target.absoluteFilePath()) {
            const QByteArray nativeBak = QFile::encodeName(bak);
            ::unlink(nativeBak.constData());
            if (::link(nativeTarget.constData(), nativeBak.constData()) != 0)
                QFile::copy(target.absoluteFilePath(), bak);
        }
    }

    // 3. The new file takes the name in one step: the previous one is replaced whole.
    const QByteArray nativeTmp = QFile::encodeName(tmp.fileName());
    if (::rename(nativeTmp.constData(), nativeTarget.constData()) != 0) {
        const int err = errno;
        throw IniError("cannot replace settings file " + path.toStdString() + ": " + std::strerror(err));
    }
    // The temporary name no longer exists after the rename; turning auto-removal off keeps the
    // destructor from acting on it.
    tmp.setAutoRemove(false);
    // Syncing the folder makes the rename itself last; when the folder cannot be opened, this step
    // is skipped.
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0)
        syncAndClose(dfd);
}

namespace {

// The first occurrence of a name wins, as the files' readers have always had it.
void insertFirst(QHash<IniName, qsizetype> &index, IniName name, qsizetype at)
{
    // A later duplicate stays in the list and is written out, but lookups by name never reach it.
    const auto it = index.find(name);
    if (it == index.end())
        index.insert(std::move(name), at);
}

} // namespace

bool operator==(const IniName &a, const IniName &b) noexcept
{
    // Must agree with qHash: both fold ASCII letters the same way, so equal names land in the same
    // bucket.
    return sameIniName(a.text, b.text);
}

bool sameIniName(const QString &a, const QString &b) noexcept
{
    // ASCII names, all that our files hold, compare here; anything else as Qt folds it.
    const qsizetype n = a.size();
    // Fast path: names of equal length are compared with ASCII case folding inline, and the first
    // non-ASCII character hands over to Qt's comparison; all-ASCII names of different lengths can
    // never match.
    if (n == b.size()) {
        const QChar *p = a.constData(), *q = b.constData();
        qsizetype i = 0;
        for (; i < n; ++i) {
            char16_t x = p[i].unicode(), y = q[i].unicode();
            if (x >= 0x80 || y >= 0x80)
                break;
            if (x >= 'A' && x <= 'Z')
                x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z')
                y += 'a' - 'A';
            if (x != y)
                return false;
        }
        if (i == n)
            return true;
    } else if (QtPrivate::isAscii(QStringView(a)) && QtPrivate::isAscii(QStringView(b))) {
        return false;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

size_t qHash(const IniName &name, size_t seed) noexcept
{
    // FNV-1a over the case-folded code points; ASCII, all the names our files use, without
    // a table look-up.
    size_t h = 1469598103934665603ULL ^ seed;
    // Folding here matches sameIniName's ASCII path, and surrogate pairs are joined so that a code
    // point outside the BMP is case-folded whole.
    const QChar *p = name.text.constData();
    const qsizetype n = name.text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), p[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

const IniFile::Entry *IniFile::Section::find(const QString &key) const
{
    // Small sections are scanned without an index. Above kScanUpTo the keyIndex kept by append and
    // reindex answers instead. Both ways return the first non-plain match.
    if (entries.size() <= kScanUpTo) {
        for (const Entry &e : entries)
            if (!e.plain && sameIniName(e.key, key))
                return &e;
        return nullptr;
    }
    const auto it = keyIndex.constFind(IniName{key});
    return it == keyIndex.constEnd() ? nullptr : &entries[size_t(it.value())];
}

IniFile::Entry *IniFile::Section::find(const QString &key)
{
    // The const lookup is reused; the returned pointer refers into this non-const section.
    return const_cast<Entry *>(std::as_const(*this).find(key));
}

void IniFile::Section::append(Entry e)
{
    entries.push_back(std::move(e));
    // The index is first built when the section grows past kScanUpTo, covering every earlier
    // entry; after that each new non-plain entry is added one at a time.
    if (entries.size() == kScanUpTo + 1) {
        reindex();
    } else if (entries.size() > kScanUpTo + 1 && !entries.back().plain) {
        insertFirst(keyIndex, IniName{entries.back().key}, qsizetype(entries.size() - 1));
    }
}

void IniFile::Section::reindex()
{
    // Cleared first; at or below the threshold it stays empty because find() scans.
    keyIndex.clear();
    if (entries.size() <= kScanUpTo)
        return;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].plain)
            insertFirst(keyIndex, IniName{entries[i].key}, qsizetype(i));
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The pointer refers into m_sections and becomes invalid after appendSection, eraseSection or
    // clear.
    const auto it = m_index.constFind(IniName{name});
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(it.value())];
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    const auto it = m_index.constFind(IniName{name});
    return it == m_index.constEnd() ? nullptr : &m_sections[size_t(it.value())];
}

IniFile::Section &IniFile::appendSection(const QString &name)
{
    // A duplicate name is still appended, but the index keeps pointing to the earlier section.
    insertFirst(m_index, IniName{name}, qsizetype(m_sections.size()));
    m_sections.push_back(Section{name, {}, {}});
    return m_sections.back();
}

void IniFile::reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        insertFirst(m_index, IniName{m_sections[i].name}, qsizetype(i));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && s->find(key);
}

QStringList IniFile::sections() const
{
    QStringList out;
    // Each name appears once in file order, spelled as at its first occurrence: a later duplicate
    // is skipped because the lookup returns a different section.
    for (const Section &s : m_sections)
        if (findSection(s.name) == &s)
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const Section *s = findSection(section);
    if (!s)
        return out;
    for (const Entry &e : s->entries)
        if (!e.plain && s->find(e.key) == &e)
            out << e.key;
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? s->find(key) : nullptr;
    return e ? e->value : def;
}

qint64 IniFile::readInteger(const QString &section, const QString &key, qint64 def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? s->find(key) : nullptr;
    // A missing key or a value parseInteger rejects gives def; "$10" reads as 16.
    if (!e)
        return def;
    qint64 v = 0;
    return parseInteger(e->value, &v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero integer is true; words such as "yes" fail to parse and give def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    // A missing key, or a value that is not a plain decimal, gives def.
    if (!valueExists(section, key))
        return def;
    bool ok = false;
    const double v = parseIniFloat(readString(section, key, QString()), &ok);
    return ok ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Keys and new section names are trimmed of blanks and line breaks; values lose only line
    // breaks.
    const QString k = trimmed(oneLine(key));
    const QString v = oneLine(value);
    Section *s = findSection(section);
    if (!s)
        s = &appendSection(trimmed(oneLine(section)));
    // An existing key keeps its place and its spelling; only its value changes.
    if (Entry *e = s->find(k)) {
        e->value = v;
        return;
    }
    s->append(Entry{k, v, false});
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    // "1" and "0" read back through readBool.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, formatIniFloat(value));
}

void IniFile::eraseSection(const QString &section)
{
    // Every section with this name is removed, duplicates included; the positions shift, so the
    // index is rebuilt.
    std::erase_if(m_sections, [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    reindex();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    // Only the first section with this name is searched, but every matching key in it goes; plain
    // lines stay, and the key index is rebuilt since positions shift.
    std::erase_if(s->entries, [&](const Entry &e) { return !e.plain && e.key.compare(key, Qt::CaseInsensitive) == 0; });
    s->reindex();
}

IniNumberedNames::IniNumberedNames(const QStringList &names)
{
    // Each name is split into a stem and trailing ASCII digits: "Entry12" goes under the
    // case-folded stem "entry" as 12. Names with no digits or only digits are skipped.
    for (const QString &name : names) {
        qsizetype start = name.size();
        while (start > 0 && name[start - 1].isDigit() && name[start - 1].unicode() < 128)
            --start;
        const qsizetype digits = name.size() - start;
        // At most 18 digits fit in qint64 (999,999,999,999,999,999), so toLongLong cannot overflow
        // here.
        if (digits == 0 || digits > 18 || start == 0)
            continue;
        if (digits > 1 && name[start] == QLatin1Char('0'))
            continue; // "Entry007" is not what a writer of ours makes for 7
        bool ok = false;
        const qint64 n = name.mid(start).toLongLong(&ok);
        if (ok)
            m_byStem[name.left(start).toCaseFolded()].push_back(n);
    }
    for (auto it = m_byStem.begin(); it != m_byStem.end(); ++it) {
        std::vector<qint64> &v = it.value();
        // Sorted and deduplicated per stem, so "Entry3" and "ENTRY3" count once, and numbers() can
        // use lower_bound.
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
}

IniNumberedNames IniNumberedNames::ofSections(const IniFile &ini)
{
    return IniNumberedNames(ini.sections());
}

IniNumberedNames IniNumberedNames::ofKeys(const IniFile &ini, const QString &section)
{
    return IniNumberedNames(ini.keys(section));
}

std::vector<qint64> IniNumberedNames::numbers(const QString &stem, qint64 limit) const
{
    // The stem matches without regard to case; numbers below limit come back in ascending order,
    // so with {1, 3, 7} and a limit of 7 the result is {1, 3}.
    const auto it = m_byStem.constFind(stem.toCaseFolded());
    if (it == m_byStem.constEnd())
        return {};
    const std::vector<qint64> &all = it.value();
    return std::vector<qint64>(all.begin(), std::lower_bound(all.begin(), all.end(), limit));
}

void IniFile::clear()
{
    // Both go together, because the index holds positions in m_sections.
    m_sections.clear();
    m_index.clear();
}

} // namespace ovl
