#include "platform/ini/ini_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using ovl::IniError;
using ovl::IniFile;
using ovl::test::readFile;
using ovl::test::withFileSizeLimit;
using ovl::test::writeFile;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// The exact form this program writes: BOM, CR LF, one empty line after each section.
const QByteArray kCanonical = kBom +
    "[Identifier]\r\n"
    "Application=Ovelmark\r\n"
    "Vendor=Tenvoric\r\n"
    "\r\n"
    "[Ovelmark]\r\n"
    "URLHistoryEntry0=https://example.org/stra\xC3\x9F" "e?a=1&b=2\r\n"
    "Empty=\r\n"
    "HTTPConnectionTimeOut=90000\r\n"
    "\r\n"
    "[Empty]\r\n"
    "\r\n";

} // namespace

TEST(IniFile, WritesTheFixedLayoutAndRoundTripsByteForByte)
{
    IniFile ini;
    ini.writeString("Identifier", "Application", "Ovelmark");
    ini.writeString("Identifier", "Vendor", "Tenvoric");
    ini.writeString("Ovelmark", "URLHistoryEntry0", QString::fromUtf8("https://example.org/stra\xC3\x9F" "e?a=1&b=2"));
    ini.writeString("Ovelmark", "Empty", "");
    ini.writeInteger("Ovelmark", "HTTPConnectionTimeOut", 90000);
    ini.writeString("Empty", "x", "1");
    ini.deleteKey("Empty", "x");
    EXPECT_EQ(ini.toBytes(), kCanonical);

    QTemporaryDir dir;
    const QString path = dir.filePath("config.adf");
    ini.save(path);
    EXPECT_EQ(readFile(path), kCanonical);

    // Loading and writing again gives the same bytes.
    const IniFile back = IniFile::load(path);
    EXPECT_EQ(back.toBytes(), kCanonical);
    back.save(path);
    EXPECT_EQ(readFile(path), kCanonical);
}

TEST(IniFile, ReadingRules)
{
    const QByteArray text =
        "Orphan=before any section\n"
        "; a comment\r\n"
        "[ Main ]\r\n"
        "   Key  =   spaced value   \r\n"
        "key=second occurrence\r\n"
        "Tabbed=\tx\t\r"
        ";Commented=1\n"
        "NoEquals\r\n"
        "Eq=a=b\r\n"
        "\r\n"
        "[other]\r\n"
        "A=1\r\n"
        "[MAIN]\r\n"
        "Key=from the duplicate section\r\n"
        "OnlyHere=1\r\n";
    const IniFile ini = IniFile::fromBytes(text);

    EXPECT_EQ(ini.sections(), QStringList({"Main", "other"}));
    EXPECT_EQ(ini.readString("main", "KEY", "def"), "spaced value");   // first occurrence, trimmed
    EXPECT_EQ(ini.readString("Main", "Tabbed", "def"), "\tx\t");        // a lone CR ends a line; TABs stay
    EXPECT_EQ(ini.readString("Main", "Eq", "def"), "a=b");              // split at the first "="
    EXPECT_FALSE(ini.valueExists("Main", "Commented"));
    EXPECT_FALSE(ini.valueExists("Main", "NoEquals"));
    EXPECT_FALSE(ini.valueExists("Main", "OnlyHere"));                  // the second [MAIN] is not looked at
    EXPECT_FALSE(ini.valueExists("Main", "Orphan"));
    EXPECT_EQ(ini.readString("Missing", "A", "def"), "def");
    EXPECT_EQ(ini.keys("MAIN"), QStringList({"Key", "Tabbed", "Eq"}));

    // A write replaces the first occurrence only.
    IniFile w = ini;
    w.writeString("MAIN", "key", "new");
    EXPECT_EQ(w.readString("Main", "Key", ""), "new");
    const QByteArray out = w.toBytes();
    EXPECT_TRUE(out.contains("Key=new\r\nkey=second occurrence\r\n"));
    EXPECT_TRUE(out.contains("NoEquals\r\n"));
    EXPECT_FALSE(out.contains("Orphan"));
    EXPECT_FALSE(out.contains("comment"));
}

