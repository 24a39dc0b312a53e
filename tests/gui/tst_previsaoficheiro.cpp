// The file preview: the fixed-width reference files (Urbanos, EDI invoice,
// Dovuzira) shown decoded, and the status line telling record, field, columns
// and value as the cursor moves (placed directly and with the arrow keys).

#include "carriers/layouturbanos.h"
#include "edi/layoutedi.h"
#include "widgets/previsaoficheiro.h"

#include <QPlainTextEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zunedi;
using namespace zunedi::gui;
namespace urbanos = zunedi::carriers::urbanos;

namespace {

QString referencia(const QString &nome)
{
    return QStringLiteral(ZUNEDI_TEST_DATA_DIR) + u"/"_s + nome;
}

const QString DN = u"urbanos/ZUNTESTE_DN_20261213091530_SP"_s;
const QString MM = u"urbanos/ZUNTESTE_MM_20261213091530_SP"_s;
const QString EDI = u"edi_ff/INV00001234.txt"_s;
const QString DOVUZIRA = u"dovuzira/ruvorevi.txt"_s;

const LayoutFicheiro *layoutDe(const QString &ficheiro)
{
    if (ficheiro == DN)
        return &urbanos::ficheiroDN();
    if (ficheiro == MM)
        return &urbanos::ficheiroMM();
    if (ficheiro == EDI)
        return &edi::ff::ficheiro();
    return &edi::dovuzira::ficheiro();
}

} // namespace

class tst_PrevisaoFicheiro : public QObject
{
    Q_OBJECT

private slots:
    void estado_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<int>("linha"); // 1-based, as shown
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("estado");

        QTest::newRow("FIL") << DN << 1 << 30
                             << u"Linha 1, coluna 30 — registo FIL, campo 4 TipoFicheiro (colunas 30-49): «DELIVERYNOTES»"_s;
        QTest::newRow("L01 nome, acentos") << DN << 2 << 200
                                           << u"Linha 2, coluna 200 — registo L01, campo 17 Nome (colunas 182-301): «Oficina Conceição»"_s;
        QTest::newRow("L01 entre campos") << DN << 2 << 140 << u"Linha 2, coluna 140 — registo L01, sem campo"_s;
        QTest::newRow("L02 quantidade") << DN << 3 << 187
                                        << u"Linha 3, coluna 187 — registo L02, campo 6 Quantidade (colunas 173-187): «00000000002.000»"_s;
        QTest::newRow("L03 fim de linha") << DN << 12 << 56
                                          << u"Linha 12, coluna 56 — registo L03, fora do registo (largura 55)"_s;
        QTest::newRow("PC2 barras") << MM << 3 << 22
                                    << u"Linha 3, coluna 22 — registo PC2, campo 3 CodigoBarras (colunas 22-39): «5601234567890»"_s;
        QTest::newRow("EDI C nome") << EDI << 1 << 357
                                    << u"Linha 1, coluna 357 — registo C, campo 21 NomeCliente (colunas 323-357): «Drogaria Conceição & Irmãos, Limita»"_s;
        QTest::newRow("EDI D descrição cortada") << EDI << 2 << 68
                                                 << u"Linha 2, coluna 68 — registo D, campo 5 Descricao (colunas 68-102): «Parafuso inox A2 cabeça sextavada 4»"_s;
        QTest::newRow("EDI D quantidade a seguir") << EDI << 2 << 103
                                                   << u"Linha 2, coluna 103 — registo D, campo 6 Quantidade (colunas 103-112): «10»"_s;
        QTest::newRow("EDI R taxa") << EDI << 6 << 5 << u"Linha 6, coluna 5 — registo R, campo 3 Taxa (colunas 5-9): «23»"_s;
        QTest::newRow("Dovuzira cabeçalho") << DOVUZIRA << 1 << 200
                                            << u"Linha 1, coluna 200 — registo 21, campo 16 Observacoes (colunas 154-233): «Entregar de manhã»"_s;
        QTest::newRow("Dovuzira linha") << DOVUZIRA << 2 << 31
                                        << u"Linha 2, coluna 31 — registo linha, campo 4 Referencia (colunas 31-50): «REF-000001»"_s;
        QTest::newRow("Dovuzira quantidade") << DOVUZIRA << 2 << 108
                                             << u"Linha 2, coluna 108 — registo linha, campo 6 Quantidade (colunas 101-108): «500.00»"_s;
    }

    void estado()
    {
        QFETCH(QString, ficheiro);
        QFETCH(int, linha);
        QFETCH(int, coluna);
        QFETCH(QString, estado);

        PrevisaoFicheiro p;
        p.defineLayout(layoutDe(ficheiro));
        QVERIFY(p.abre(referencia(ficheiro)));
        p.resize(800, 400);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.posiciona(linha, coluna);
        QCOMPARE(p.textoEstado(), estado);
    }

    // The arrow keys move the cursor, and the status follows it across a
    // field boundary and to the next line.
    void setas()
    {
        PrevisaoFicheiro p;
        p.defineLayout(&urbanos::ficheiroDN());
        QVERIFY(p.abre(referencia(DN)));
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        p.texto()->setFocus();
        QCOMPARE(p.textoEstado(), u"Linha 1, coluna 1 — registo FIL, campo 1 TipoRegisto (colunas 1-3): «FIL»"_s);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(p.texto(), Qt::Key_Right);
        QCOMPARE(p.textoEstado(),
                 u"Linha 1, coluna 4 — registo FIL, campo 2 Empresa (colunas 4-16): «ZUNTESTE»"_s);
        QTest::keyClick(p.texto(), Qt::Key_Down);
        QCOMPARE(p.textoEstado(),
                 u"Linha 2, coluna 4 — registo L01, campo 2 NumeroEntrega (colunas 4-13): «FA1»"_s);
        // Read-only: typing changes nothing.
        const QString antes = p.texto()->toPlainText();
        QTest::keyClicks(p.texto(), u"xyz"_s);
        QCOMPARE(p.texto()->toPlainText(), antes);
    }

    // The text is the file's, decoded, without its line ends; no layout
    // means only line and column are told.
    void semLayout()
    {
        PrevisaoFicheiro p;
        QVERIFY(p.abre(referencia(MM)));
        const QStringList linhas = p.texto()->toPlainText().split(u'\n');
        QCOMPARE(linhas.size(), 16);
        QVERIFY(linhas.at(1).startsWith(u"PC1A1 "_s));
        QCOMPARE(linhas.at(1).size(), 120);
        p.posiciona(2, 5);
        QCOMPARE(p.textoEstado(), u"Linha 2, coluna 5"_s);
        QVERIFY(!p.abre(referencia(u"nao-existe"_s)));
        QVERIFY(p.texto()->toPlainText().isEmpty());
        QVERIFY(p.textoEstado().startsWith(u"Não foi possível abrir"_s));
    }
};

QTEST_MAIN(tst_PrevisaoFicheiro)
#include "tst_previsaoficheiro.moc"
