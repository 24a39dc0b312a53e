/*
 * Streams rows into BIFF8 worksheets without holding them in memory. makeRow turns each row into
 * Cells, putting texts in the shared string table, and SheetEncoder encodes them into the Out
 * buffer. Whenever the buffer reaches Chunk bytes, it is appended to a temporary file. commit()
 * writes the workbook globals into a second buffer and sets each sheet's offset to the globals'
 * size plus that sheet's start. It then writes the envelope head, the globals, the copied
 * worksheets, the padding and the tail through a QSaveFile. The first error is kept in
 * Impl::error, and after it no more rows are written and commit() fails.
 */
#include "core/platform/xlswriter.h"

#include "core/platform/biff8.h"
#include "core/platform/compoundfile.h"
#include "core/platform/xlsdetail.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>

namespace zunedi {

using namespace xlsdetail;

// The public limits repeat the internal ones; this keeps the two sets equal at compile time.
static_assert(XlsStreamWriter::MaxSheetRows == xlsdetail::MaxSheetRows &&
              XlsStreamWriter::MaxColumns == xlsdetail::MaxColumns &&
              XlsStreamWriter::MaxTextLength == xlsdetail::MaxTextLength);

// The worksheets go to a temporary file as the rows come; commit() writes
// the globals (which need every string and the number of sheets) into the
// .xls, then copies the worksheets after them.
struct XlsStreamWriter::Impl {
    // Bytes kept before they go to the temporary file.
    static constexpr qsizetype Chunk = 1 << 20;

    // QTemporaryFile replaces the XXXXXX with a unique name; the file is created only at the first
    // hand-over.
    explicit Impl(const QString &path)
        : path(path),
          sheets(QDir(QDir::tempPath()).filePath(QStringLiteral("zunedi-xls-XXXXXX.tmp")))
    {
    }

    QString path;
    QString sheetName = QStringLiteral("Folha1");
    std::vector<Cell> headings;
    std::map<int, int> widths;
    Strings strings;
    QTemporaryFile sheets;
    // A quarter more than Chunk is reserved, since a row can take the pending bytes past Chunk
    // before addRow hands them over.
    Out out{Chunk + Chunk / 4};
    // The encoder's patches go through Impl::patch, because the bytes to rewrite may already be in
    // the temporary file.
    SheetEncoder sheet{
        out, [this](qsizetype at, const char *data, qsizetype size) { patch(at, data, size); }};
    // These are out.pos() values, which count the bytes already handed over, so they are offsets
    // within the worksheets file.
    std::vector<qsizetype> sheetStarts; // in the worksheets file
    qint64 rows = 0;
    // Text cells written, counting the headings once per sheet; handed to writeGlobals with the
    // strings.
    quint32 references = 0;
    bool started = false;
    bool done = false;
    QString error; // sticks: the workbook can no longer be written
    std::vector<Cell> cells;

    bool fail(const QString &message)
    {
        // Only the first message is kept; later failures return false without replacing it.
        if (error.isEmpty())
            error = message;
        return false;
    }

    bool handOver()
    {
        if (!sheets.isOpen() && !sheets.open())
            return fail(
                QStringLiteral(
                    "Não foi possível criar um ficheiro temporário para a folha de cálculo: %1")
                    .arg(sheets.errorString()));
        if (sheets.write(out.pending(), out.pendingSize()) != out.pendingSize())
            return fail(
                QStringLiteral(
                    "Não foi possível escrever o ficheiro temporário da folha de cálculo: %1")
                    .arg(sheets.errorString()));
        out.handedOver();
        // base() is the total handed over so far, so the limit is checked against the whole
        // worksheets stream.
        if (out.base() > MaxStreamSize)
            return fail(tooLarge());
        return true;
    }

    // Bytes already handed over are rewritten in the file, the others in
    // the buffer.
    void patch(qsizetype at, const char *data, qsizetype size)
    {
        // Worked example: with base 1000, at 990 and size 20, inFile is 10. Bytes 990 to 999 are
        // rewritten in the file, and the other 10 are copied to ptr(1000), the start of the
        // buffer. When at is at or past base, inFile is 0 and everything goes to the buffer.
        const qsizetype inFile = std::clamp<qsizetype>(out.base() - at, 0, size);
        if (inFile > 0) {
            const qint64 end = sheets.pos();
            // The file position goes back to its end so that the next handOver keeps appending.
            if (!sheets.seek(at) || sheets.write(data, inFile) != inFile || !sheets.seek(end))
                fail(QStringLiteral(
                         "Não foi possível escrever o ficheiro temporário da folha de cálculo: %1")
                         .arg(sheets.errorString()));
        }
        if (inFile < size)
            std::memcpy(out.ptr(at + inFile), data + inFile, size_t(size - inFile));
    }

    void startSheet()
    {
        // Each new sheet first ends the one before it.
        if (started)
            sheet.end();
        started = true;
        sheetStarts.push_back(out.pos());
        // The first flag is true only for the first sheet. The headings are written again at the
        // top of every sheet, so their text cells are counted again below.
        sheet.begin(sheetStarts.size() == 1, widths, headings);
        for (const Cell &c : headings)
            references += c.kind == Kind::Text ? 1 : 0;
    }