// Small sections are searched in order, larger ones through an index: look-ups give
// the same answers either way, also when a section grows or shrinks past that size.
TEST(IniFile, LookUpsAgreeForSmallAndLargeSections)
{
    for (const int keys : {3, 16, 17, 40}) {
        SCOPED_TRACE(keys);
        QByteArray text = "[S]\r\n";
        for (int i = 0; i < keys; ++i)
            text += "Key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\nPlain" +
                    QByteArray::number(i) + "\r\n";
        text += "KEY0=repeated\r\n\xC3\x84nderung=\xC3\xA4\r\n[\xC3\x9C" "bersicht]\r\nA=1\r\n";
        IniFile ini = IniFile::fromBytes(text);
        // Names outside ASCII ignore case as well.
        EXPECT_EQ(ini.readString("s", QStringLiteral("\u00E4NDERUNG"), "def"), QStringLiteral("\u00E4"));
        EXPECT_EQ(ini.readString(QStringLiteral("\u00FCBERSICHT"), "a", "def"), "1");
        EXPECT_FALSE(ini.valueExists("s", QStringLiteral("\u00E4NDERUN")));
        for (int i = 0; i < keys; ++i)
            EXPECT_EQ(ini.readString("s", QStringLiteral("kEY%1").arg(i), "def"), QStringLiteral("v%1").arg(i));
        EXPECT_EQ(ini.readString("S", "Key0", "def"), "v0"); // the first occurrence
        EXPECT_FALSE(ini.valueExists("S", "Plain0"));          // a line without "=" is no key
        EXPECT_FALSE(ini.valueExists("S", QStringLiteral("Key%1").arg(keys)));

        ini.deleteKey("S", "key0"); // both occurrences go
        EXPECT_FALSE(ini.valueExists("S", "Key0"));
        ini.writeString("S", "Added", "new");
        ini.writeString("S", QStringLiteral("KEY%1").arg(keys - 1), "changed");
        EXPECT_EQ(ini.readString("S", "added", "def"), "new");
        EXPECT_EQ(ini.readString("S", QStringLiteral("key%1").arg(keys - 1), "def"), "changed");
        EXPECT_EQ(ini.readString("S", "Key1", "def"), "v1");
    }
}

TEST(IniFile, MissingFileIsEmptyAndUnreadableFileThrows)
{
    QTemporaryDir dir;
    const IniFile ini = IniFile::load(dir.filePath("nope.adf"));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readInteger("A", "B", 7), 7);

    // A folder in place of the file cannot be read.
    QDir(dir.path()).mkdir("folder.adf");
    EXPECT_THROW(IniFile::load(dir.filePath("folder.adf")), IniError);
}

TEST(IniFile, ByteOrderMarkSelectsTheEncoding)
{
    const QString expected = QString::fromUtf8("\xE2\x82\xAC \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F");  // "€ äöü ß"

    const IniFile utf8 = IniFile::fromBytes(kBom + "[S]\r\nK=" + expected.toUtf8() + "\r\n");
    EXPECT_EQ(utf8.readString("S", "K", ""), expected);

    QByteArray utf16("\xFF\xFE");
    const QString t16 = "[S]\r\nK=" + expected + "\r\n";
    utf16.append(reinterpret_cast<const char *>(t16.utf16()), t16.size() * 2);
    EXPECT_EQ(IniFile::fromBytes(utf16).readString("S", "K", ""), expected);

    // No mark but valid UTF-8 (a hand-made file): UTF-8.
    EXPECT_EQ(IniFile::fromBytes("[S]\r\nK=" + expected.toUtf8() + "\r\n").readString("S", "K", ""), expected);

    // No mark and not UTF-8: Windows-1252, where 0x80 is the euro sign.
    const IniFile ansi = IniFile::fromBytes("[S]\r\nK=\x80 \xE4\xF6\xFC \xDF\r\nU=\x81\r\n");
    EXPECT_EQ(ansi.readString("S", "K", ""), expected);
    EXPECT_EQ(ansi.readString("S", "U", ""), QString(QChar(0x81)));

    // Whatever came in, the file goes out as UTF-8 with its mark.
    EXPECT_TRUE(ansi.toBytes().startsWith(kBom + "[S]\r\nK=" + expected.toUtf8()));
}

