/*
 * Collects named entries in memory and packs them with libzip into an archive held in a memory
 * buffer source, then reads the finished archive back as one byte array. add only stores an entry;
 * build writes every entry in the order added, stored or deflated as its flag says, and throws
 * ExportError on any libzip failure.
 */
#include "reports/export/zip_package.h"

#include "reports/export/report_export.h"

#include <zip.h>

namespace ovl::report {

void ZipPackage::add(const QString &name, QByteArray data, bool stored)
{
    m_entries.push_back({name, std::move(data), stored});
}

QByteArray ZipPackage::build() const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw ExportError(QString::fromUtf8(zip_error_strerror(&error)));
    // Keeps the buffer source alive after zip_close frees the archive, so the finished bytes can
    // still be read from it; build frees it itself.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The message is copied before discarding because the text from zip_strerror belongs to the
    // archive that zip_discard frees.
    auto fail = [&](const char *what) {
        const QString text = QString::fromUtf8(what);
        if (archive)
            zip_discard(archive);
        zip_source_free(buffer);
        throw ExportError(text);
    };
    if (!archive)
        fail(zip_error_strerror(&error));
    for (const Entry &entry : m_entries) {
        // The source points at entry.data without copying it (freep 0), so the entries must live
        // until zip_close has written them.
        zip_source_t *source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!source)
            fail(zip_strerror(archive));
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(zip_strerror(archive));
        }
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0)
        fail(zip_strerror(archive));
    // zip_close has freed the archive, so a later fail must not discard it again.
    archive = nullptr;
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &stat) != 0)
        fail("zip");
    bytes.resize(qsizetype(stat.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (read != zip_int64_t(stat.size))
        throw ExportError(QStringLiteral("zip"));
    return bytes;
}

} // namespace ovl::report
