// The .xls writer, read back with libfreexl: cell values of every kind, the
// shared string table across record boundaries, a compound file large
// enough to need DIFAT sectors, the 65,536-row sheet limit, bold heading
// rows, and failures that must leave an existing file alone. A few checks
// walk the BIFF records themselves where freexl would not notice a fault
// (sheet offsets, record sizes, fonts).

#include "core/platform/currency.h"
#include "core/platform/decimal.h"
#include "core/platform/folhaxls.h"
#include "core/platform/xlswriter.h"
#include "support/livroxls.h"
#include "support/xlsmemoria.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <freexl.h>

#include <functional>

using namespace zunedi;
using testes::XlsWriter;

namespace {

// One BIFF record as registos() cuts it: tipo is the record type, inicio the offset of its 4-byte
// header in the stream (the offset a BOUNDSHEET points at), dados the payload without that header.
struct Registo {
    quint16 tipo;
    qsizetype inicio;
    QByteArray dados;
};

// Little-endian 16-bit read at byte `at` with no bounds check, so callers must know that at + 2
// bytes exist.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// Same as u16 for 32 bits; at + 4 bytes must exist.
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The records of a workbook stream; none (and a warning) when a record runs
// past the end or is larger than BIFF8 allows.
QList<Registo> registos(const QByteArray &stream)
{
    QList<Registo> r;
    qsizetype p = 0;
    // Each header needs 4 bytes (type, size); 1 to 3 bytes left over end the loop with p short of
    // the end, which the check after the loop rejects.
    while (p + 4 <= stream.size()) {
        const quint16 tipo = u16(stream, p);
        const quint16 tamanho = u16(stream, p + 2);
        // 8224 bytes is the largest payload a BIFF8 record may carry. Example: a header at p = 100
        // announcing 10 bytes needs a stream of at least 114 bytes.
        if (tamanho > 8224 || p + 4 + tamanho > stream.size()) {
            qWarning("registo 0x%04x com %u bytes na posição %lld", tipo, tamanho, qlonglong(p));
            return {};
        }
        // inicio keeps the header's offset, not the payload's, so it can be matched against
        // BOUNDSHEET offsets.
        r.append({tipo, p, stream.mid(p + 4, tamanho)});
        p += 4 + tamanho;
    }
    // Trailing bytes too few for a header also give an empty list, but without a warning.
    if (p != stream.size())
        return {};
    return r;
}

// Globals first, then each sheet exactly where its BOUNDSHEET points, each
// substream closed by EOF.
void verificaEstrutura(const QByteArray &stream, int folhas)
{
    // An empty result covers both an empty stream and a malformed one, so the next check fails in
    // either case.
    const QList<Registo> rs = registos(stream);
    // A failing QVERIFY returns from this helper only; the calling test then carries on, already
    // marked as failed.
    QVERIFY(!rs.isEmpty());
    // The first record must be a BOF, and the second word of a BOF payload is the substream kind:
    // 0x0005 for workbook globals, 0x0010 for a worksheet.
    QCOMPARE(rs.first().tipo, quint16(0x0809));
    QCOMPARE(u16(rs.first().dados, 2), quint16(0x0005));
    // Maps each record's header offset to its index, so a BOUNDSHEET offset can be checked to land
    // exactly on a record boundary.
    QHash<qsizetype, qsizetype> indice;
    for (qsizetype i = 0; i < rs.size(); ++i)
        indice.insert(rs[i].inicio, i);
    QList<quint32> inicios;
    // 0x0085 is BOUNDSHEET; the first 4 bytes of its payload are the absolute stream offset of
    // that sheet's BOF.
    for (const Registo &r : rs)
        if (r.tipo == 0x0085)
            inicios << u32(r.dados, 0);
    QCOMPARE(inicios.size(), folhas);
    for (const quint32 inicio : inicios) {
        QVERIFY2(indice.contains(inicio), "BOUNDSHEET não aponta para o início de um registo");
        const qsizetype i = indice.value(inicio);
        // A sheet's BOF can never be the first record, which is the globals BOF, and rs[i - 1]
        // needs an earlier record.
        QVERIFY(i > 0);
        QCOMPARE(rs[i].tipo, quint16(0x0809));
        QCOMPARE(u16(rs[i].dados, 2), quint16(0x0010));
        QCOMPARE(rs[i - 1].tipo, quint16(0x000A)); // the substream before ends with EOF
    }
    // The last sheet's substream must end the stream with its own EOF.
    QCOMPARE(rs.last().tipo, quint16(0x000A));
}

// The shared strings, read from the SST and its CONTINUE records: a string's
// characters may go on in the next record, which then starts with the width
// flag again.
QStringList tabelaDeTextos(const QByteArray &stream)
{
    const QList<Registo> rs = registos(stream);
    QList<QByteArray> partes;
    for (qsizetype i = 0; i < rs.size(); ++i)
        if (rs[i].tipo == 0x00FC) {
            partes << rs[i].dados.mid(8);
            // The CONTINUE records (0x003C) that directly follow the SST carry the rest of its
            // data; the first other record type ends the table.
            for (qsizetype j = i + 1; j < rs.size() && rs[j].tipo == 0x003C; ++j)
                partes << rs[j].dados;
            // Only the first SST is read.
            break;
        }
    if (partes.isEmpty())
        return {};
    // parte and p together form the read cursor: which record piece, and which byte within it.
    qsizetype parte = 0, p = 0;
    QStringList textos;
    while (parte < partes.size()) {
        // A string that ends exactly at the end of a record leaves the next record starting with a
        // full string header, with no extra width flag, so the cursor simply moves on.
        if (p == partes[parte].size()) {
            ++parte;
            p = 0;
            continue;
        }
        const QByteArray *b = &partes[parte];
        // The header is a 16-bit character count plus one flag byte; one cut inside those 3 bytes
        // makes the whole table unreadable and returns empty.
        if (p + 3 > b->size()) // a string's header is never split
            return {};
        const quint16 n = u16(*b, p);
        // Bit 0 of the flag byte chooses 2-byte (UTF-16) characters over 1-byte ones.
        bool largo = (*b)[p + 2] & 1;
        if ((*b)[p + 2] & 0x0C) // rich text or phonetic data: never written
            return {};
        p += 3;
        QString texto;
        // n counts characters, not bytes, so a wide string of n characters takes 2n bytes.
        while (texto.size() < n) {
            if (p == b->size()) { // continues in the next record, width flag first
                // A continuation must start with its width flag, so a missing or empty next record
                // fails the read.
                if (++parte == partes.size() || partes[parte].isEmpty())
                    return {};
                b = &partes[parte];
                // The width may change at the boundary: a string begun in 1-byte form can go on in
                // 2-byte form once the new record's flag has bit 0 set.
                largo = (*b)[0] & 1;
                p = 1;
            }
            // A character is never split across records, so a byte left short of a whole character
            // means a malformed table.
            if (p + (largo ? 2 : 1) > b->size())
                return {};
            if (largo) {
                texto += QChar(u16(*b, p));
                p += 2;
            } else {
                // The uchar cast keeps bytes of 0x80 and above (é is 0xE9) from sign-extending
                // through char into a wrong code unit.
                texto += QChar(char16_t(uchar((*b)[p])));
                p += 1;
            }
        }
        // Strings are appended in SST order, so a LABELSST index (payload offset 6) is a direct
        // index into the result.
        textos << texto;
    }
    return textos;
}

// The record that holds cell (linha, coluna) of sheet `folha`.
Registo registoDaCelula(const QByteArray &stream, int folha, int linha, int coluna)
{
    // Starting at -1, the globals BOF brings bof to 0 and the BOF of sheet n brings it to n + 1.
    int bof = -1;
    // The stream is parsed again on every call; callers pass the same stream each time.
    for (const Registo &r : registos(stream)) {
        bof += r.tipo == 0x0809 ? 1 : 0;
        // Cell records: LABELSST (0x00FD), NUMBER (0x0203), RK (0x027E) and BOOLERR (0x0205); each
        // payload begins with the row and then the column as 16-bit words.
        const bool celula =
            r.tipo == 0x00FD || r.tipo == 0x0203 || r.tipo == 0x027E || r.tipo == 0x0205;
        if (bof == folha + 1 && celula && u16(r.dados, 0) == linha && u16(r.dados, 2) == coluna)
            return r;
    }
    // When no record matches, tipo is 0 and inicio is -1, which is what the tipo != 0 check in
    // numeroInvalido relies on.
    return {0, -1, {}};
}

// (row, column) → bold, for the cells of sheet `folha`, through XF and FONT.
QMap<QPair<int, int>, bool> negrito(const QByteArray &stream, int folha)
{
    const QList<Registo> rs = registos(stream);
    // One entry per FONT record, in stream order: bold when the weight word at payload offset 6 is
    // 700 or more.
    QList<bool> fontes;
    // One entry per XF record, in order: the font index stored in the XF payload's first word.
    QList<quint16> fonteDoXf;
    int bof = -1;
    QMap<QPair<int, int>, bool> r;
    for (const Registo &reg : rs) {
        switch (reg.tipo) {
        case 0x0809:
            ++bof;
            break;
        case 0x0031:
            fontes << (u16(reg.dados, 6) >= 700);
            break;
        case 0x00E0:
            fonteDoXf << u16(reg.dados, 0);
            break;
        default:
            break;
        }
        // FONT and XF records live in the globals, so the switch above gathers them before this
        // filter; only cells of the chosen sheet go into the map.
        if (bof != folha + 1)
            continue;
        // XF index to font index to bold. QList::value yields false for an index out of range, so
        // an unknown XF reads as not bold.
        const auto boldOf = [&](quint16 xf) {
            const quint16 f = fonteDoXf.value(xf);
            return fontes.value(f >= 4 ? f - 1 : f); // font index 4 is never stored
        };
        switch (reg.tipo) {
        case 0x00FD:
        case 0x0203:
        case 0x027E:
        case 0x0205:
            // For these four cell records the XF index sits at payload offset 4, after row and
            // column.
            r[{u16(reg.dados, 0), u16(reg.dados, 2)}] = boldOf(u16(reg.dados, 4));
            break;
        // MULRK: row, first column, then 6 bytes per cell (XF plus RK value), then a 2-byte last
        // column. Example: 3 cells make 4 + 18 + 2 = 24 bytes, and (24 - 6) / 6 = 3.
        case 0x00BD: {
            const int n = int(reg.dados.size() - 6) / 6;
            for (int k = 0; k < n; ++k)
                r[{u16(reg.dados, 0), u16(reg.dados, 2) + k}] = boldOf(u16(reg.dados, 4 + 6 * k));
            break;
        }
        default:
            break;
        }
    }
    // Blank cells have no entry, so a row with only one filled cell maps only that cell.
    return r;
}

} // namespace

class TstXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void valores_data();
    void valores();
    void textosLongos_data();
    void textosLongos();
    void numeroInvalido();
    void textosEntreRegistos_data();
    void textosEntreRegistos();
    void muitasLinhas();
    void limiteDeLinhas_data();
    void limiteDeLinhas();
    void cabecalhosELinhasDeGrupo();
    void falhas_data();
    void falhas();
    void libreOffice();
    void celulasDaBase_data();
    void celulasDaBase();
    void emFluxoIgualAoDeMemoria_data();
    void emFluxoIgualAoDeMemoria();
    void emFluxoFalhas();

private:
    // A single directory for the whole test object: data rows reuse the same file names and
    // overwrite each other's files. Tests that list a directory's contents use their own
    // directory.
    QTemporaryDir m_dir;
};

// Each expected value is what LivroXls reads back from the file, not what went in: integers come
// back as double, true as 1.0, and null or empty input as an invalid QVariant.
void TstXlsWriter::valores_data()
{
    QTest::addColumn<QVariant>("entrada");
    QTest::addColumn<QVariant>("esperado");

    QTest::newRow("texto latino") << QVariant(QStringLiteral("Conceição ã é Ç"))
                                  << QVariant(QStringLiteral("Conceição ã é Ç"));
    QTest::newRow("texto com euro")
        << QVariant(QStringLiteral("Preço 12,50 €")) << QVariant(QStringLiteral("Preço 12,50 €"));
    QTest::newRow("texto de 300") << QVariant(QString(300, QChar(u'ç')))
                                  << QVariant(QString(300, QChar(u'ç')));
    QTest::newRow("inteiro negativo") << QVariant(-42) << QVariant(-42.0);
    QTest::newRow("inteiro grande") << QVariant(qint64(1) << 40) << QVariant(1099511627776.0);
    QTest::newRow("fração") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("cêntimos negativos") << QVariant(-1234.56) << QVariant(-1234.56);
    QTest::newRow("fração sem cêntimos") << QVariant(-2.5e-7) << QVariant(-2.5e-7);
    // The expected values show the scale: raw -12345678 reads as -1234.5678, and raw 1 as 0.0001.
    QTest::newRow("Currency") << QVariant::fromValue(Currency::fromRaw(-12345678))
                              << QVariant(-1234.5678);
    QTest::newRow("Currency mínima")
        << QVariant::fromValue(Currency::fromRaw(1)) << QVariant(0.0001);
    QTest::newRow("Decimal") << QVariant::fromValue(*Decimal::fromString(u"0.001963"))
                             << QVariant(0.001963);
    QTest::newRow("data") << QVariant(QDate(2026, 12, 12)) << QVariant(QDate(2026, 12, 12));
    // Dates on either side of 29 February 1900, which the 1900 date system counts even though that
    // day never existed.
    QTest::newRow("data 1 Jan 1900") << QVariant(QDate(1900, 1, 1)) << QVariant(QDate(1900, 1, 1));
    QTest::newRow("data 28 Fev 1900")
        << QVariant(QDate(1900, 2, 28)) << QVariant(QDate(1900, 2, 28));
    QTest::newRow("data 1 Mar 1900") << QVariant(QDate(1900, 3, 1)) << QVariant(QDate(1900, 3, 1));
    QTest::newRow("data e hora") << QVariant(QDateTime(QDate(2026, 12, 12), QTime(13, 45, 30)))
                                 << QVariant(QDateTime(QDate(2026, 12, 12), QTime(13, 45, 30)));
    QTest::newRow("meia-noite é só data")
        << QVariant(QDateTime(QDate(2026, 1, 31), QTime(0, 0))) << QVariant(QDate(2026, 1, 31));
    // A date before 1900 has no date serial, so it is written as its ISO text.
    QTest::newRow("antes de 1900")
        << QVariant(QDate(1899, 12, 31)) << QVariant(QStringLiteral("1899-12-31"));
    QTest::newRow("verdadeiro") << QVariant(true) << QVariant(1.0);
    QTest::newRow("nulo") << QVariant() << QVariant();
    // A null QVariant of type double, as a database gives for NULL, leaves the cell empty, just
    // like an invalid QVariant.
    QTest::newRow("nulo da base de dados") << QVariant(QMetaType::fromType<double>()) << QVariant();
    QTest::newRow("texto vazio") << QVariant(QString()) << QVariant();
}

