// The descriptions of the fixed-width records (Urbanos, EDI invoice,
// Dovuzira): read back over lines of the Urbanos reference files (which
// cl_urbanos writes through the same descriptions), checked for fields that
// leave the record or overlap, and filled with characters that take two
// UTF-16 units, which must not make a record shorter in the file.

#include "core/carriers/cl_torrestir.h"
#include "core/carriers/cl_urbanos.h"
#include "core/carriers/layouturbanos.h"
#include "core/edi/layoutedi.h"
#include "core/platform/partnerfile.h"
#include "support/ficheirosreferencia.h"

#include <QtTest>

using namespace zunedi;
using namespace Qt::StringLiterals;
namespace urbanos = zunedi::carriers::urbanos;

namespace {

// Paths under the test data folder. layoutDe gives FicheiroDN the DN layout and any other name the
// MM layout.
const QString FicheiroDN = u"urbanos/ZUNTESTE_DN_20261213091530_SP"_s;
const QString FicheiroMM = u"urbanos/ZUNTESTE_MM_20261213091530_SP"_s;

// The file is decoded as Windows-1252 before splitting on CR LF. Accented characters then count as
// one unit each, and the final element is empty because the last record ends with CR LF.
QStringList linhasDe(const QString &nome)
{
    const QByteArray bytes = testes::leBytes(QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u'/' + nome);
    return PartnerFile::decodeCp1252(bytes).split(u"\r\n"_s);
}

// Every file layout the structural tests walk through, one record at a time.
QList<const LayoutFicheiro *> todosOsFicheiros()
{
    return {&urbanos::ficheiroDN(), &urbanos::ficheiroMM(), &edi::ff::ficheiro(),
            &edi::dovuzira::ficheiro()};
}

const LayoutFicheiro &layoutDe(const QString &nome)
{
    return nome == FicheiroDN ? urbanos::ficheiroDN() : urbanos::ficheiroMM();
}

} // namespace

class tst_LayoutsFixos : public QObject
{
    Q_OBJECT

private slots:
    // linha is 0-based, coluna is 1-based and may fall anywhere inside the field. For example,
    // coluna 35 lies in TipoFicheiro, which spans positions 30 to 49.
    void campoNaColuna_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<int>("linha"); // 0-based line of the file
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("registo");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("posicao");
        QTest::addColumn<int>("fim");
        QTest::addColumn<QString>("valor"); // without the trailing blanks

