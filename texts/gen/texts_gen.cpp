// Build-time generator: reads the text table (one tab-separated row per text id)
// and writes the id header (enumeration plus one accessor declaration per id)
// and one source file holding the two language columns as UTF-8 literals.
// Runs on the build host; standard library only.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string id, english, german, origin;
    int line = 0;
};

[[noreturn]] void fail(const std::string &file, int line, const std::string &what)
{
    std::cerr << file << ":" << line << ": error: " << what << "\n";
    std::exit(1);
}

std::vector<std::string> splitTabs(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '\t') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Undoes the file's escapes (\n \r \t \\); any other backslash sequence is an error.
bool unescape(const std::string &in, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size())
            return false;
        switch (in[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

bool validIdentifier(const std::string &id)
{
    if (id.size() < 4 || id.compare(0, 3, "txt") != 0)
        return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// A C++ narrow literal of the UTF-8 bytes; every byte outside printable ASCII
// as a three-digit octal escape, so no escape can swallow a following digit.
std::string literal(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '?') {
            out += "\\?"; // no trigraphs
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    out += '"';
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: texts_gen <table.tsv> <out-header> <out-source>\n";
        return 2;
    }
    const std::string inName = argv[1];
    std::ifstream in(inName, std::ios::binary);
    if (!in)
        fail(inName, 0, "cannot open");

    std::vector<Row> rows;
    std::set<std::string> seen;
    std::string line;
    int lineNo = 0;
    bool header = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (header) { // first line names the columns
            header = false;
            if (line.rfind("id\t", 0) != 0)
                fail(inName, lineNo, "missing header row");
            continue;
        }
        if (line.empty())
            continue;
        if (line.back() == '\r')
            fail(inName, lineNo, "raw carriage return (write \\r)");
        auto cols = splitTabs(line);
        if (cols.size() != 4)
            fail(inName, lineNo, "expected 4 tab-separated columns, got " + std::to_string(cols.size()));
        Row r;
        r.line = lineNo;
        r.id = cols[0];
        r.origin = cols[3];
        if (!validIdentifier(r.id))
            fail(inName, lineNo, "bad text id '" + r.id + "'");
        if (!seen.insert(r.id).second)
            fail(inName, lineNo, "duplicate text id '" + r.id + "'");
        if (!unescape(cols[1], r.english) || !unescape(cols[2], r.german))
            fail(inName, lineNo, "bad escape sequence");
        rows.push_back(std::move(r));
    }
    if (rows.empty())
        fail(inName, lineNo, "no rows");

    std::ostringstream h;
    h << "// Generated from resources/texts/texts.tsv; do not edit.\n"
         "#pragma once\n\n"
         "class QString;\n\n"
         "// One id per interface text, in table order.\n"
         "enum class TextId : int {\n";
    for (const auto &r : rows)
        h << "    " << r.id << ",\n";
    h << "};\n\n"
         "inline constexpr int kTextIdCount = "
      << rows.size()
      << ";\n\n"
         "// The text of each id in the current interface language.\n";
    for (const auto &r : rows)
        h << "const QString &" << r.id << "();\n";

    std::ostringstream c;
    c << "// Generated from resources/texts/texts.tsv; do not edit.\n"
         "#include \"texts/text_ids.h\"\n"
         "#include \"texts/texts.h\"\n"
         "#include \"texts/text_data.h\"\n\n"
         "namespace ovl::texts::data {\n"
         "const int kCount = "
      << rows.size() << ";\n";
    auto column = [&](const char *name, auto get) {
        c << "const char *const " << name << "[] = {\n";
        for (const auto &r : rows)
            c << "    " << literal(get(r)) << ",\n";
        c << "};\n";
    };
    column("kIds", [](const Row &r) { return r.id; });
    column("kEnglish", [](const Row &r) { return r.english; });
    column("kGerman", [](const Row &r) { return r.german; });
    column("kOrigin", [](const Row &r) { return r.origin; });
    c << "} // namespace ovl::texts::data\n\n";
    for (const auto &r : rows)
        c << "const QString &" << r.id << "() { return ovl::texts::text(TextId::" << r.id << "); }\n";

    auto writeIfChanged = [](const std::string &name, const std::string &text) {
        std::ifstream old(name, std::ios::binary);
        std::ostringstream oldText;
        oldText << old.rdbuf();
        if (old && oldText.str() == text)
            return;
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            fail(name, 0, "cannot write");
    };
    writeIfChanged(argv[2], h.str());
    writeIfChanged(argv[3], c.str());
    return 0;
}