// One value in B2, between filled neighbours so a misplaced or oversized
// record would show in them too.
void TstXlsWriter::valores()
{
    QFETCH(QVariant, entrada);
    QFETCH(QVariant, esperado);

    // Row 0 is "antes", 1, 2 and row 1 is 7, the value, "depois"; the value lands at row 1, column
    // 1, with filled cells on every side.
    XlsWriter w;
    w.addRow({QStringLiteral("antes"), 1, 2});
    w.addRow({7, entrada, QStringLiteral("depois")});
    const QString path = m_dir.filePath(QStringLiteral("valores.xls"));
    QVERIFY2(w.save(path), qPrintable(w.errorString()));
    // The record layout is checked on the in-memory stream before freexl reads the saved file.
    verificaEstrutura(w.workbookStream(), 1);

    testes::LivroXls livro(path);
    QVERIFY(livro.ok());
    QVERIFY(livro.escolhe(0));
    QCOMPARE(livro.valor(1, 1), esperado);
    QCOMPARE(livro.valor(1, 0), QVariant(7.0));
    QCOMPARE(livro.valor(1, 2), QVariant(QStringLiteral("depois")));
    QCOMPARE(livro.valor(0, 0), QVariant(QStringLiteral("antes")));
    QCOMPARE(livro.valor(0, 2), QVariant(2.0));
}

void TstXlsWriter::textosLongos_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperado");
    // Each emoji is a surrogate pair, so this string is 40,000 UTF-16 code units long.
    QString emojis;
    for (int i = 0; i < 20000; ++i)
        emojis += QStringLiteral("😀");
    // 32,767 characters is the most a cell holds; a string of exactly that length comes back
    // whole.
    const QString a(32767, QChar(u'a'));
    QTest::newRow("32767 inteiros") << a << a;
    QTest::newRow("Latin-1 cortado") << QString(40000, QChar(u'é')) << QString(32767, QChar(u'é'));
    QTest::newRow("UTF-16 por vários registos")
        << QString(20000, QChar(u'€')) << QString(20000, QChar(u'€'));
    // The cut at 32,767 units would fall just after the high half of the pair at units 32,766 and
    // 32,767, so the string stops at 32,766 and no half-pair is left.
    QTest::newRow("corte sem meio carácter") << emojis << emojis.left(32766);
}