        QTest::newRow("DN FIL tipo")
            << FicheiroDN << 0 << 1 << u"FIL"_s << 1 << u"TipoRegisto"_s << 1 << 3 << u"FIL"_s;
        QTest::newRow("DN FIL ficheiro") << FicheiroDN << 0 << 35 << u"FIL"_s << 4
                                         << u"TipoFicheiro"_s << 30 << 49 << u"DELIVERYNOTES"_s;
        QTest::newRow("DN FIL hora")
            << FicheiroDN << 0 << 63 << u"FIL"_s << 6 << u"Hora"_s << 58 << 63 << u"091530"_s;
        QTest::newRow("L01 entrega")
            << FicheiroDN << 1 << 13 << u"L01"_s << 2 << u"NumeroEntrega"_s << 4 << 13 << u"FA1"_s;
        // ValorTotal spans 50 to 69, so 20 characters: 14 zeros before 123.45.
        QTest::newRow("L01 valor") << FicheiroDN << 1 << 52 << u"L01"_s << 4 << u"ValorTotal"_s
                                   << 50 << 69 << u"00000000000000123.45"_s;
        // Nome spans 182 to 301, 120 characters. The ç and ã were decoded from single bytes, so
        // they do not shift the positions that follow.
        QTest::newRow("L01 nome") << FicheiroDN << 1 << 301 << u"L01"_s << 17 << u"Nome"_s << 182
                                  << 301 << u"Oficina Conceição"_s;
        // The column may be the field's first position: 640 equals posicao.
        QTest::newRow("L01 contribuinte entrega")
            << FicheiroDN << 1 << 640 << u"L01"_s << 29 << u"EntContribuinte"_s << 640 << 659
            << u"501234567"_s;
        QTest::newRow("L02 quantidade") << FicheiroDN << 2 << 180 << u"L02"_s << 6
                                        << u"Quantidade"_s << 173 << 187 << u"00000000002.000"_s;
        QTest::newRow("L02 barras") << FicheiroDN << 2 << 191 << u"L02"_s << 8 << u"CodigoBarras"_s
                                    << 191 << 203 << u"5601234567890"_s;
        QTest::newRow("L03 documentos")
            << FicheiroDN << 11 << 12 << u"L03"_s << 3 << u"Documentos"_s << 10 << 14 << u"00003"_s;
        QTest::newRow("MM FIL ficheiro") << FicheiroMM << 0 << 30 << u"FIL"_s << 4
                                         << u"TipoFicheiro"_s << 30 << 49 << u"MATERIALMASTER"_s;
        QTest::newRow("PC1 peso") << FicheiroMM << 1 << 26 << u"PC1"_s << 4 << u"PesoUnitario"_s
                                  << 25 << 31 << u"0001234"_s;
        QTest::newRow("PC1 descricao") << FicheiroMM << 1 << 120 << u"PC1"_s << 10 << u"Descricao"_s
                                       << 81 << 120 << u"Artigo A1"_s;
        QTest::newRow("PC2 barras") << FicheiroMM << 2 << 25 << u"PC2"_s << 3 << u"CodigoBarras"_s
                                    << 22 << 39 << u"5601234567890"_s;
        QTest::newRow("PC9 transportadora") << FicheiroMM << 15 << 54 << u"PC9"_s << 7
                                            << u"Transportadora"_s << 42 << 54 << u"URBANOS"_s;
    }

    void campoNaColuna()
    {
        QFETCH(QString, ficheiro);
        QFETCH(int, linha);
        QFETCH(int, coluna);
        QFETCH(QString, registo);
        QFETCH(int, numero);
        QFETCH(QString, nome);
        QFETCH(int, posicao);
        QFETCH(int, fim);
        QFETCH(QString, valor);

        const QStringList linhas = linhasDe(ficheiro);
        QVERIFY(linha < linhas.size());
        const QString &texto = linhas.at(linha);
        // campoEm recognises the record from the line and picks the field covering coluna.
        const auto e = layoutDe(ficheiro).campoEm(texto, coluna);
        QVERIFY(e);
        QCOMPARE(e->registo->identificador(), registo);
        // A line of the reference file must be exactly as wide as its record, so a miscounted
        // field shows up here before the value checks.
        QCOMPARE(texto.size(), e->registo->largura());
        QVERIFY(e->campo);
        QCOMPARE(e->campo->numero, numero);
        QCOMPARE(e->campo->nome, nome);
        QCOMPARE(e->campo->posicao, posicao);
        QCOMPARE(e->campo->fim(), fim);
        // The value is the field's full slice, blanks included. For ValorTotal that is 69 − 50 + 1
        // = 20 characters.
        QCOMPARE(e->valor.size(), fim - posicao + 1);
        // Only trailing blanks are expected. Every listed value starts with a non-blank character,
        // so trimming both ends is enough.
        QCOMPARE(QStringView(e->valor).trimmed(), valor);
    }

    void semCampo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<bool>("registo"); // a record is recognised
        // A blank L01 record built from the description itself, so its width and identifier match
        // the layout.
        const QString l01 = FixedRecord(urbanos::registoL01()).text();
        QTest::newRow("entre campos") << l01 << 140 << true;
        // Column 1161 still belongs to the L01 record but to no field. Column 1162 is beyond its
        // width, and column 0 is before the first column; neither gives a record.
        QTest::newRow("depois do último campo") << l01 << 1161 << true;
        QTest::newRow("fora da largura") << l01 << 1162 << false;
        QTest::newRow("coluna 0") << l01 << 0 << false;
        QTest::newRow("registo desconhecido") << u"X99 qualquer coisa"_s << 2 << false;
        QTest::newRow("linha vazia") << QString() << 1 << false;
    }

    void semCampo()
    {
        QFETCH(QString, texto);
        QFETCH(int, coluna);
        QFETCH(bool, registo);
        const auto e = urbanos::ficheiroDN().campoEm(texto, coluna);
        QCOMPARE(bool(e), registo);
        if (e) {
            // A recognised record with no field at the column gives a null campo and an empty
            // value, never the neighbouring field.
            QVERIFY(!e->campo);
            QVERIFY(e->valor.isEmpty());
        }
    }

    // Every line of both reference files is of a known record and has its width.
    void todasAsLinhasReconhecidas()
    {
        for (const QString &f : {FicheiroDN, FicheiroMM}) {
            QStringList linhas = linhasDe(f);
            // Removing the empty element after the final CR LF leaves only real records for the
            // loop.
            QCOMPARE(linhas.takeLast(), QString()); // the last record ends with CR LF too
            for (const QString &l : std::as_const(linhas)) {
                const LayoutRegisto *r = layoutDe(f).registoDaLinha(l);
                QVERIFY2(r, qPrintable(f + u": "_s + l.left(3)));
                QCOMPARE(l.size(), r->largura());
            }
        }
    }

    void camposDentroDaLargura_data()
    {
        QTest::addColumn<const LayoutRegisto *>("registo");
        // One row per record of every file layout, named by file and record, so a failure points
        // at the record.
        for (const LayoutFicheiro *f : todosOsFicheiros()) {
            for (const LayoutRegisto *r : f->registos())
                QTest::newRow(qPrintable(f->nome() + u' ' + r->nome())) << r;
        }
    }

    void camposDentroDaLargura()
    {
        QFETCH(const LayoutRegisto *, registo);
        const QList<CampoLayout> &campos = registo->campos();
        QVERIFY(!campos.isEmpty());
        // The first field is the identifier the lines are recognised by.
        QCOMPARE(campos.first().posicao, 1);
        // Records without an identifier skip the length check, since there is nothing to compare
        // the first field against.
        if (!registo->identificador().isEmpty())
            QCOMPARE(campos.first().comprimento, registo->identificador().size());
        QSet<QString> nomes;
        int ultimaColuna = 0;
        for (qsizetype i = 0; i < campos.size(); ++i) {
            const CampoLayout &c = campos.at(i);
            QCOMPARE(c.numero, int(i) + 1);
            QVERIFY2(!nomes.contains(c.nome), qPrintable(c.nome));
            nomes.insert(c.nome);
            QVERIFY2(c.comprimento > 0, qPrintable(c.nome));
            // Positions must rise strictly past the previous field's end. Fields therefore come in
            // column order and never share a column.
            QVERIFY2(c.posicao > ultimaColuna,
                     qPrintable(c.nome + u" sobrepõe o campo anterior"_s));
            QVERIFY2(c.fim() <= registo->largura(), qPrintable(c.nome + u" passa da largura"_s));
            // Looking a field up by its name must give back this very entry, not a copy or another
            // field with the same name.
            QCOMPARE(&registo->campo(c.nome), &c);
            ultimaColuna = c.fim();
        }
    }

    // Every text field full of characters beyond Windows-1252, some of two
    // UTF-16 units: the record keeps its width in the file, and each field
    // holds as many written characters as it is long.
    void caracteresLargos_data() { camposDentroDaLargura_data(); }
    void caracteresLargos()
    {
        QFETCH(const LayoutRegisto *, registo);
        const QString largo = u"😀ção€𝄞Ω"_s.repeated(40);
        FixedRecord r(*registo);
        for (const CampoLayout &c : registo->campos()) {
            // The identifier field is left as the record sets it. Only records without an
            // identifier have every field filled.
            if (c.numero > 1 || registo->identificador().isEmpty())
                r.put(c.nome, largo);
        }
        const QString texto = r.text();
        // The width must hold both in UTF-16 units and in encoded bytes. A character of two UTF-16
        // units has to become one written character, or the record would come out shorter in the
        // file.
        QCOMPARE(texto.size(), registo->largura());
        QCOMPARE(PartnerFile::encodeCp1252(texto).size(), registo->largura());
        const QString escrito = comoEscrito(largo);
        // Each field keeps the first comprimento characters of the text as written, cut at the
        // field's own length.
        for (const CampoLayout &c : registo->campos()) {
            if (c.numero > 1 || registo->identificador().isEmpty())
                QCOMPARE(texto.mid(c.posicao - 1, c.comprimento), escrito.left(c.comprimento));
        }
    }

    // The writers that pad texts themselves count what is written too.
    void textosAlinhadosPelosEscritores()
    {
        const QString valor = u"A😀B𝄞C"_s;
        // The value holds five characters, two of them two UTF-16 units long. Each of those is
        // written as one ?, so width 4 keeps A?B? and width 8 pads A?B?C with three blanks.
        QCOMPARE(carriers::cl_urbanos::FormataCampo(valor, u"A"_s, 4, 0), u"A?B?"_s);
        QCOMPARE(carriers::cl_urbanos::FormataCampo(valor, u"A"_s, 8, 0), u"A?B?C   "_s);
        // FormataTexto pads in the same way and then appends a semicolon: width 7 gives A?B?C, two
        // blanks, then ;.
        QCOMPARE(carriers::cl_TorresTir::FormataTexto(valor, 4), u"A?B?;"_s);
        QCOMPARE(carriers::cl_TorresTir::FormataTexto(valor, 7), u"A?B?C  ;"_s);
    }

    void campoDesconhecido()
    {
        // Asking a record for a field it does not describe throws std::logic_error instead of
        // returning an empty field.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, urbanos::registoL02().campo(u"Inexistente"));
    }
};

QTEST_GUILESS_MAIN(tst_LayoutsFixos)
#include "tst_layoutsfixos.moc"
