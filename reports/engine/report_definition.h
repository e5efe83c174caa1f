#pragma once
// A report's definition as a file of our own (XML): its pages, bands and objects with
// every property the layout uses, the names of its data sources, and its pictures and
// charts. What runs as code while a report is prepared (named values, per-row text
// processing, custom highlight conditions) is C++ and cannot go into a file: the file
// records only that such code was attached. Reading a definition back gives a report of
// the same design whose data bands are bound to no source (each prints once).
#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace ovl::report {

class Report;

class DefinitionError : public std::runtime_error
{
public:
    explicit DefinitionError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The definition as bytes (UTF-8 XML).
QByteArray reportDefinition(const Report &report);
// Writes it to `path` atomically; throws DefinitionError with a message for the user.
void saveReportDefinition(const Report &report, const QString &path);
// Reads a definition; throws DefinitionError when it is not one of ours or is damaged.
std::unique_ptr<Report> readReportDefinition(const QByteArray &bytes);

} // namespace ovl::report