// Strings over several SST records, and those cut to what a cell holds. The
// table is read by the test itself: freexl gets strings over more than two
// records wrong.
void TstXlsWriter::textosLongos()
{
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);

    XlsWriter w;
    // Three distinct strings ("antes", the long one, "depois ç") give an SST of three entries.
    w.addRow({QStringLiteral("antes"), entrada});
    w.addRow({QStringLiteral("depois ç")});
    const QByteArray stream = w.workbookStream();
    verificaEstrutura(stream, 1);
    const QStringList textos = tabelaDeTextos(stream);
    QCOMPARE(textos.size(), 3);
    // The long string's cell must be a LABELSST; its SST index is the 32-bit word at payload
    // offset 6.
    const Registo celula = registoDaCelula(stream, 0, 0, 1);
    QCOMPARE(celula.tipo, quint16(0x00FD));
    const QString lido = textos.value(u32(celula.dados, 6));
    // The sizes are compared first, so a mismatch reports two numbers; the QVERIFY after it then
    // reports no strings of up to 32,767 characters.
    QCOMPARE(lido.size(), esperado.size());
    QVERIFY(lido == esperado);
    QCOMPARE(textos.value(u32(registoDaCelula(stream, 0, 1, 0).dados, 6)),
             QStringLiteral("depois ç"));
}

// A number Excel cannot hold shows as #NUM!, not as an empty or zero cell.
void TstXlsWriter::numeroInvalido()
{
    XlsWriter w;
    // Infinity, minus infinity and NaN, then an ordinary 1.5 to show that the row goes on after
    // them.
    w.addRow({qInf(), -qInf(), qQNaN(), 1.5});
    const QByteArray stream = w.workbookStream();
    for (int c = 0; c < 3; ++c) {
        const Registo r = registoDaCelula(stream, 0, 0, c);
        QCOMPARE(r.tipo, quint16(0x0205));
        // After row, column and XF (6 bytes) a BOOLERR holds its value byte and then a flag byte
        // of 1, which marks the value as an error.
        QCOMPARE(r.dados.mid(6), QByteArray("\x24\x01", 2)); // #NUM!, an error
    }
    // The ordinary number after the three errors is still written as some cell record.
    QVERIFY(registoDaCelula(stream, 0, 0, 3).tipo != 0);
}

// The first string leaves `sobra` bytes in the first SST record, so the next
// string's header either fits (and its characters go on in a CONTINUE with
// the width flag again) or moves whole to the next record. (freexl reads a
// string over two records only; longer ones are checked in textosLongos.)
void TstXlsWriter::textosEntreRegistos_data()
{
    QTest::addColumn<int>("sobra");
    QTest::addColumn<bool>("largo");
    // sobra 0 to 2 leaves too little for the 3-byte header; 3 fits the header with no characters;
    // 4 to 6 fits some characters as well. In UTF-16, 4 leaves a single byte, which cannot hold a
    // whole character.
    for (int sobra = 0; sobra <= 6; ++sobra)
        for (const bool largo : {false, true})
            QTest::addRow("sobra %d %s", sobra, largo ? "UTF-16" : "Latin-1") << sobra << largo;
}

void TstXlsWriter::textosEntreRegistos()
{
    QFETCH(int, sobra);
    QFETCH(bool, largo);

    // SST data: 8 bytes of counts, then 3 bytes of header per string.
    const QString primeiro = QString(8224 - 8 - 3 - sobra, QChar(u'x'));
    QString segundo;
    // Code points 0x20AC to 0x20AE cannot be stored as Latin-1, so the second string must be
    // written wide. 4,000 of them take 8,000 bytes.
    for (int i = 0; i < 4000; ++i)
        segundo += largo ? QChar(0x20AC + i % 3) : QChar(u'a' + i % 26);
    const QStringList textos{primeiro, segundo, QStringLiteral("fim"), QStringLiteral("ação €")};

    XlsWriter w;
    // One string per row, in column 0, so row i holds textos[i].
    for (const QString &t : textos)
        w.addRow({t});
    const QString path = m_dir.filePath(QStringLiteral("sst.xls"));
    QVERIFY2(w.save(path), qPrintable(w.errorString()));
    const QByteArray stream = w.workbookStream();
    verificaEstrutura(stream, 1);
    int continuacoes = 0;
    for (const Registo &r : registos(stream))
        continuacoes += r.tipo == 0x003C ? 1 : 0;
    // At least one CONTINUE shows the table really did run past the first SST record.
    QVERIFY(continuacoes >= 1);

    testes::LivroXls livro(path);
    QVERIFY(livro.ok());
    QVERIFY(livro.escolhe(0));
    for (int i = 0; i < textos.size(); ++i)
        QCOMPARE(livro.valor(i, 0).toString(), textos.at(i));
}

