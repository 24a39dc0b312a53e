// The descriptions of the separated carrier files, held against the
// reference files their writers produce: every line splits into exactly the
// fields described and joins back into the same text. A writer that gains,
// loses or moves a field without its description fails here.

#include "core/carriers/layoutsseparados.h"
#include "core/config/configuracao.h"
#include "core/platform/partnerfile.h"
#include "core/tipos/tiposexportacao.h"
#include "support/ficheirosreferencia.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

using namespace zunedi;
using namespace Qt::StringLiterals;
namespace layouts = zunedi::carriers::layouts;

namespace {

const QString Dados = QStringLiteral(ZUNEDI_TEST_DATA_DIR);

// The reference files of the writer tests carry names of their own; these
// are the names their writers gave them.
struct ReferenciaEscritor {
    const char16_t *ficheiro;
    int tipo;
    const char16_t *nomeEscrito;
    const char16_t *layout;
};
const ReferenciaEscritor ReferenciasEscritores[] = {
    {u"ctt/base.txt", config::CTT, u"Ctt_20261212_183000.txt", u"CTT"},
    {u"ctt/desmarcado.txt", config::CTT, u"Ctt_20261212_183000.txt", u"CTT"},
    {u"ctt/opcoes.txt", config::CTT, u"Ctt_20261212_183000.txt", u"CTT"},
    {u"ctt/sem-cobranca.txt", config::CTT, u"Ctt_20261212_183000.txt", u"CTT"},
    {u"tape/tape.txt", config::Tape, u"TAPE_20261212183005.txt", u"Tape"},
    {u"tape/ctm-enviados.txt", config::CTM, u"CTM_20261212183005.txt", u"Tape"},
    {u"carf/armazem1.txt", config::CARF, u"CARF_20261212183005.txt", u"CARF"},
    {u"carf/armazem2.txt", config::CARF, u"CARF_20261212183005.txt", u"CARF"},
    {u"carf/goexpress.txt", config::GoExpress, u"GOExpress_20261212183005.txt", u"CARF"},
    {u"torrestir/EDI20261212183005.txt", config::TorrestirEdi, u"EDI20261212183005.txt",
     u"Torrestir EDI"},
    {u"torrestir/DEST.txt", config::TorrestirEdi, u"DEST.txt", u"Torrestir DEST"},
    {u"proalliance/entradas.txt", config::TorresTirProAlliance, u"edi01447020261212183000.txt",
     u"Torres Tir entradas"},
    {u"proalliance/saidas.txt", config::TorresTirProAlliance, u"recolha447020261212183000.txt",
     u"Torres Tir saídas"},
    {u"tas/Control_20261213091530.csv", config::TAS, u"Control_20261213091530.csv", u"Controlo"},
    {u"urbanos/Control_20261213091530.csv", config::Urbanos, u"Control_20261213091530.csv",
     u"Controlo"},
};

// The command-line references of a separated layout; every other file
// under cli/ (fixed-width, EDI invoices, the workbook) has none.
const std::pair<const char16_t *, const char16_t *> SeparadosCli[] = {
    {u"carf/armazem1/CARF_20261212183000.txt", u"CARF"},
    {u"carf/armazem2/CARF_20261212183000.txt", u"CARF"},
    {u"goexpress/armazem1/GOExpress_20261212183000.txt", u"CARF"},
    {u"goexpress/armazem2/GOExpress_20261212183000.txt", u"CARF"},
    {u"ctt/Ctt_20261212_183000.txt", u"CTT"},
    {u"tape/TAPE_20261212183000.txt", u"Tape"},
    {u"ctm/CTM_20261212183000.txt", u"Tape"},
    {u"torrestir/EDI20261212183000.txt", u"Torrestir EDI"},
    {u"torrestir/DEST.txt", u"Torrestir DEST"},
    {u"torres-tir/edi01447020261212183000.txt", u"Torres Tir entradas"},
    {u"torres-tir/recolha447020261212183000.txt", u"Torres Tir saídas"},
    {u"tas/Control_20261212183000.csv", u"Controlo"},
    {u"urbanos/Control_20261212183000.csv", u"Controlo"},
};

// The separated layout the type table names for a file of a run of `tipo`.
const LayoutSeparado *separadoDoFicheiro(int tipo, const QString &nome)
{
    const exports::FicheiroDoTipo *f = exports::FicheiroPorNome(tipo, nome);
    return f && f->separado ? f->separado() : nullptr;
}

} // namespace

