#pragma once

// An .xls file read back with libfreexl, for the tests of the workbook writer
// and of what the program exports, one worksheet at a time. Values come back as QString, double
// (freexl's integers too), QDate or QDateTime; an empty cell as QVariant().

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QVariant>
#include <QVariantList>

#include <freexl.h>

namespace zunedi::testes {

class LivroXls
{
public:
    explicit LivroXls(const QString &path)
    {
        m_ok = freexl_open(QFile::encodeName(path).constData(), &m_handle) == FREEXL_OK &&
               freexl_select_active_worksheet(m_handle, 0) == FREEXL_OK;
    }
    ~LivroXls()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    LivroXls(const LivroXls &) = delete;
    LivroXls &operator=(const LivroXls &) = delete;

    bool ok() const { return m_ok; }
    int folhas() const
    {
        unsigned int n = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &n);
        return int(n);
    }
    /// Name of worksheet `folha` (from 0).
    QString nome(int folha) const
    {
        const char *n = nullptr;
        if (freexl_get_worksheet_name(m_handle, quint16(folha), &n) != FREEXL_OK || !n)
            return {};
        return QString::fromUtf8(n);
    }
    /// Makes worksheet `folha` the one read (the first when opened).
    bool escolhe(int folha)
    {
        return freexl_select_active_worksheet(m_handle, quint16(folha)) == FREEXL_OK;
    }
    /// Rows and columns of the worksheet read.
    QPair<int, int> dimensoes() const
    {
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        freexl_worksheet_dimensions(m_handle, &linhas, &colunas);
        return {int(linhas), int(colunas)};
    }
    int linhas() const { return dimensoes().first; }
    int colunas() const { return dimensoes().second; }

    QVariant valor(int linha, int coluna) const
    {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, unsigned(linha), quint16(coluna), &v) != FREEXL_OK)
            return QStringLiteral("<erro de leitura>");
        switch (v.type) {
        case FREEXL_CELL_INT:
            return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATE:
            return QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
        case FREEXL_CELL_DATETIME:
            return QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case FREEXL_CELL_NULL:
            return {};
        default:
            return QStringLiteral("<tipo %1>").arg(v.type);
        }
    }
    QVariantList linha(int r) const
    {
        QVariantList l;
        for (int c = 0; c < colunas(); ++c)
            l << valor(r, c);
        return l;
    }

private:
    const void *m_handle = nullptr;
    bool m_ok = false;
};

} // namespace zunedi::testes