// 20,000 rows of 40 columns: over 109 FAT sectors, so the compound file
// needs DIFAT sectors; every cell is read back.
void TstXlsWriter::muitasLinhas()
{
    constexpr int Linhas = 20000;
    constexpr int Colunas = 40;
    // Columns cycle through text, integer, fraction and date, so every cell kind shows up across
    // the whole file.
    const auto valor = [](int r, int c) -> QVariant {
        switch (c % 4) {
        case 0:
            return QStringLiteral("Artigo %1 ç").arg((r * 7 + c) % 997);
        case 1:
            return r * 1000 + c;
        case 2:
            return r + c / 1000.0 + 0.123456789;
        default:
            return QDate(2020, 1, 1).addDays(r % 3000);
        }
    };
    XlsWriter w;
    w.setSheetName(QStringLiteral("Mapa"));
    QVariantList linha;
    for (int r = 0; r < Linhas; ++r) {
        linha.clear();
        for (int c = 0; c < Colunas; ++c)
            linha << valor(r, c);
        w.addRow(linha);
    }
    const QString path = m_dir.filePath(QStringLiteral("muitas.xls"));
    QVERIFY2(w.save(path), qPrintable(w.errorString()));
    // The compound file header lists at most 109 FAT sectors, and each 512-byte FAT sector maps
    // 128 sectors, so a file above 109 × 128 × 512 = 7,143,424 bytes needs DIFAT sectors.
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);

    testes::LivroXls livro(path);
    QVERIFY(livro.ok());
    QCOMPARE(livro.nome(0), QStringLiteral("Mapa"));
    QVERIFY(livro.escolhe(0));
    QCOMPARE(livro.dimensoes(), qMakePair(Linhas, Colunas));
    for (int r = 0; r < Linhas; ++r)
        for (int c = 0; c < Colunas; ++c) {
            const QVariant esperado = valor(r, c);
            const QVariant lido = livro.valor(r, c);
            // Integers come back as doubles, so they are compared in that form.
            if (esperado.typeId() == QMetaType::Int) {
                // QFAIL stops at the first bad cell rather than reporting up to 800,000 of them.
                if (lido != QVariant(esperado.toDouble()))
                    QFAIL(qPrintable(QStringLiteral("(%1,%2)").arg(r).arg(c)));
            } else if (lido != esperado) {
                QFAIL(qPrintable(QStringLiteral("(%1,%2): %3").arg(r).arg(c).arg(lido.toString())));
            }
        }
}

void TstXlsWriter::limiteDeLinhas_data()
{
    QTest::addColumn<int>("linhas");
    QTest::addColumn<bool>("cabecalho");
    QTest::addColumn<int>("folhas");
    // 65,536 rows fill one sheet exactly, and one row more starts a second sheet.
    QTest::newRow("65536 sem cabeçalho") << 65536 << false << 1;
    QTest::newRow("65537 sem cabeçalho") << 65537 << false << 2;
    // A heading row takes one of the 65,536 rows, so only 65,535 data rows fit in a sheet.
    QTest::newRow("65535 com cabeçalho") << 65535 << true << 1;
    QTest::newRow("65536 com cabeçalho") << 65536 << true << 2;
    // 131,071 rows under headings split as 65,535, 65,535 and 1 across three sheets.
    QTest::newRow("três folhas") << 2 * 65535 + 1 << true << 3;
}

// Rows past a sheet's 65,536 go on in the next sheet, headings repeated,
// none lost or repeated.
void TstXlsWriter::limiteDeLinhas()
{
    QFETCH(int, linhas);
    QFETCH(bool, cabecalho);
    QFETCH(int, folhas);

    XlsWriter w;
    // The name is 34 characters long; the expected names below show the first sheet's cut to 31,
    // and the next sheet's shortened so that " (2)" still fits within 31.
    w.setSheetName(QStringLiteral("Mapa de vendas de Dezembro de 2026"));
    if (cabecalho)
        w.setColumnHeadings({QStringLiteral("Nº"), QStringLiteral("Dobro")});
    for (int r = 0; r < linhas; ++r)
        w.addRow({r, 2 * r});
    // The sheet count is already known before saving, while rows are added.
    QCOMPARE(w.sheetCount(), folhas);
    const QString path = m_dir.filePath(QStringLiteral("limite.xls"));
    QVERIFY2(w.save(path), qPrintable(w.errorString()));
    verificaEstrutura(w.workbookStream(), folhas);

    testes::LivroXls livro(path);
    QVERIFY(livro.ok());
    QCOMPARE(livro.folhas(), folhas);
    QCOMPARE(livro.nome(0), QStringLiteral("Mapa de vendas de Dezembro de 2"));
    if (folhas > 1)
        QCOMPARE(livro.nome(1), QStringLiteral("Mapa de vendas de Dezembro (2)"));
    // With headings, data starts at row 1 of every sheet, because the headings are repeated on
    // each one.
    const int topo = cabecalho ? 1 : 0;
    int seguinte = 0;
    for (int f = 0; f < folhas; ++f) {
        QVERIFY(livro.escolhe(f));
        // Example: for "três folhas", the sheets get 65,535, then 65,535, then 1 row, since
        // 131,071 − 131,070 = 1.
        const int nestaFolha = std::min(linhas - seguinte, 65536 - topo);
        QCOMPARE(livro.dimensoes(), qMakePair(nestaFolha + topo, 2));
        if (cabecalho)
            QCOMPARE(livro.valor(0, 0), QVariant(QStringLiteral("Nº")));
        // The first and last data rows of each sheet must continue the count from the sheet
        // before, so no row is lost or repeated at a boundary.
        QCOMPARE(livro.valor(topo, 0), QVariant(double(seguinte)));
        QCOMPARE(livro.valor(topo + nestaFolha - 1, 0),
                 QVariant(double(seguinte + nestaFolha - 1)));
        QCOMPARE(livro.valor(topo + nestaFolha - 1, 1),
                 QVariant(double(2 * (seguinte + nestaFolha - 1))));
        seguinte += nestaFolha;
    }
    // Every input row was found in exactly one sheet.
    QCOMPARE(seguinte, linhas);
}