    // Data rows per sheet: 65,536, or 65,535 when the headings take the first row.
    qsizetype perSheet() const { return MaxSheetRows - (headings.empty() ? 0 : 1); }
};

XlsStreamWriter::XlsStreamWriter(const QString &path) : d(std::make_unique<Impl>(path)) {}

XlsStreamWriter::~XlsStreamWriter() = default;

void XlsStreamWriter::setSheetName(const QString &name)
{
    if (!d->started)
        d->sheetName = cleanSheetName(name);
}

void XlsStreamWriter::setColumnHeadings(const QStringList &captions)
{
    if (d->started)
        return;
    QString error;
    const QVariantList values = asValues(captions);
    // The headings' texts go into the shared string table at once; a failure here sticks, so every
    // later addRow fails.
    if (!makeRow(values.constData(), values.size(), d->headings, d->strings, error))
        d->fail(error);
}

void XlsStreamWriter::setColumnWidth(int column, int pixels)
{
    // Negative widths become 0; columns outside 0..255 are ignored.
    if (!d->started && column >= 0 && column < MaxColumns)
        d->widths[column] = std::max(pixels, 0);
}

bool XlsStreamWriter::addRow(const QVariantList &cells, RowStyle style)
{
    return addRow(cells.constData(), cells.size(), style);
}

bool XlsStreamWriter::addRow(const QVariant *cells, qsizetype count, RowStyle style)
{
    if (!d->error.isEmpty() || d->done)
        return false;
    QString error;
    if (!makeRow(cells, count, d->cells, d->strings, error))
        return d->fail(error);
    // Checked after makeRow has added this row's texts to the table.
    if (d->strings.full())
        return d->fail(tooLarge());
    // sheet.rows() includes the heading row. For example, with headings, after 65,535 data rows it
    // is 65,536; minus 1 gives perSheet(), so this row opens the next sheet.
    if (!d->started || d->sheet.rows() - (d->headings.empty() ? 0 : 1) == d->perSheet())
        d->startSheet();
    for (const Cell &c : d->cells)
        d->references += c.kind == Kind::Text ? 1 : 0;
    d->sheet.row(d->cells.data(), d->cells.size(), style == RowStyle::Heading);
    ++d->rows;
    // The result of a needed hand-over becomes the row's result, so a full disk shows up on the
    // row that reached Chunk.
    if (d->out.pendingSize() >= Impl::Chunk)
        return d->handOver();
    return true;
}

qint64 XlsStreamWriter::rowCount() const
{
    return d->rows;
}

int XlsStreamWriter::sheetCount() const
{
    // Counted as one before the first row, because commit() always writes at least one sheet.
    return std::max(1, int(d->sheetStarts.size()));
}

QString XlsStreamWriter::errorString() const
{
    return d->error;
}

bool XlsStreamWriter::commit()
{
    if (d->done)
        return d->fail(QStringLiteral("A folha de cálculo já foi gravada."));
    if (!d->error.isEmpty())
        return false;
    // Set before any work, so even a commit that fails ends the writer: later rows and commits are
    // refused.
    d->done = true;
    if (!d->started)
        d->startSheet(); // an empty workbook still has its sheet
    d->sheet.end();
    // The last pending bytes go to the temporary file, so sheetsSize below is the whole worksheets
    // stream.
    if (!d->handOver())
        return false;
    const qsizetype sheetsSize = d->out.base();

    // An estimate: fixed records, the strings, about 5 bytes for each record break the strings may
    // need, and 64 bytes per sheet entry.
    Out globals(4096 + d->strings.bytes() + d->strings.bytes() / MaxRecordData * 5 +
                qsizetype(d->sheetStarts.size()) * 64);
    const std::vector<qsizetype> sheetOffsetAt =
        writeGlobals(globals, d->sheetName, int(d->sheetStarts.size()), d->strings, d->references);
    const qsizetype globalsSize = globals.pos();
    // Example: with 5,000 bytes of globals and a second sheet starting at 70,000 in the worksheets
    // file, its offset is 75,000.
    for (size_t s = 0; s < sheetOffsetAt.size(); ++s)
        globals.patch32(sheetOffsetAt[s], quint32(globalsSize + d->sheetStarts[s]));
    const QByteArray head = globals.finish();
    if (globalsSize + sheetsSize > MaxStreamSize)
        return d->fail(tooLarge());
    // The compound-file head, tail and padding that wrap a stream of this size.
    const Envelope env = compoundFile(globalsSize + sheetsSize);

    QSaveFile file(d->path);
    if (!file.open(QIODevice::WriteOnly))
        return d->fail(QStringLiteral("Não foi possível criar o ficheiro \"%1\": %2")
                           .arg(QDir::toNativeSeparators(d->path), file.errorString()));
    const auto written = [&file](const QByteArray &bytes) {
        return file.write(bytes) == bytes.size();
    };
    // The temporary file is read back from its start.
    bool ok = written(env.head) && written(head) && d->sheets.seek(0);
    QByteArray chunk(Impl::Chunk, Qt::Uninitialized);
    for (qsizetype left = sheetsSize; ok && left > 0;) {
        const qint64 n = d->sheets.read(chunk.data(), std::min<qsizetype>(left, chunk.size()));
        // A read that returns nothing, or a short write, stops the copy.
        ok = n > 0 && file.write(chunk.constData(), n) == n;
        left -= n;
    }
    // The copy buffer is reused: fill resizes it to env.padding zero bytes.
    chunk.fill('\0', env.padding);
    ok = ok && written(chunk) && written(env.tail);
    if (!ok || !file.commit()) {
        // The save file's own error comes first; otherwise the failure came from reading the
        // temporary file.
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : d->sheets.errorString();
        // The partly written file is discarded, and any existing file at the path stays as it was.
        file.cancelWriting();
        return d->fail(QStringLiteral("Não foi possível gravar o ficheiro \"%1\": %2")
                           .arg(QDir::toNativeSeparators(d->path), reason));
    }
    // The temporary file itself is removed when Impl is destroyed, as QTemporaryFile does by
    // default.
    d->sheets.close();
    return true;
}
} // namespace zunedi
