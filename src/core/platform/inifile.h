#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace zunedi {

/// The configuration file reader and writer (the `GestorIni` role).
///
/// Works on the INI text itself: sections and keys are matched without regard
/// to case, and a save keeps the order, comments, blank lines and unknown keys
/// of the file as it was read. A file with a byte-order mark is UTF-8 or
/// UTF-16 as the mark says; otherwise it is read as UTF-8 when it is valid
/// UTF-8, else as Windows-1252. It is written back in the encoding it was read
/// in, so what is written reads back the same. Saves are atomic (temporary
/// file and rename), so a failed save never leaves a half-written file.
///
/// A missing or empty file reads as empty values. A file that cannot be read,
/// or not as text (a NUL byte, binary garbage), reads as empty values too and
/// is never saved over: save() refuses and names it. Over-long lines are
/// ignored rather than loaded.
class IniFile
{
public:
    IniFile() = default;
    /// Loads `path` at once (see load()).
    explicit IniFile(const QString &path);

    /// (Re)loads the file. Answers false when it exists but cannot be read;
    /// the values are empty in every failure case.
    bool load(const QString &path);
    QString path() const { return m_path; }

    /// Value of `key` in `section`, "" when absent.
    QString LeValor(const QString &section, const QString &key) const;
    bool contains(const QString &section, const QString &key) const;
    /// Creates or replaces a key in memory; save() writes it.
    void GravaValor(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);

    /// Writes the file atomically. On failure answers false and errorString()
    /// says why; the file on disk is unchanged.
    bool save();
    QString errorString() const { return m_error; }

    QStringList sections() const;

    /// One-shot helpers used by the configuration routines: each call opens
    /// the file afresh, so nothing is cached between calls.
    static QString read(const QString &path, const QString &section, const QString &key);
    static bool write(const QString &path, const QString &section, const QString &key,
                      const QString &value, QString *error = nullptr);

private:
    struct Line {
        QString text;    // the line as read (kept verbatim unless the key changes)
        QString section; // section the line belongs to (as spelt in the file)
        QString key;     // empty for comments, blank lines and section headers
        QString value;
        bool header = false;
    };
    enum class Codificacao { Utf8, Utf8Bom, Cp1252, Utf16LE, Utf16BE };
    bool naoETexto();
    int findKey(const QString &section, const QString &key) const;
    int findSectionEnd(const QString &section) const;

    QString m_path;
    QString m_error;
    QVector<Line> m_lines;
    bool m_readFailed = false;
    Codificacao m_codificacao = Codificacao::Utf8;
    bool m_crlf = true;
};

} // namespace zunedi