// What the grid writes: captions, a group's heading row, its rows. Only
// captions and group headings are bold; cells set out of order land where
// they were put.
void TstXlsWriter::cabecalhosELinhasDeGrupo()
{
    XlsWriter w;
    w.setSheetName(QStringLiteral("Mapa"));
    w.setColumnHeadings(
        {QStringLiteral("CALDAY"), QStringLiteral("Data"), QStringLiteral("Valor")});
    w.setColumnWidth(0, 120);
    // Rows added as Heading are bold; this one becomes row 1 of the file, under the captions.
    w.addRow({QStringLiteral("CALDAY: 20261212")}, XlsWriter::RowStyle::Heading);
    w.addRow({QStringLiteral("20261212"), QDate(2026, 12, 12), 10.5});
    // setCell rows count from the first added row, not counting the captions, so row 3 here is
    // file row 4. Setting column 2 before column 0 checks that the order of setting does not
    // matter.
    QVERIFY(w.setCell(3, 2, 3));
    QVERIFY(w.setCell(3, 0, QStringLiteral("20261213")));
    QVERIFY(w.setCell(3, 1, QDate(2026, 12, 13)));
    QVERIFY(w.setCell(2, 0, QStringLiteral("CALDAY: 20261213")));
    QVERIFY(w.setCell(2, 2, 99));
    // An invalid QVariant removes the cell set just before it; the file shows (3, 2) as empty, and
    // negrito has no entry for it.
    QVERIFY(w.setCell(2, 2, QVariant())); // cleared again
    // The style is set after the row's cells, and it applies to the row as file row 3.
    w.setRowStyle(2, XlsWriter::RowStyle::Heading);

    const QString path = m_dir.filePath(QStringLiteral("grupos.xls"));
    QVERIFY2(w.save(path), qPrintable(w.errorString()));
    const QByteArray stream = w.workbookStream();
    verificaEstrutura(stream, 1);

    const QMap<QPair<int, int>, bool> bold = negrito(stream, 0);
    // Only cells that were written appear: a group heading row lists column 0 alone because its
    // other columns are blank.
    const QMap<QPair<int, int>, bool> esperado{
        {{0, 0}, true},  {{0, 1}, true},  {{0, 2}, true},  {{1, 0}, true},
        {{2, 0}, false}, {{2, 1}, false}, {{2, 2}, false}, {{3, 0}, true},
        {{4, 0}, false}, {{4, 1}, false}, {{4, 2}, false},
    };
    QCOMPARE(bold, esperado);

    testes::LivroXls livro(path);
    QVERIFY(livro.ok());
    QVERIFY(livro.escolhe(0));
    QCOMPARE(livro.dimensoes(), qMakePair(5, 3));
    const QList<QVariantList> linhas{
        {QStringLiteral("CALDAY"), QStringLiteral("Data"), QStringLiteral("Valor")},
        {QStringLiteral("CALDAY: 20261212"), QVariant(), QVariant()},
        {QStringLiteral("20261212"), QDate(2026, 12, 12), 10.5},
        {QStringLiteral("CALDAY: 20261213"), QVariant(), QVariant()},
        {QStringLiteral("20261213"), QDate(2026, 12, 13), 3.0},
    };
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(livro.valor(r, c), linhas[r][c]);
}

void TstXlsWriter::falhas_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("coluna 257 numa linha") << QStringLiteral("linha");
    QTest::newRow("célula fora da folha") << QStringLiteral("celula");
    QTest::newRow("pasta inexistente") << QStringLiteral("pasta");
}

// A workbook that cannot be written is refused with a reason, and the file
// already at the path stays as it was, with no temporary file left behind.
void TstXlsWriter::falhas()
{
    QFETCH(QString, caso);

    // The test uses its own directory, so the listing at the end sees only this test's files.
    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("exp_20261212.xls"));
    {
        QFile f(existente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    XlsWriter w;
    w.addRow({1, 2});
    QString path = existente;
    if (caso == u"linha") {
        QVariantList muitas;
        // The loop runs to MaxColumns inclusive, one value more than a row may hold.
        for (int c = 0; c <= XlsWriter::MaxColumns; ++c)
            muitas << c;
        w.addRow(muitas);
    } else if (caso == u"celula") {
        // Column MaxColumns is one past the last valid index, so setCell refuses it.
        QVERIFY(!w.setCell(0, XlsWriter::MaxColumns, 1));
        w.addRow({3}); // a later good row does not clear the error
    } else {
        // The path's directory does not exist, so the save must fail on opening the file and name
        // that file in its error.
        path = dir.filePath(QStringLiteral("nao-existe/exp_20261212.xls"));
    }

    // In every case save fails, even though the row-count error came before good rows.
    QVERIFY(!w.save(path));
    QVERIFY(!w.errorString().isEmpty());
    if (caso == u"pasta")
        QVERIFY2(w.errorString().contains(QStringLiteral("exp_20261212.xls")),
                 qPrintable(w.errorString()));
    else
        QVERIFY2(w.errorString().contains(QStringLiteral("256")), qPrintable(w.errorString()));
    QFile f(existente);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("anterior"));
    // Hidden files are listed too, so a temporary file left behind under a hidden name would still
    // show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("exp_20261212.xls")});
}