class tst_LayoutsSeparados : public QObject
{
    Q_OBJECT

private slots:
    void referencias_data()
    {
        QTest::addColumn<QString>("ficheiro"); // under tests/data
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("nome");   // as the writer names it
        QTest::addColumn<QString>("layout"); // empty: none

        for (const ReferenciaEscritor &r : ReferenciasEscritores) {
            const QString f = QString::fromUtf16(r.ficheiro);
            QTest::newRow(qPrintable(f))
                << f << r.tipo << QString::fromUtf16(r.nomeEscrito) << QString::fromUtf16(r.layout);
        }

        // Every command-line reference, the type told by its folder; a
        // listed file that is gone fails as an empty file.
        QMap<QString, QString> esperados;
        for (const auto &[f, l] : SeparadosCli)
            esperados.insert(QString::fromUtf16(f), QString::fromUtf16(l));
        const QDir cli(Dados + u"/cli"_s);
        QSet<QString> ficheiros(esperados.keyBegin(), esperados.keyEnd());
        for (QDirIterator it(cli.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            ficheiros.insert(cli.relativeFilePath(it.next()));
        QStringList ordenados = ficheiros.values();
        ordenados.sort();
        for (const QString &f : std::as_const(ordenados)) {
            const exports::TipoExportacao *tipo = exports::TipoPorNome(f.section(u'/', 0, 0));
            QTest::newRow(qPrintable(u"cli/"_s + f)) << u"cli/"_s + f << (tipo ? tipo->numero : -1)
                                                     << f.section(u'/', -1) << esperados.value(f);
        }
    }

    void referencias()
    {
        QFETCH(QString, ficheiro);
        QFETCH(int, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, layout);

        const LayoutSeparado *l = separadoDoFicheiro(tipo, nome);
        if (layout.isEmpty()) {
            QVERIFY2(!l, qPrintable(l ? l->nome() : QString()));
            return;
        }
        QVERIFY(l);
        QCOMPARE(l->nome(), layout);

        QStringList linhas =
            PartnerFile::decodeCp1252(testes::leBytes(Dados + u'/' + ficheiro)).split(u"\r\n"_s);
        QCOMPARE(linhas.takeLast(), QString()); // the last record ends with CR LF too
        if (l->temCabecalho()) {
            QVERIFY(!linhas.isEmpty());
            QCOMPARE(linhas.takeFirst(), l->cabecalho());
        }
        QVERIFY(!linhas.isEmpty());
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString &linha = linhas.at(i);
            const QStringList valores = l->divide(linha);
            QVERIFY2(valores.size() == l->campos().size(),
                     qPrintable(u"linha %1: %2 campos em vez de %3: %4"_s.arg(i + 1)
                                    .arg(valores.size())
                                    .arg(l->campos().size())
                                    .arg(linha)));
            QCOMPARE(l->junta(valores), linha);
        }
    }

    // Names as the writers and the history give them: a path, another case,
    // the type that did not write that file.
    void porNome_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("layout"); // empty: none

        QTest::newRow("caminho") << int(config::CTT) << u"/srv/saida/Ctt_20261212_183000.txt"_s
                                 << u"CTT"_s;
        QTest::newRow("maiúsculas") << int(config::CTT) << u"CTT_20261212_183000.TXT"_s << u"CTT"_s;
        QTest::newRow("DEST de outro tipo") << int(config::CARF) << u"DEST.txt"_s << QString();
        QTest::newRow("Tape com nome CTM")
            << int(config::Tape) << u"CTM_20261212183000.txt"_s << QString();
        QTest::newRow("EDI Torrestir")
            << int(config::TorrestirEdi) << u"EDI20261212183000.txt"_s << u"Torrestir EDI"_s;
        QTest::newRow("edi Torres Tir")
            << int(config::TorresTirProAlliance) << u"edi01447020261212183000.txt"_s
            << u"Torres Tir entradas"_s;
        QTest::newRow("PDF Torres Tir")
            << int(config::TorresTirProAlliance) << u"GR_42_2026.pdf"_s << QString();
        QTest::newRow("controlo sem .csv")
            << int(config::TAS) << u"Control_20261212183000.txt"_s << QString();
        QTest::newRow("controlo de CTT")
            << int(config::CTT) << u"Control_20261212183000.csv"_s << QString();
        QTest::newRow("fatura EDI")
            << int(config::ZirazezizidErUvizeduv) << u"INV00000013.txt"_s << QString();
        QTest::newRow("tipo desconhecido") << -1 << u"Ctt_20261212_183000.txt"_s << QString();
    }

    void porNome()
    {
        QFETCH(int, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, layout);
        const LayoutSeparado *l = separadoDoFicheiro(tipo, nome);
        QCOMPARE(l ? l->nome() : QString(), layout);
    }

    // Hostile text in every field of every layout: the line keeps exactly
    // its fields, and each value arrives with its separators replaced.
    void separadoresNosValores()
    {
        for (const LayoutSeparado *l : layouts::todos()) {
            QStringList valores;
            for (qsizetype i = 0; i < l->campos().size(); ++i)
                valores << u"a;b+c"_s + QString(l->separador()) + u"d"_s;
            const QStringList lidos = l->divide(l->junta(valores));
            QCOMPARE(lidos.size(), l->campos().size());
            QString esperado = valores.constFirst();
            esperado.replace(l->separador(), l->substituto());
            for (const QString &v : lidos)
                QCOMPARE(v, esperado);
        }
    }

    // Field names are column titles and the preview's headers: one word
    // each, without accents, none repeated within a record; a title line
    // has one title per field.
    void nomesDosCampos()
    {
        static const QRegularExpression palavra(u"^[A-Z][A-Za-z0-9]*$"_s);
        QSet<QString> layoutsVistos;
        for (const LayoutSeparado *l : layouts::todos()) {
            QVERIFY2(!layoutsVistos.contains(l->nome()), qPrintable(l->nome()));
            layoutsVistos.insert(l->nome());
            QVERIFY(!l->campos().isEmpty());
            QSet<QString> vistos;
            for (const QString &c : l->campos()) {
                QVERIFY2(palavra.match(c).hasMatch(), qPrintable(l->nome() + u": "_s + c));
                QVERIFY2(!vistos.contains(c), qPrintable(l->nome() + u": "_s + c));
                vistos.insert(c);
            }
            if (l->temCabecalho())
                QCOMPARE(l->divide(l->cabecalho()).size(), l->campos().size());
        }
    }
};

QTEST_GUILESS_MAIN(tst_LayoutsSeparados)
#include "tst_layoutsseparados.moc"
