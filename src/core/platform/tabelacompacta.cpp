/*
 * Stores a table of QVariant rows in one compact byte stream, built only by appending, and reads
 * single cells or whole rows back. Each value is a one-byte mark followed by its bytes, mostly
 * varints, and each row carries a varint length prefix. Rows are grouped into blocks of
 * LinhasPorBloco rows, and m_blocos holds each block's absolute start offset. At a block boundary,
 * once the write buffer holds at least Despejo bytes, it is flushed to a temporary file. Reads
 * fetch a block from the buffer or from a small cache of file blocks, skip earlier rows by their
 * prefixes, then skip earlier values.
 */
#include "core/platform/tabelacompacta.h"

#include "core/platform/currency.h"
#include "core/platform/decimal.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace zunedi {

namespace {

// Each value: one byte saying what it is, then what it needs.
enum Marca : quint8 {
    Nulo,
    Falso,
    Verdadeiro,
    Inteiro,       // int, zigzag varint
    InteiroLongo,  // qlonglong, zigzag varint
    Real,          // double, 8 bytes
    TextoLatin1,   // varint length, one byte a character
    TextoUtf16,    // varint length, UTF-16LE
    Moeda,         // Currency's raw value, zigzag varint
    DecimalExacto, // Decimal's plain text, as TextoLatin1
    Data,          // julian day, zigzag varint
    DataHora,      // julian day, milliseconds of the day (varints), 0 local / 1 UTC
    Outro,         // varint length, the QVariant as QDataStream writes it
};

// Rows go to the file in runs of whole blocks of about this size.
constexpr qsizetype Despejo = 256 * 1024;
// Blocks read from the file kept in memory.
constexpr size_t BlocosGuardados = 16;

// Writes seven bits per byte, low bits first, with the high bit set on every byte except the last;
// 300 becomes 0xAC 0x02.
void poeVarint(QByteArray &out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Zigzag maps signed to unsigned so that small negatives stay short: 0→0, -1→1, 1→2, -2→3.
void poeZigzag(QByteArray &out, qint64 v)
{
    poeVarint(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

// Leaves p just past the last byte of the varint, so callers can read values one after another.
quint64 leVarint(const char *&p)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = quint8(*p++);
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}

// Reverses poeZigzag: 3 gives (3 >> 1) ^ -1 = -2.
qint64 leZigzag(const char *&p)
{
    const quint64 v = leVarint(p);
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// `marca` for a text of Latin-1 characters, TextoUtf16 otherwise.
void poeTexto(QByteArray &out, QStringView s, Marca marca = TextoLatin1)
{
    // A single character above 0xFF turns the whole text into UTF-16. The stored length counts
    // UTF-16 units in both cases, so a reader takes n bytes for Latin-1 and 2n bytes for UTF-16.
    const bool latin1 =
        std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    // The caller's marca is used only for Latin-1 text; a DecimalExacto text that fails the test
    // is stored as TextoUtf16 and reads back as a QString.
    out.append(char(latin1 ? marca : TextoUtf16));
    poeVarint(out, quint64(s.size()));
    const qsizetype at = out.size();
    if (latin1) {
        out.resize(at + s.size());
        char *p = out.data() + at;
        for (qsizetype i = 0; i < s.size(); ++i)
            p[i] = char(s[i].unicode());
    } else {
        out.resize(at + 2 * s.size());
        qToLittleEndian<quint16>(s.data(), s.size(), out.data() + at);
    }
}

void poeValor(QByteArray &out, const QVariant &v)
{
    // A null or invalid variant, of any type, reads back as an empty QVariant.
    if (v.isNull() || !v.isValid()) {
        out.append(char(Nulo));
        return;
    }
    const void *dados = v.constData();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        out.append(char(*static_cast<const bool *>(dados) ? Verdadeiro : Falso));
        return;
    case QMetaType::Int:
        out.append(char(Inteiro));
        poeZigzag(out, *static_cast<const int *>(dados));
        return;
    case QMetaType::LongLong:
        out.append(char(InteiroLongo));
        poeZigzag(out, *static_cast<const qlonglong *>(dados));
        return;
    case QMetaType::Double: {
        out.append(char(Real));
        char b[8];
        qToLittleEndian(*static_cast<const double *>(dados), b);
        out.append(b, 8);
        return;
    }
    case QMetaType::QString:
        poeTexto(out, *static_cast<const QString *>(dados));
        return;
    case QMetaType::QDate:
        out.append(char(Data));
        poeZigzag(out, static_cast<const QDate *>(dados)->toJulianDay());
        return;
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(dados);
        // Offset and time-zone date-times leave the switch and go to the generic paths below.
        if (dt.timeSpec() != Qt::LocalTime && dt.timeSpec() != Qt::UTC)
            break;
        out.append(char(DataHora));
        poeZigzag(out, dt.date().toJulianDay());
        poeVarint(out, quint64(dt.time().msecsSinceStartOfDay()));
        out.append(char(dt.timeSpec() == Qt::UTC ? 1 : 0));
        return;
    }
    default:
        break;
    }
    // Currency and Decimal are matched after the switch, by comparing metatypes rather than fixed
    // ids.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        out.append(char(Moeda));
        poeZigzag(out, static_cast<const Currency *>(dados)->raw());
        return;
    }
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        poeTexto(out, static_cast<const Decimal *>(dados)->toPlainString(), DecimalExacto); // ASCII
        return;
    }
    // The stream version is fixed on both the write and the read side so that the two agree; types
    // without stream operators are stored as their text and read back as QString.
    if (v.metaType().hasRegisteredDataStreamOperators()) {
        QByteArray b;
        QDataStream s(&b, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s << v;
        out.append(char(Outro));
        poeVarint(out, quint64(b.size()));
        out.append(b);
        return;
    }
    poeTexto(out, v.toString());
}

QString leTexto(const char *&p, bool latin1)
{
    const auto n = qsizetype(leVarint(p));
    QString s;
    if (latin1) {
        s = QString::fromLatin1(p, n);
        p += n;
    } else {
        s.resize(n);
        qFromLittleEndian<quint16>(p, n, s.data());
        p += 2 * n;
    }
    return s;
}

QVariant leValor(const char *&p)
{
    // On an unknown mark the result is an empty QVariant, and p has moved past the mark only.
    switch (quint8(*p++)) {
    case Nulo:
        return {};
    case Falso:
        return false;
    case Verdadeiro:
        return true;
    case Inteiro:
        return int(leZigzag(p));
    case InteiroLongo:
        return qlonglong(leZigzag(p));
    case Real: {
        const double d = qFromLittleEndian<double>(p);
        p += 8;
        return d;
    }
    case TextoLatin1:
        return leTexto(p, true);
    case TextoUtf16:
        return leTexto(p, false);
    case Moeda:
        return QVariant::fromValue(Currency::fromRaw(leZigzag(p)));
    case DecimalExacto: {
        // A decimal text that does not parse reads back as an empty QVariant.
        const std::optional<Decimal> d = Decimal::fromString(leTexto(p, true));
        return d ? QVariant::fromValue(*d) : QVariant();
    }
    case Data:
        return QDate::fromJulianDay(leZigzag(p));
    case DataHora: {
        const QDate dia = QDate::fromJulianDay(leZigzag(p));
        const QTime hora = QTime::fromMSecsSinceStartOfDay(int(leVarint(p)));
        // The final byte is the flag written by poeValor: 1 means UTC, 0 means local time.
        return QDateTime(dia, hora, *p++ ? Qt::UTC : Qt::LocalTime);
    }
    case Outro: {
        const auto n = qsizetype(leVarint(p));
        QDataStream s(QByteArray::fromRawData(p, n));
        s.setVersion(QDataStream::Qt_6_4);
        QVariant v;
        s >> v;
        p += n;
        return v;
    }
    default:
        return {};
    }
}

// Must advance exactly as many bytes as poeValor wrote for each mark. DataHora takes two varints
// and a flag byte; Nulo, Falso and Verdadeiro are the mark alone.
void saltaValor(const char *&p)
{
    switch (quint8(*p++)) {
    case Inteiro:
    case InteiroLongo:
    case Moeda:
    case Data:
        leVarint(p);
        return;
    case Real:
        p += 8;
        return;
    case TextoLatin1:
    case DecimalExacto:
    case Outro:
        p += qsizetype(leVarint(p));
        return;
    case TextoUtf16:
        p += 2 * qsizetype(leVarint(p));
        return;
    case DataHora:
        leVarint(p);
        leVarint(p);
        ++p;
        return;
    default: // Nulo, Falso, Verdadeiro
        return;
    }
}

} // namespace

