#include "core/demo/demoschema.h"

#include <QRegularExpression>
#include <QString>

using namespace Qt::StringLiterals;

namespace zunedi::demo {

// A Sage commercial-management database, cut down to the tables and columns
// this program reads and writes. Names are Sage's own; the types are the SQL
// Server ones (SQLite takes them as declared affinities). Dates are datetime:
// the demo stores them as 'yyyy-MM-dd HH:mm:ss' text, which sorts and compares
// like the dates themselves.
//
// Reference tables
//   TpDoc      document types: area (AREAG 4 = sales), operation (TPOPER 2 =
//              sale), third-party kind (ENTIDADE 2 = customer), account nature
//              (NATCONTA 0 quotation, 1 invoice, 2 despatch) and sign
//              (SINALCT 1 debit, 2 credit)
//   EXPEDIR    shipping modes (code and description)
//   PAISES     countries, with the two-letter intra-community code
//   CODPOST    postal codes ("4000-123") and their postal locality
//   RGIVA      VAT regimes: up to four rates per regime
//   REGRVCT    payment terms: DESCCRD is the number of days
//   EMPRESA    the company itself (row CODIGO 0)
//   ARMAZENS   warehouses
//
// Customers and articles
//   CLIENTES   customers
//   CLCLIE     customers' user fields CL01...
//   MORADAS    further delivery addresses of a third party (TPTERC 2 =
//              customer), numbered by CDMORADA
//   ARTIGOS    articles: name, unit, weight (kg) and volume (m3)
//   CLART      articles' user fields CL01...
//   CBARRAS    bar codes of an article; TIPO 3 = EAN-13
//   U_ZUN_ARTIGOS   installation's own table: warehouse of each article
//
// Commercial documents, keyed by type, series, number and year
//   DOCGCCAB   document headers: customer, delivery address, shipping mode,
//              totals per VAT bracket, weights, NVIAS (negative = cancelled)
//   DOCGCLIN   document lines (TPLINHA 1 = article line, 2 = text line,
//              3 = returned article); ORDOC/ORNUM name the origin document
//   TERCVDI    the customer's name and address as printed on the document
//   CLDOCGC    documents' user fields CL01 to CL99 (CL02/CL03 flags, -1 true;
//              CL04/CL06 counts; CL05/CL07 weights, all others text)
//   VLMEDIDA   measure values of a document line
//   NSERMOVS   serial numbers moved by a document line
//   U_ZUN_DOCGCLIN_STQ  installation's own table: market code of a line
namespace {

QString cldocgcTable()
{
    QString columns;
    for (int n = 1; n <= 99; ++n) {
        const QString name = u"CL"_s + QString::number(n).rightJustified(2, u'0');
        QString type;
        switch (n) {
        case 2:
        case 3:
            type = u"smallint"_s; // yes/no flags kept as -1 / 0
            break;
        case 4:
        case 6:
            type = u"int"_s; // volumes, pallets
            break;
        case 5:
        case 7:
            type = u"decimal(18,3)"_s; // their weights
            break;
        default:
            type = u"nvarchar(50)"_s;
        }
        columns += u"  "_s + name + u' ' + type + u" NULL,\n"_s;
    }
    return u"CREATE TABLE CLDOCGC (\n"
           "  TIPODOC nvarchar(3) NOT NULL,\n"
           "  SERIE nvarchar(10) NOT NULL,\n"
           "  NDOC int NOT NULL,\n"
           "  ANO smallint NOT NULL,\n"_s +
           columns + u"  CONSTRAINT PK_CLDOCGC PRIMARY KEY (TIPODOC, SERIE, NDOC, ANO)\n)"_s;
}

QString userFieldsTable(const QString &table, int keySize, int fields)
{
    QString columns;
    for (int n = 1; n <= fields; ++n)
        columns +=
            u"  CL"_s + QString::number(n).rightJustified(2, u'0') + u" nvarchar(50) NULL,\n"_s;
    return u"CREATE TABLE "_s + table + u" (\n  CODIGO nvarchar("_s + QString::number(keySize) +
           u") NOT NULL,\n"_s + columns + u"  CONSTRAINT PK_"_s + table +
           u" PRIMARY KEY (CODIGO)\n)"_s;
}

} // namespace

namespace {

// SQL Server compares text under the database's collation, case-insensitive
// in the usual Portuguese installations: a configuration holding "fac" finds
// the "FAC" documents there. The demo's code columns compare the same way, so
// a test in other capitals behaves as it would on the server. The indexes on
// these columns take the column's collation, so lookups keep using them.
QString codigosSemCaixa(const QString &statement)
{
    static const QRegularExpression coluna(
        uR"(^(\s+(?:TPDOC|TIPODOC|TPDOCUM|TIPDOC|ORDOC|SERIE|TERCEIRO|CODIGO|ARTIGO|EXPEDIR|ARMAZEM|)"
        uR"(RGIVA|PRAZOPGT|MODOPGT|MOEDA) nvarchar\(\d+\))( (?:NOT )?NULL,?)$)"_s,
        QRegularExpression::MultilineOption);
    QString s = statement;
    return s.replace(coluna, u"\\1 COLLATE NOCASE\\2"_s);
}

QStringList declaracoes()
{
    return {
        uR"(CREATE TABLE TpDoc (
  CODIGO nvarchar(3) NOT NULL,
  DESCR nvarchar(50) NULL,
  AREAG smallint NOT NULL,
  TPOPER smallint NOT NULL,
  ENTIDADE smallint NOT NULL,
  NATCONTA smallint NOT NULL,
  SINALCT smallint NOT NULL,
  CONSTRAINT PK_TpDoc PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE EXPEDIR (
  CODIGO nvarchar(5) NOT NULL,
  DESCR nvarchar(50) NULL,
  CONSTRAINT PK_EXPEDIR PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE PAISES (
  COD nvarchar(3) NOT NULL,
  DESCR nvarchar(50) NULL,
  CODINTRA nvarchar(3) NULL,
  CONSTRAINT PK_PAISES PRIMARY KEY (COD)
))"_s,
        uR"(CREATE TABLE CODPOST (
  COD nvarchar(10) NOT NULL,
  DESCR nvarchar(50) NULL,
  CONSTRAINT PK_CODPOST PRIMARY KEY (COD)
))"_s,
        uR"(CREATE TABLE RGIVA (
  CODIGO nvarchar(5) NOT NULL,
  DESCR nvarchar(50) NULL,
  TX1 decimal(5,2) NULL,
  TX2 decimal(5,2) NULL,
  TX3 decimal(5,2) NULL,
  TX4 decimal(5,2) NULL,
  CONSTRAINT PK_RGIVA PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE REGRVCT (
  CODIGO nvarchar(5) NOT NULL,
  DESCR nvarchar(50) NULL,
  DESCCRD smallint NULL,
  CONSTRAINT PK_REGRVCT PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE EMPRESA (
  CODIGO smallint NOT NULL,
  NOME nvarchar(100) NULL,
  MORADA nvarchar(100) NULL,
  CODPOSTA nvarchar(20) NULL,
  LOCALIDA nvarchar(50) NULL,
  NCONTRIB nvarchar(20) NULL,
  TELEF nvarchar(20) NULL,
  CONSTRAINT PK_EMPRESA PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE ARMAZENS (
  CODIGO nvarchar(5) NOT NULL,
  NOME nvarchar(50) NULL,
  MORADA nvarchar(100) NULL,
  CODPOST nvarchar(20) NULL,
  LOCALIDA nvarchar(50) NULL,
  TELEFONE nvarchar(20) NULL,
  CONSTRAINT PK_ARMAZENS PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE CLIENTES (
  CODIGO nvarchar(15) NOT NULL,
  NOME nvarchar(150) NULL,
  MORADA nvarchar(100) NULL,
  LOCALIDA nvarchar(50) NULL,
  CODPOST nvarchar(20) NULL,
  PAIS nvarchar(3) NULL,
  NCONTRIB nvarchar(20) NULL,
  TELEF nvarchar(20) NULL,
  TELEX nvarchar(20) NULL,
  FAX nvarchar(20) NULL,
  EMAIL ntext NULL,
  CODEDI nvarchar(20) NULL,
  RGIVA nvarchar(5) NULL,
  PRAZOPGT nvarchar(5) NULL,
  MODOPGT nvarchar(5) NULL,
  OBS2 ntext NULL,
  CONSTRAINT PK_CLIENTES PRIMARY KEY (CODIGO)
))"_s,
        userFieldsTable(u"CLCLIE"_s, 15, 10),
        uR"(CREATE TABLE MORADAS (
  TPTERC smallint NOT NULL,
  TERCEIRO nvarchar(15) NOT NULL,
  CDMORADA nvarchar(5) NOT NULL,
  DESCR nvarchar(100) NULL,
  MORADA nvarchar(100) NULL,
  LOCAL nvarchar(50) NULL,
  CDPOSTAL nvarchar(20) NULL,
  PAÍS nvarchar(3) NULL,
  TELEF nvarchar(20) NULL,
  FAX nvarchar(20) NULL,
  TELEX nvarchar(20) NULL,
  CONSTRAINT PK_MORADAS PRIMARY KEY (TPTERC, TERCEIRO, CDMORADA)
))"_s,
        uR"(CREATE TABLE ARTIGOS (
  CODIGO nvarchar(20) NOT NULL,
  NOME nvarchar(100) NULL,
  UNIDADE nvarchar(5) NULL,
  PESO decimal(18,4) NULL,
  VOLUME decimal(18,6) NULL,
  CONSTRAINT PK_ARTIGOS PRIMARY KEY (CODIGO)
))"_s,
        userFieldsTable(u"CLART"_s, 20, 10),
        uR"(CREATE TABLE CBARRAS (
  CODIGO nvarchar(20) NOT NULL,
  ARTIGO nvarchar(20) NOT NULL,
  TIPO smallint NOT NULL,
  CONSTRAINT PK_CBARRAS PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE U_ZUN_ARTIGOS (
  CODIGO nvarchar(20) NOT NULL,
  ARMAZEM nvarchar(5) NULL,
  CONSTRAINT PK_U_ZUN_ARTIGOS PRIMARY KEY (CODIGO)
))"_s,
        uR"(CREATE TABLE DOCGCCAB (
  TPDOC nvarchar(3) NOT NULL,
  SERIE nvarchar(10) NOT NULL,
  NNUMDOC int NOT NULL,
  ANO smallint NOT NULL,
  VNUMDOC nvarchar(20) NULL,
  DATA datetime NOT NULL,
  HORA datetime NULL,
  TERCEIRO nvarchar(15) NULL,
  TPTERC smallint NULL,
  AREAG smallint NOT NULL,
  TPOPER smallint NOT NULL,
  NATCONTA smallint NOT NULL,
  SINALCT smallint NOT NULL,
  NCONTRIB nvarchar(20) NULL,
  RGIVA nvarchar(5) NULL,
  PRAZOPGT nvarchar(5) NULL,
  MODOPGT nvarchar(5) NULL,
  MOEDA nvarchar(3) NULL,
  EXPEDIR nvarchar(5) NULL,
  NVIAS smallint NOT NULL,
  MORADADSG nvarchar(100) NULL,
  LOCALDSG nvarchar(50) NULL,
  CDPOSTDSG nvarchar(20) NULL,
  PAISDSG nvarchar(3) NULL,
  ONDEENTR nvarchar(5) NULL,
  DTCARGA datetime NULL,
  DTVENC datetime NULL,
  TOTMERC money NULL,
  DESCCAB decimal(7,4) NULL,
  DESCABVL money NULL,
  DESCLIN money NULL,
  BASE1 money NULL,
  BASE2 money NULL,
  BASE3 money NULL,
  BASE4 money NULL,
  TOTIVA1 money NULL,
  TOTIVA2 money NULL,
  TOTIVA3 money NULL,
  TOTIVA4 money NULL,
  BASE1ORI money NULL,
  BASE2ORI money NULL,
  BASE3ORI money NULL,
  BASE4ORI money NULL,
  TOTDOC money NULL,
  TOTDOCMB money NULL,
  MBORI money NULL,
  TOTCOMI money NULL,
  TOTADIAM money NULL,
  DOCORI money NULL,
  VOLTOT int NULL,
  PESOTOT decimal(18,3) NULL,
  PESOLIQ decimal(18,3) NULL,
  OBSERV nvarchar(500) NULL,
  PROCESSO nvarchar(25) NULL,
  ATDOCCODEID nvarchar(50) NULL,
  CONSTRAINT PK_DOCGCCAB PRIMARY KEY (TPDOC, SERIE, NNUMDOC, ANO)
))"_s,
        uR"(CREATE TABLE DOCGCLIN (
  TPDOCUM nvarchar(3) NOT NULL,
  SERIE nvarchar(10) NOT NULL,
  NNUMDOC int NOT NULL,
  ANO smallint NOT NULL,
  NUMLINHA int NOT NULL,
  TPLINHA smallint NOT NULL,
  ARTIGO nvarchar(20) NULL,
  DESCR nvarchar(120) NULL,
  UNIDADE nvarchar(5) NULL,
  QUANT decimal(18,3) NULL,
  QTDORIG decimal(18,3) NULL,
  PRUNIT money NULL,
  TXDESC decimal(7,4) NULL,
  DESCVAL money NULL,
  VALOR money NULL,
  VALORO money NULL,
  IVA decimal(5,2) NULL,
  DATA datetime NULL,
  ORDOC nvarchar(3) NULL,
  ORNUM int NULL,
  TPOPER smallint NULL,
  MOVSTC smallint NULL,
  FORMUL nvarchar(50) NULL,
  CONSTRAINT PK_DOCGCLIN PRIMARY KEY (TPDOCUM, SERIE, NNUMDOC, ANO, NUMLINHA)
))"_s,
        uR"(CREATE TABLE TERCVDI (
  TPDOC nvarchar(3) NOT NULL,
  SERIE nvarchar(10) NOT NULL,
  NUMDOC int NOT NULL,
  ANO smallint NOT NULL,
  NOME nvarchar(150) NULL,
  MORADA nvarchar(100) NULL,
  LOCALIDA nvarchar(50) NULL,
  CODPOST nvarchar(20) NULL,
  NCONTRIB nvarchar(20) NULL,
  CONSTRAINT PK_TERCVDI PRIMARY KEY (TPDOC, SERIE, NUMDOC, ANO)
))"_s,
        cldocgcTable(),
        uR"(CREATE TABLE VLMEDIDA (
  TPDOC nvarchar(3) NOT NULL,
  SERIE nvarchar(10) NOT NULL,
  NUMDOC int NOT NULL,
  ANO smallint NOT NULL,
  LINHA int NOT NULL,
  VAR1 decimal(18,4) NULL,
  VAR2 decimal(18,4) NULL,
  VAR3 decimal(18,4) NULL,
  VAR4 decimal(18,4) NULL,
  CONSTRAINT PK_VLMEDIDA PRIMARY KEY (TPDOC, SERIE, NUMDOC, ANO, LINHA)
))"_s,
        uR"(CREATE TABLE NSERMOVS (
  TIPDOC nvarchar(3) NOT NULL,
  SERIE nvarchar(10) NOT NULL,
  NUMDOC int NOT NULL,
  ANO smallint NOT NULL,
  LINHA int NOT NULL,
  NUMSER nvarchar(30) NOT NULL,
  ARTIGO nvarchar(20) NULL,
  CONSTRAINT PK_NSERMOVS PRIMARY KEY (TIPDOC, SERIE, NUMDOC, ANO, LINHA, NUMSER)
))"_s,
        uR"(CREATE TABLE U_ZUN_DOCGCLIN_STQ (
  TPDOCUM nvarchar(3) NOT NULL,
  SERIE nvarchar(10) NOT NULL,
  NNUMDOC int NOT NULL,
  ANO smallint NOT NULL,
  NUMLINHA int NOT NULL,
  MERCADO nvarchar(5) NULL,
  CONSTRAINT PK_U_ZUN_DOCGCLIN_STQ PRIMARY KEY (TPDOCUM, SERIE, NNUMDOC, ANO, NUMLINHA)
))"_s,
        // Listings go by day, and most lookups by customer or article.
        u"CREATE INDEX IX_DOCGCCAB_DATA ON DOCGCCAB (DATA)"_s,
        u"CREATE INDEX IX_DOCGCCAB_TERCEIRO ON DOCGCCAB (TERCEIRO)"_s,
        u"CREATE INDEX IX_DOCGCLIN_ARTIGO ON DOCGCLIN (ARTIGO)"_s,
        u"CREATE INDEX IX_CBARRAS_ARTIGO ON CBARRAS (ARTIGO, TIPO)"_s,
    };
}

} // namespace

QStringList schemaStatements()
{
    QStringList out;
    for (const QString &d : declaracoes())
        out << codigosSemCaixa(d);
    return out;
}

QStringList schemaTables()
{
    return {u"TpDoc"_s,    u"EXPEDIR"_s,           u"PAISES"_s,   u"CODPOST"_s,  u"RGIVA"_s,
            u"REGRVCT"_s,  u"EMPRESA"_s,           u"ARMAZENS"_s, u"CLIENTES"_s, u"CLCLIE"_s,
            u"MORADAS"_s,  u"ARTIGOS"_s,           u"CLART"_s,    u"CBARRAS"_s,  u"U_ZUN_ARTIGOS"_s,
            u"DOCGCCAB"_s, u"DOCGCLIN"_s,          u"TERCVDI"_s,  u"CLDOCGC"_s,  u"VLMEDIDA"_s,
            u"NSERMOVS"_s, u"U_ZUN_DOCGCLIN_STQ"_s};
}

} // namespace zunedi::demo
