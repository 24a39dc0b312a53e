#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace zunedi {

/// A large query result kept out of memory, for a grid to show: the rows
/// packed one after the other into a temporary file, with the place of every
/// 64th row and the last blocks read kept in memory: a few hundred
/// kilobytes, and 8 bytes for every 64 rows, whatever the values.
///
/// Values come back with the type they were stored with: integers, doubles,
/// booleans, texts, dates and date-times, Currency and Decimal exactly; other
/// kinds as QVariant streams them, or as their text when it cannot. A NULL of
/// any type comes back as an invalid QVariant.
///
/// Rows are only appended; reading may start at any time.
class TabelaCompacta
{
public:
    explicit TabelaCompacta(const QStringList &columnNames = {});
    ~TabelaCompacta();
    TabelaCompacta(const TabelaCompacta &) = delete;
    TabelaCompacta &operator=(const TabelaCompacta &) = delete;

    void setColumnNames(const QStringList &names) { m_colunas = names; }
    const QStringList &columnNames() const { return m_colunas; }
    int columnCount() const { return int(m_colunas.size()); }
    QString columnName(int column) const { return m_colunas.value(column); }

    /// Appends a row of columnCount() values (missing ones NULL, extra ones
    /// dropped). Throws std::runtime_error, worded for the operator, when
    /// the temporary file cannot be written.
    void acrescenta(const QVariant *values, qsizetype count);
    void acrescenta(const QVector<QVariant> &values)
    {
        acrescenta(values.constData(), values.size());
    }

    int rowCount() const { return m_linhas; }
    /// The value at (row, column); invalid outside the table.
    QVariant value(int row, int column) const;
    /// Every value of `row` (empty outside the table); valid until the next
    /// call on this table.
    const QVector<QVariant> &row(int row) const;

private:
    static constexpr int LinhasPorBloco = 64;

    /// The bytes of `row`'s values; null outside the table or when the
    /// temporary file cannot be read.
    const char *inicioDaLinha(int row) const;
    const char *bloco(int indice) const;
    void despeja();

    QStringList m_colunas;
    int m_linhas = 0;
    QByteArray m_linha;           // the row being appended
    QByteArray m_escrita;         // rows not yet in the file
    qint64 m_noFicheiro = 0;      // bytes in the file, before m_escrita
    std::vector<qint64> m_blocos; // where rows 0, 64, 128, … start
    std::unique_ptr<QTemporaryFile> m_ficheiro;

    struct Cache {
        int bloco = -1;
        quint64 uso = 0;
        QByteArray dados;
    };
    mutable std::vector<Cache> m_cache;
    mutable quint64 m_uso = 0;
    mutable int m_linhaLida = -1;
    mutable QVector<QVariant> m_valoresLidos;
};

} // namespace zunedi