TEST(IniFile, IntegerBooleanAndFloatValues)
{
    struct Case { const char *value; qint64 expected; };
    const Case cases[] = {
        {"10", 10}, {"-42", -42}, {"0x15F90", 90000}, {"0X15f90", 90000}, {"$FF", 255},
        {"ten", -1}, {"", -1}, {"12,5", -1}, {"12.5", -1}, {"0x", -1}, {"1 2", -1},
        {"99999999999999999999", -1}, {"  7  ", 7},
    };
    for (const Case &c : cases) {
        const IniFile ini = IniFile::fromBytes(QByteArray("[S]\r\nK=") + c.value + "\r\n");
        EXPECT_EQ(ini.readInteger("S", "K", -1), c.expected) << c.value;
    }

    const IniFile b = IniFile::fromBytes("[S]\r\nOne=1\r\nTwo=2\r\nZero=0\r\nBad=yes\r\n");
    EXPECT_TRUE(b.readBool("S", "One", false));
    EXPECT_TRUE(b.readBool("S", "Two", false));
    EXPECT_FALSE(b.readBool("S", "Zero", true));
    EXPECT_TRUE(b.readBool("S", "Bad", true));
    EXPECT_FALSE(b.readBool("S", "Bad", false));
    EXPECT_TRUE(b.readBool("S", "Missing", true));

    IniFile f;
    f.writeFloat("S", "Date", 45123.5);
    f.writeFloat("S", "Whole", 10);
    f.writeFloat("S", "Long", 45123.541666666664);
    f.writeFloat("S", "Tiny", 0.00001);
    EXPECT_EQ(f.readString("S", "Date", ""), "45123.5");
    EXPECT_EQ(f.readString("S", "Whole", ""), "10");
    EXPECT_EQ(f.readString("S", "Long", ""), "45123.5416666667");
    EXPECT_EQ(f.readString("S", "Tiny", ""), "1E-5");
    EXPECT_DOUBLE_EQ(f.readFloat("S", "Tiny", -1), 0.00001);

    // Older files carry the writer's decimal comma; both forms read.
    const IniFile r = IniFile::fromBytes("[S]\r\nComma=45123,5\r\nDot=45123.5\r\nBad=abc\r\nInf=inf\r\n");
    EXPECT_DOUBLE_EQ(r.readFloat("S", "Comma", -1), 45123.5);
    EXPECT_DOUBLE_EQ(r.readFloat("S", "Dot", -1), 45123.5);
    EXPECT_DOUBLE_EQ(r.readFloat("S", "Bad", -1), -1);
    EXPECT_DOUBLE_EQ(r.readFloat("S", "Inf", -1), -1);
    EXPECT_DOUBLE_EQ(r.readFloat("S", "Missing", 3.5), 3.5);
}

TEST(IniFile, LineBreaksInValuesCannotAddKeysOrSections)
{
    IniFile ini;
    ini.writeString("S", "URL", "http://a/\r\n[Evil]\r\nNumberOfThreads=999");
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.sections(), QStringList({"S"}));
    EXPECT_FALSE(back.valueExists("S", "NumberOfThreads"));
    EXPECT_EQ(back.readString("S", "URL", ""), "http://a/  [Evil]  NumberOfThreads=999");
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    IniFile ini = IniFile::fromBytes("[A]\r\nx=1\r\nx=2\r\ny=3\r\n[B]\r\nz=1\r\n[a]\r\nw=1\r\n");
    ini.deleteKey("A", "X");
    EXPECT_FALSE(ini.valueExists("A", "x"));
    EXPECT_TRUE(ini.valueExists("A", "y"));
    ini.eraseSection("a");
    EXPECT_EQ(ini.sections(), QStringList({"B"}));
    ini.clear();
    EXPECT_TRUE(ini.sections().isEmpty());
}

