#pragma once
// Fills the placeholders of a table text: %s (text), %d / %i / %u (integer),
// %x (hexadecimal), %f / %e / %g / %n / %m (numbers; %n with thousand
// separators), %p, with the optional index ("%1:s"), left alignment ("-"),
// width and precision ("%.2n") and "*" for a width or precision taken from
// the arguments. "%%" is a percent sign.
// Never fails: a placeholder without an argument stays as written, an
// argument of another kind is converted, surplus arguments are ignored.
// Separators of %f, %n and %m come from the default QLocale.

#include "texts/text_ids.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace ovl::texts {

class FormatArg {
public:
    enum Kind { Int, UInt, Double, Text };
    FormatArg(int v) : m_kind(Int), m_int(v) {}
    FormatArg(long v) : m_kind(Int), m_int(v) {}
    FormatArg(long long v) : m_kind(Int), m_int(v) {}
    FormatArg(unsigned v) : m_kind(UInt), m_uint(v) {}
    FormatArg(unsigned long v) : m_kind(UInt), m_uint(v) {}
    FormatArg(unsigned long long v) : m_kind(UInt), m_uint(v) {}
    FormatArg(double v) : m_kind(Double), m_double(v) {}
    FormatArg(const QString &v) : m_kind(Text), m_text(v) {}
    FormatArg(const char *v) : m_kind(Text), m_text(QString::fromUtf8(v)) {}

    Kind kind() const { return m_kind; }
    std::int64_t toInt() const;
    std::uint64_t toUInt() const;
    double toDouble() const;
    QString toText() const;

private:
    Kind m_kind;
    std::int64_t m_int = 0;
    std::uint64_t m_uint = 0;
    double m_double = 0;
    QString m_text;
};

// The text of id in the current language with its placeholders filled.
QString formatText(TextId id, std::initializer_list<FormatArg> args);

// For the program's own fixed patterns (for example "%.0n Bytes"). Never pass
// a text from outside the program as the pattern.
QString formatPattern(const QString &pattern, std::initializer_list<FormatArg> args);

} // namespace ovl::texts
