#pragma once

#include "core/config/configuracao.h"
#include "core/exports/escritor.h"
#include "core/platform/recordset.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zunedi {
class Db;
}

namespace zunedi::carriers {

/// The CTT shipment file: lists a day's documents for the CTT screen and
/// writes the selected rows as "+"-terminated records into
/// "Ctt_yyyymmdd_hhMMss.txt", marking each written document as exported.
class cl_Ctt : public QObject, public exports::Escritor
{
    Q_OBJECT
public:
    explicit cl_Ctt(QObject *parent = nullptr);

    Db *bd = nullptr;             ///< set by the screen before any other call
    QString ficheiroConfiguracao; ///< the configuration file of the process

    /// The 34 columns of the listing, in order.
    static QVector<ColumnDef> colunas();

    /// Lists the documents of `data` (already exported ones too when
    /// `incluirEnviados`). A day without documents gives one blank, unticked
    /// row. On failure reports the error and answers false.
    bool GetRs(const QDate &data, bool incluirEnviados, RecordSet &rs);

    /// Writes the ticked rows and marks them. An empty `rs` does nothing and
    /// answers false. On failure reports the error, keeps no file and no
    /// mark, and answers false.
    bool GerarTxt(RecordSet &rs);

    /// Its progress (see exports::Escritor::defineProgresso) counts every
    /// listing row while writing, ticked or not.
    QString nomeClasse() const override;
};

class EscritorDia;

/// The CTT export as a day's export drives it.
std::unique_ptr<EscritorDia> criaEscritorDiaCTT();

} // namespace zunedi::carriers
