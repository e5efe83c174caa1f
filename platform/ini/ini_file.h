#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace ovl {

class IniError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A section or key name as a look-up key: equal and hashed without regard to case, with
// no case-folded copy made of every name read or looked up.
struct IniName
{
    QString text;
};
bool operator==(const IniName &a, const IniName &b) noexcept;
bool sameIniName(const QString &a, const QString &b) noexcept;
size_t qHash(const IniName &name, size_t seed = 0) noexcept;

// The ".adf" settings-file form: an INI text whose sections and keys keep the order
// in which they were first written. Look-ups ignore case and the first occurrence of
// a duplicate section or key wins. Values are stored as written: no quoting, no escapes.
// Written as UTF-8 with a byte-order mark and CR LF line ends, one empty line after
// every section.
class IniFile
{
public:
    IniFile() = default;

    // Reads a file; a missing file gives an empty IniFile (not an error).
    // A UTF-8 or UTF-16 byte-order mark selects the encoding; without one, valid UTF-8
    // is UTF-8 and anything else Windows-1252 (the code page of older files), falling
    // back to Latin-1.
    static IniFile load(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    // Saves atomically: the new text goes to a temporary file in the same folder first;
    // then, when makeBackup is set, an older "<name>.bak" is deleted and the present
    // file becomes "<name>.bak" (extension replaced), and the new file takes the name.
    // On any failure the previous file is left as it was and IniError is thrown.
    void save(const QString &path, bool makeBackup = true) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal after "0x"/"0X" or "$"; anything else gives def.
    qint64 readInteger(const QString &section, const QString &key, qint64 def) const;
    // An Integer read; any value other than 0 is true.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // A number with "." or "," as its decimal separator (older files carry the
    // separator of the writer's locale); anything else, NaN or infinity gives def.
    double readFloat(const QString &section, const QString &key, double def) const;

    // Replaces the value of the first occurrence, or appends the key (and the section).
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    // One fixed form whatever the locale: at most 15 significant digits, "." as the
    // decimal separator, no decimal part for whole numbers ("10", "45123.5").
    void writeFloat(const QString &section, const QString &key, double value);

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    void clear();

private:
    // A line without "=" inside a section is kept (written back as it was) but is no key.
    struct Entry { QString key, value; bool plain = false; };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
        // A section of a few entries is searched in order: an index for each of the
        // many small sections of a long file would cost more than it saves. Past that,
        // the key maps to the index of its first entry, so that a look-up takes the same
        // time however many keys the section holds.
        static constexpr size_t kScanUpTo = 16;
        QHash<IniName, qsizetype> keyIndex;
        const Entry *find(const QString &key) const;
        Entry *find(const QString &key);
        void append(Entry e);
        void reindex();
    };
    std::vector<Section> m_sections;
    // The name to the index of its first section, so that reading a file of many
    // sections stays linear in its size.
    QHash<IniName, qsizetype> m_index;

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &appendSection(const QString &name);
    void reindex();
};

// The numbered names of a file (sections "PingServer0", "PingServer1", ... or keys
// "URLHistoryEntry0", ...), found in one pass: a list is read through the entries the
// file holds, never by counting up to a number the file states.
class IniNumberedNames
{
public:
    static IniNumberedNames ofSections(const IniFile &ini);
    static IniNumberedNames ofKeys(const IniFile &ini, const QString &section);

    // The numbers N below `limit` for which <stem>N exists (N in plain decimal, no
    // leading zeros), ascending, each once. The stem is compared without regard to case.
    std::vector<qint64> numbers(const QString &stem, qint64 limit) const;

private:
    explicit IniNumberedNames(const QStringList &names);
    QHash<QString, std::vector<qint64>> m_byStem;
};

// A list of a settings file that held more entries than is sane to read: the reader
// kept the first `kept` and the user is told.
struct IniListCut
{
    QString file;  // the file's path
    QString list;  // the list's name as the file spells it ("PingServer", "URLHistoryEntry")
    qint64 kept = 0;
};

// The backup name of a settings file: the extension replaced by ".bak".
QString backupFileName(const QString &path);

// The fixed text form of writeFloat, and the tolerant reading of readFloat
// (ok is false for text that is no finite number).
QString formatIniFloat(double value);
double parseIniFloat(const QString &text, bool *ok);

} // namespace ovl
