#pragma once

// What the files of the .xls writer share: the limits of the format, the
// cell as the writers keep it, and the little-endian output buffer. Internal
// to the writer (and to the in-memory writer of the tests).

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace zunedi::xlsdetail {

constexpr int MaxSheetRows = 65536;
constexpr int MaxColumns = 256;
constexpr int MaxTextLength = 32767;
// A BIFF8 record's data; the rest goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;
// Keeps every offset (BOUNDSHEET, the compound file's sizes) well inside 31 bits.
constexpr qsizetype MaxStreamSize = 0x7F000000;

enum class Kind : quint8 { Text, Number, Date, DateTime, Boolean, Error };

// 12 bytes: a large export holds millions of these.
struct Cell {
    quint32 value[2] = {0, 0}; // a double (numbers, date serials, 0/1), or a string index
    quint16 column = 0;
    Kind kind = Kind::Number;

    double number() const
    {
        double v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    void setNumber(double v) { std::memcpy(value, &v, sizeof v); }
    quint32 string() const { return value[0]; }
    void setString(quint32 index) { value[0] = index; }
};

// Little-endian output into one growing buffer. Sizes are estimated up
// front, so the buffer is normally allocated once. A writer that streams
// hands the bytes over to its file from time to time (pending(),
// handedOver()); positions still count from the start of the stream.
class Out
{
public:
    explicit Out(qsizetype reserve)
    {
        m_buf.resize(std::max<qsizetype>(reserve, 4096));
        m_data = m_buf.data();
    }

    char *take(qsizetype n)
    {
        if (m_pos + n > m_buf.size()) {
            m_buf.resize(std::max(m_buf.size() * 2, m_pos + n));
            m_data = m_buf.data();
        }
        char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    void u8(quint8 v) { *take(1) = char(v); }
    void u16(quint16 v) { qToLittleEndian(v, take(2)); }
    void u32(quint32 v) { qToLittleEndian(v, take(4)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        qToLittleEndian(bits, take(8));
    }
    void zeros(qsizetype n) { std::memset(take(n), 0, size_t(n)); }
    void header(quint16 type, qsizetype size)
    {
        u16(type);
        u16(quint16(size));
    }
    // Patches only bytes not handed over yet.
    void patch8(qsizetype at, quint8 v) { m_data[at - m_base] = char(v); }
    void patch16(qsizetype at, quint16 v) { qToLittleEndian(v, m_data + (at - m_base)); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_data + (at - m_base)); }
    qsizetype pos() const { return m_base + m_pos; }
    qsizetype base() const { return m_base; }
    char *ptr(qsizetype at) { return m_data + (at - m_base); }
    QByteArray finish()
    {
        m_buf.truncate(m_pos);
        return std::move(m_buf);
    }
    const char *pending() const { return m_data; }
    qsizetype pendingSize() const { return m_pos; }
    void handedOver()
    {
        m_base += m_pos;
        m_pos = 0;
    }

private:
    QByteArray m_buf;
    char *m_data = nullptr;
    qsizetype m_pos = 0;
    qsizetype m_base = 0; // bytes handed over before m_data
};

} // namespace zunedi::xlsdetail
