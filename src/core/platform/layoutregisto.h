#pragma once

#include "core/platform/fixedrecord.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace zunedi {

/// One field of a fixed-width record: its number in the record (1, 2, …), a
/// short name, and where it lies, 1-based like the partner layouts.
struct CampoLayout {
    int numero = 0;
    QString nome;
    int posicao = 0;
    int comprimento = 0;

    /// The field's last column.
    int fim() const { return posicao + comprimento - 1; }
    bool contem(int coluna) const { return coluna >= posicao && coluna <= fim(); }
};

/// A record of a fixed-width file: how to recognise one of its lines (the
/// text its lines start with, e.g. "L01"), its width and its fields in column
/// order. The writer lays every field through this description, and a preview
/// reads a line back with it, so both agree by construction.
class LayoutRegisto
{
public:
    /// Fields are given as {name, position, length}; they are numbered in the
    /// order given.
    struct Definicao {
        const char16_t *nome;
        int posicao;
        int comprimento;
    };

    LayoutRegisto(QString identificador, int largura, std::initializer_list<Definicao> campos);
    /// A record told by its identifier but named otherwise (a record whose
    /// lines start with no code of their own has an empty identifier and
    /// must come last in its file's list).
    LayoutRegisto(QString identificador, QString nome, int largura,
                  std::initializer_list<Definicao> campos);

    const QString &identificador() const { return m_identificador; }
    /// How the record is called on screen: its identifier unless named.
    const QString &nome() const { return m_nome; }
    int largura() const { return m_largura; }
    const QList<CampoLayout> &campos() const { return m_campos; }

    /// The field of that name; a name the layout lacks is a programming error
    /// (std::logic_error), never a silently misplaced field.
    const CampoLayout &campo(QStringView nome) const;
    /// The field that covers a 1-based column, if any.
    const CampoLayout *campoNaColuna(int coluna) const;

    /// Whether a line is one of this record's.
    bool reconhece(QStringView linha) const { return linha.startsWith(m_identificador); }

private:
    QString m_identificador;
    QString m_nome;
    int m_largura = 0;
    QList<CampoLayout> m_campos;
};

/// What lies at one column of one line of a file.
struct CampoEncontrado {
    const LayoutRegisto *registo = nullptr;
    const CampoLayout *campo = nullptr; ///< null in a gap between fields
    QString valor;                      ///< the field's text on that line
};

/// The records one kind of file is made of.
class LayoutFicheiro
{
public:
    LayoutFicheiro(QString nome, QList<const LayoutRegisto *> registos);

    const QString &nome() const { return m_nome; }
    const QList<const LayoutRegisto *> &registos() const { return m_registos; }

    /// The record a line belongs to, if any.
    const LayoutRegisto *registoDaLinha(QStringView linha) const;
    /// The record and field at a 1-based column of a line; nothing when the
    /// line is of no known record or the column lies outside its width.
    std::optional<CampoEncontrado> campoEm(QStringView linha, int coluna) const;

private:
    QString m_nome;
    QList<const LayoutRegisto *> m_registos;
};

} // namespace zunedi