TabelaCompacta::TabelaCompacta(const QStringList &columnNames) : m_colunas(columnNames) {}

TabelaCompacta::~TabelaCompacta() = default;

// Columns past count are stored as null, and values past columnCount() are ignored.
void TabelaCompacta::acrescenta(const QVariant *values, qsizetype count)
{
    // Flushing only at block boundaries means a block never lies partly in the file and partly in
    // memory, which bloco() relies on. For example, with 300 KiB buffered at a boundary, all of it
    // goes to the file and the new block starts at offset m_noFicheiro in an empty buffer.
    if (m_linhas % LinhasPorBloco == 0) {
        // A block starts: the rows so far may go to the file as they stand.
        if (m_escrita.size() >= Despejo)
            despeja();
        m_blocos.push_back(m_noFicheiro + m_escrita.size());
    }
    // Each row: its length (varint), then its values.
    m_linha.clear();
    const int n = columnCount();
    for (int c = 0; c < n; ++c)
        poeValor(m_linha, c < count ? values[c] : QVariant());
    // The length prefix lets inicioDaLinha() skip a row without decoding its values.
    poeVarint(m_escrita, quint64(m_linha.size()));
    m_escrita.append(m_linha);
    ++m_linhas;
}

void TabelaCompacta::despeja()
{
    // The file is created on the first flush only, so a table that never reaches Despejo bytes
    // stays in memory.
    if (!m_ficheiro) {
        m_ficheiro = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("zunedi-linhas-XXXXXX.tmp")));
        if (!m_ficheiro->open())
            throw std::runtime_error(
                QStringLiteral("Não foi possível criar um ficheiro temporário para o "
                               "resultado: %1")
                    .arg(m_ficheiro->errorString())
                    .toStdString());
    }
    // Seeking first is needed because bloco() reads move the file position; the write must land at
    // the end of the flushed data.
    if (!m_ficheiro->seek(m_noFicheiro) || m_ficheiro->write(m_escrita) != m_escrita.size())
        throw std::runtime_error(
            QStringLiteral("Não foi possível escrever o ficheiro temporário do "
                           "resultado: %1")
                .arg(m_ficheiro->errorString())
                .toStdString());
    m_noFicheiro += m_escrita.size();
    m_escrita.resize(0); // keeps the buffer for the next rows
}