// A second reader when the machine has one; never required.
void TstXlsWriter::libreOffice()
{
    // Either program name will do; with neither found, the test is skipped, not failed.
    QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice não está instalado");

    QTemporaryDir dir;
    XlsWriter w;
    w.setColumnHeadings({QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Valor")});
    w.addRow({QStringLiteral("Conceição €"), QDate(2026, 12, 12), 7});
    w.addRow({QString(300, QChar(u'ã')), QVariant(), QVariant::fromValue(Currency::fromRaw(-25))});
    const QString path = dir.filePath(QStringLiteral("lo.xls"));
    QVERIFY2(w.save(path), qPrintable(w.errorString()));

    QProcess p;
    // The LibreOffice user profile is placed inside the temporary directory, so the run neither
    // uses nor changes the user's own profile.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") +
                          dir.filePath(QStringLiteral("perfil")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                      QStringLiteral("--outdir"), dir.path(), path});
    // The conversion may take up to three minutes; a timeout fails the test.
    QVERIFY(p.waitForFinished(180000));
    QFile csv(dir.filePath(QStringLiteral("lo.csv")));
    // When no CSV appears, LibreOffice's error output becomes the failure message.
    QVERIFY2(csv.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    const QStringList linhas = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(linhas.size(), 3);
    QCOMPARE(linhas[0].trimmed(), QStringLiteral("Nome,Data,Valor"));
    // The integer 7 comes out as "7", and the date comes out as a formatted date, not as a serial
    // number.
    QCOMPARE(linhas[1].trimmed(), QStringLiteral("Conceição €,12/12/2026,7"));
    const QString terceira = linhas[2].trimmed();
    QVERIFY2(terceira.startsWith(QString(300, QChar(u'ã')) + QStringLiteral(",,")),
             qPrintable(terceira));
    // Raw -25 is -0.0025. When the decimal separator is a comma the field ends in a quote, because
    // that comma would otherwise collide with the field separator.
    QVERIFY2(terceira.endsWith(QStringLiteral("0.0025")) ||
                 terceira.endsWith(QStringLiteral("0,0025\"")),
             qPrintable(terceira));
}

// Dates that SQLite hands back as text become date cells in any of its
// forms; codes and times alone stay text.
void TstXlsWriter::celulasDaBase_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QVariant>("esperado");
    const QDate d(2026, 3, 8);
    QTest::newRow("data") << QStringLiteral("2026-03-08") << QVariant(d);
    QTest::newRow("data e hora") << QStringLiteral("2026-03-08 10:11:12")
                                 << QVariant(QDateTime(d, QTime(10, 11, 12)));
    QTest::newRow("T e milésimos") << QStringLiteral("2026-03-08T10:11:12.250")
                                   << QVariant(QDateTime(d, QTime(10, 11, 12, 250)));
    QTest::newRow("sem segundos") << QStringLiteral("2026-03-08 10:11")
                                  << QVariant(QDateTime(d, QTime(10, 11)));
    // A T-form timestamp at midnight becomes a plain date, as a midnight QDateTime does in
    // valores.
    QTest::newRow("meia-noite em T") << QStringLiteral("2026-03-08T00:00:00") << QVariant(d);
    // An eight-digit code without dashes is not taken for a date.
    QTest::newRow("código") << QStringLiteral("20260308") << QVariant(QStringLiteral("20260308"));
    QTest::newRow("só hora") << QStringLiteral("09:00") << QVariant(QStringLiteral("09:00"));
    // A date that does not exist stays as its original text instead of being moved to another day.
    QTest::newRow("dia que não existe")
        << QStringLiteral("2026-02-30") << QVariant(QStringLiteral("2026-02-30"));
}

void TstXlsWriter::celulasDaBase()
{
    QFETCH(QString, texto);
    QFETCH(QVariant, esperado);
    // valorCelula turns the text, as it arrives from the database, into the value the cell will
    // hold.
    QCOMPARE(valorCelula(QVariant(texto)), esperado);
}

// One workbook of the table below, given to either writer in the same calls.
struct CasoLivro {
    // Left empty, setSheetName is never called, so the writer keeps its own default name.
    QString folha;
    QStringList cabecalhos;
    // (column, width in pixels) pairs, applied in order.
    QList<QPair<int, int>> larguras;
    int linhas = 0;
    // Builds row r's values; it is called once per row by preenche.
    std::function<QVariantList(int)> linha;
    // May be left empty; rows are then all Normal, because preenche tests the function before
    // calling it.
    std::function<bool(int)> negrito;
};
// Needed so addColumn and QFETCH can carry a CasoLivro through the test data.
Q_DECLARE_METATYPE(CasoLivro)

template <typename Escritor> void preenche(Escritor &w, const CasoLivro &l)
{
    if (!l.folha.isEmpty())
        w.setSheetName(l.folha);
    // Called even with an empty list, so both writers see the same sequence of calls.
    w.setColumnHeadings(l.cabecalhos);
    for (const auto &[coluna, pixeis] : l.larguras)
        w.setColumnWidth(coluna, pixeis);
    for (int r = 0; r < l.linhas; ++r)
        w.addRow(l.linha(r), l.negrito && l.negrito(r) ? XlsWriter::RowStyle::Heading
                                                       : XlsWriter::RowStyle::Normal);
}

void TstXlsWriter::emFluxoIgualAoDeMemoria_data()
{
    QTest::addColumn<CasoLivro>("livro");
    QTest::addColumn<int>("folhas");
    const auto nada = [](int) { return QVariantList(); };
    // Even with no rows and no headings, the workbook still has one sheet.
    QTest::newRow("vazio") << CasoLivro{{}, {}, {}, 0, nada, {}} << 1;
    // An empty caption and a zero width for column 2 go through both writers the same way.
    QTest::newRow("só cabeçalhos")
        << CasoLivro{QStringLiteral("Mapa"),
                     {QStringLiteral("A"), QString(), QStringLiteral("Ç €")},
                     {{0, 90}, {2, 0}},
                     0,
                     nada,
                     {}}
        << 1;
    // Every kind of cell, rows without cells, bold rows, texts repeated and
    // long enough to go on in CONTINUE records, widths.
    const auto mistura = [](int r) -> QVariantList {
        switch (r % 7) {
        case 0:
            return {QStringLiteral("Artigo %1 ç").arg(r % 13), r, r * 0.01,
                    QDate(2026, 1, 1).addDays(r)};
        case 1:
            // A 1899 date and time cannot become a date cell; 1e300 and a tiny negative fraction
            // test number encoding at the extremes.
            return {QVariant(), 1e300, -2.5e-7, QDateTime(QDate(1899, 12, 31), QTime(10, 0)), true};
        case 2:
            // An empty row still takes up a row number.
            return {};
        case 3:
            // Between 3,000 and 3,699 wide characters (6,000 to 7,398 bytes), so the SST crosses
            // record boundaries several times.
            return {QString(3000 + r, QChar(0x20AC + r % 3)),
                    QVariant::fromValue(Currency::fromRaw(-r)), qQNaN()};
        case 4:
            // An empty string, a database NULL, and 9,000 Latin-1 characters, which cannot fit in
            // one 8,224-byte record.
            return {QString(), QVariant(QMetaType::fromType<double>()), QString(9000, QChar(u'x'))};
        case 5:
            // The bold rows chosen by negrito below (r % 7 == 5) are exactly these group rows.
            return {QStringLiteral("Grupo %1").arg(r)};
        default:
            return {QVariant::fromValue(*Decimal::fromString(u"0.001963")), qint64(1) << 40,
                    QDateTime(QDate(2026, 3, 8), QTime(0, 0))};
        }
    };
    QTest::newRow("tipos e textos longos")
        << CasoLivro{QStringLiteral("Mapa"),
                     {QStringLiteral("Nome"), QStringLiteral("Valor")},
                     {{1, 120}},
                     700,
                     mistura,
                     [](int r) { return r % 7 == 5; }}
        << 1;
    // Past 65,535 rows under the headings: three sheets, the last one short.
    QTest::newRow("três folhas") << CasoLivro{QStringLiteral("Mapa de vendas de Dezembro de 2026"),
                                              {QStringLiteral("Nº"), QStringLiteral("Texto")},
                                              {},
                                              2 * 65535 + 40,
                                              [](int r) -> QVariantList {
                                                  // The texts repeat from row 70,000 onward, so later
                                                  // rows reuse strings already seen.
                                                  return {r, QStringLiteral("t%1").arg(r % 70000)};
                                              },
                                              {}}
                                 << 3;
    // Exactly a full sheet with no headings, right at the limit before a second sheet would start.
    QTest::newRow("65536 sem cabeçalhos")
        << CasoLivro{{}, {}, {}, 65536, [](int r) -> QVariantList { return {r}; }, {}} << 1;
}

// The streaming writer gives the in-memory writer's file byte for byte.
void TstXlsWriter::emFluxoIgualAoDeMemoria()
{
    QFETCH(CasoLivro, livro);
    QFETCH(int, folhas);

    QTemporaryDir dir;
    const QString memoria = dir.filePath(QStringLiteral("memoria.xls"));
    const QString fluxo = dir.filePath(QStringLiteral("fluxo.xls"));
    {
        XlsWriter w;
        preenche(w, livro);
        QCOMPARE(w.sheetCount(), folhas);
        QVERIFY2(w.save(memoria), qPrintable(w.errorString()));
    }
    XlsStreamWriter w(fluxo);
    preenche(w, livro);
    // Nothing appears at the destination path before commit.
    QVERIFY(!QFile::exists(fluxo));
    QVERIFY2(w.commit(), qPrintable(w.errorString()));
    QCOMPARE(w.sheetCount(), folhas);
    // rowCount counts the rows added across all sheets, not the repeated headings.
    QCOMPARE(w.rowCount(), qint64(livro.linhas));

    QFile a(memoria), b(fluxo);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray esperado = a.readAll(), obtido = b.readAll();
    // Sizes first, so a mismatch reports two numbers instead of two whole files.
    QCOMPARE(obtido.size(), esperado.size());
    QVERIFY(obtido == esperado);
    // Besides matching byte for byte, the streamed file opens in freexl.
    QVERIFY(testes::LivroXls(fluxo).ok());
}

// What the streaming writer refuses leaves no file, and an existing one
// as it was.
void TstXlsWriter::emFluxoFalhas()
{
    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("exp_20261212.xls"));
    {
        QFile f(existente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    {
        XlsStreamWriter w(existente);
        QVERIFY(w.addRow({1, 2}));
        QVariantList muitas;
        for (int c = 0; c <= XlsWriter::MaxColumns; ++c)
            muitas << c;
        // One value past MaxColumns makes addRow fail, and every later call fails as well.
        QVERIFY(!w.addRow(muitas));
        QVERIFY(!w.addRow({3})); // the error sticks
        QVERIFY(!w.commit());
        // The column-limit error is still the one reported at commit.
        QVERIFY2(w.errorString().contains(QStringLiteral("256")), qPrintable(w.errorString()));
    }
    {
        XlsStreamWriter w(dir.filePath(QStringLiteral("nao-existe/exp_20261212.xls")));
        // Rows are accepted while the missing directory goes unnoticed; the failure comes only at
        // commit.
        QVERIFY(w.addRow({1, 2}));
        QVERIFY(!w.commit());
        QVERIFY2(w.errorString().contains(QStringLiteral("exp_20261212.xls")),
                 qPrintable(w.errorString()));
    }
    {
        // Destroyed without commit, this writer must leave nothing behind: neither abandonado.xls
        // nor any temporary file.
        XlsStreamWriter w(dir.filePath(QStringLiteral("abandonado.xls")));
        QVERIFY(w.addRow({1, 2}));
    }
    QFile f(existente);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("anterior"));
    // After all three writers, only the original file remains, and its contents are unchanged.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("exp_20261212.xls")});
}

QTEST_GUILESS_MAIN(TstXlsWriter)
#include "tst_xlswriter.moc"
