#include "core/platform/folhaxls.h"

#include "core/platform/db.h"
#include "core/platform/xlswriter.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace zunedi {

namespace {

QVariant dataOuDataHora(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date();
    return dt;
}

} // namespace

QVariant valorCelula(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return dataOuDataHora(v.toDateTime());
    case QMetaType::QString: {
        // Only the forms SQLite keeps a date in, with or without its time: a
        // code such as "20260310" stays text, and so does a time alone.
        static const QRegularExpression data(
            u"^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,9})?)?( ?(Z|[+-]\\d{2}:\\d{2}))?)?$"_s);
        const QString &s = *static_cast<const QString *>(v.constData());
        if (s.size() >= 10 && s.size() <= 40 && s.at(4) == u'-' && data.match(s).hasMatch()) {
            const QDateTime dt = Db::readDateTime(v);
            if (dt.isValid())
                return dataOuDataHora(dt);
        }
        return v;
    }
    default:
        return v;
    }
}

bool acrescentaLinha(XlsStreamWriter &xls, const QVector<QVariant> &valores)
{
    QVariantList celulas;
    celulas.reserve(valores.size());
    for (const QVariant &v : valores)
        celulas << valorCelula(v);
    return xls.addRow(celulas);
}

} // namespace zunedi