const char *TabelaCompacta::bloco(int indice) const
{
    // Offsets at or beyond m_noFicheiro are still in m_escrita. A pointer into that buffer is
    // valid only until the next append, which may reallocate it.
    const qint64 inicio = m_blocos[size_t(indice)];
    if (inicio >= m_noFicheiro) // still in memory (whole blocks go to the file)
        return m_escrita.constData() + (inicio - m_noFicheiro);
    for (Cache &c : m_cache)
        if (c.bloco == indice) {
            c.uso = ++m_uso;
            return c.dados.constData();
        }
    // A block ends where the next one starts, or at the end of the flushed data for the last block
    // in the file.
    const qint64 fim = size_t(indice) + 1 < m_blocos.size()
                           ? std::min(m_blocos[size_t(indice) + 1], m_noFicheiro)
                           : m_noFicheiro;
    Cache *livre = nullptr;
    // The cache holds at most BlocosGuardados blocks; when it is full, the entry with the smallest
    // use counter, the least recently used, is reused.
    if (m_cache.size() < BlocosGuardados) {
        livre = &m_cache.emplace_back();
    } else {
        livre = &*std::min_element(m_cache.begin(), m_cache.end(),
                                   [](const Cache &a, const Cache &b) { return a.uso < b.uso; });
    }
    // The entry is marked -1 before reading, so a failed read leaves no entry claiming this block.
    livre->bloco = -1;
    livre->dados.resize(fim - inicio);
    if (!m_ficheiro->seek(inicio) ||
        m_ficheiro->read(livre->dados.data(), fim - inicio) != fim - inicio)
        return nullptr;
    livre->bloco = indice;
    livre->uso = ++m_uso;
    return livre->dados.constData();
}

// Row r is row r % LinhasPorBloco inside block r / LinhasPorBloco; the loop skips the rows before
// it by their length prefixes.
const char *TabelaCompacta::inicioDaLinha(int row) const
{
    if (row < 0 || row >= m_linhas)
        return nullptr;
    const char *p = bloco(row / LinhasPorBloco);
    if (!p)
        return nullptr;
    for (int k = row % LinhasPorBloco; k > 0; --k) {
        const auto tamanho = qsizetype(leVarint(p));
        p += tamanho;
    }
    // Skips this row's own length prefix, so the result points at its first value.
    leVarint(p);
    return p;
}

QVariant TabelaCompacta::value(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    // Reuses the row that row() last decoded, if it is the one asked for.
    if (row == m_linhaLida)
        return m_valoresLidos.value(column);
    const char *p = inicioDaLinha(row);
    if (!p)
        return {};
    for (int c = 0; c < column; ++c)
        saltaValor(p);
    return leValor(p);
}

const QVector<QVariant> &TabelaCompacta::row(int row) const
{
    // Only one decoded row is kept. The returned reference changes on the next call for another
    // row; a row that cannot be read gives an empty vector, and nothing is cached.
    if (row != m_linhaLida) {
        m_linhaLida = -1;
        m_valoresLidos.clear();
        const char *p = inicioDaLinha(row);
        if (p) {
            m_valoresLidos.reserve(columnCount());
            for (int c = 0; c < columnCount(); ++c)
                m_valoresLidos.push_back(leValor(p));
            m_linhaLida = row;
        }
    }
    return m_valoresLidos;
}

} // namespace zunedi