TEST(IniFile, BackupFileName)
{
    EXPECT_EQ(ovl::backupFileName("/home/u/config.adf"), "/home/u/config.bak");
    EXPECT_EQ(ovl::backupFileName("/home/u/a.b/config"), "/home/u/a.b/config.bak");
    EXPECT_EQ(ovl::backupFileName("/home/u/x.tar.adf"), "/home/u/x.tar.bak");
    EXPECT_EQ(ovl::backupFileName("config.adf"), "config.bak");
}

TEST(IniFile, SaveRotatesTheBackup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.adf");
    const QString bak = dir.filePath("config.bak");
    IniFile ini;

    ini.writeInteger("S", "N", 1);
    ini.save(path);
    EXPECT_FALSE(QFile::exists(bak));  // nothing to keep on the first save

    ini.writeInteger("S", "N", 2);
    ini.save(path);
    ini.writeInteger("S", "N", 3);
    ini.save(path);
    EXPECT_EQ(IniFile::load(path).readInteger("S", "N", 0), 3);
    EXPECT_EQ(IniFile::load(bak).readInteger("S", "N", 0), 2);  // only the latest previous version

    ini.writeInteger("S", "N", 4);
    ini.save(path, false);
    EXPECT_EQ(IniFile::load(path).readInteger("S", "N", 0), 4);
    EXPECT_EQ(IniFile::load(bak).readInteger("S", "N", 0), 2);

    // The backup is a file of its own, not a name for the present one.
    ini.writeInteger("S", "N", 5);
    ini.save(path);
    EXPECT_EQ(IniFile::load(bak).readInteger("S", "N", 0), 4);
    writeFile(path, "changed");
    EXPECT_EQ(IniFile::load(bak).readInteger("S", "N", 0), 4);

    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"config.adf", "config.bak"}));
}

TEST(IniFile, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    IniFile ini;
    ini.writeString("S", "K", "v");

    // The folder of the target is a file: nothing can be created there.
    writeFile(dir.filePath("notafolder"), "x");
    EXPECT_THROW(ini.save(dir.filePath("notafolder/config.adf")), IniError);
    EXPECT_EQ(readFile(dir.filePath("notafolder")), "x");

    // The disk fills up while the new text is written (a file-size limit stands in
    // for a full disk; it holds for root as well).
    const QString path = dir.filePath("config.adf");
    ini.save(path);
    ini.save(path);
    const QByteArray before = readFile(path);
    const QByteArray bakBefore = readFile(dir.filePath("config.bak"));
    IniFile big;
    big.writeString("S", "K", QString(200000, QChar('x')));
    withFileSizeLimit(4096, [&] { EXPECT_THROW(big.save(path), IniError); });
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(readFile(dir.filePath("config.bak")), bakBefore);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"config.adf", "config.bak", "notafolder"}));

    // The name is taken by a folder that cannot be replaced.
    QDir(dir.path()).mkpath("busy.adf/inside");
    EXPECT_THROW(ini.save(dir.filePath("busy.adf")), IniError);
    EXPECT_TRUE(QFileInfo(dir.filePath("busy.adf/inside")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"config.adf", "config.bak", "notafolder"}));
}

TEST(IniFile, AnInterruptedSaveLeavesTheFileReadable)
{
    // A crash between writing the temporary file and renaming it leaves a stray
    // temporary beside an intact settings file; the next save does not trip over it.
    QTemporaryDir dir;
    const QString path = dir.filePath("config.adf");
    IniFile ini;
    ini.writeInteger("S", "N", 1);
    ini.save(path);
    writeFile(dir.filePath("config.adf.Ab12Cd.tmp"), "[S]\r\nN=");
    EXPECT_EQ(IniFile::load(path).readInteger("S", "N", 0), 1);
    ini.writeInteger("S", "N", 2);
    ini.save(path);
    EXPECT_EQ(IniFile::load(path).readInteger("S", "N", 0), 2);
}
