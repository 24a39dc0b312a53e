#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <span>

namespace zunedi {

/// A text file for a partner: Windows-1252, one record per line ended by CR LF.
///
/// The text goes to a hidden temporary file beside the final one
/// (".<name>.tmp-<machine>-<process>-XXXXXXXX") and only commit() puts it in place, replacing a
/// file of the same name in one rename. Until then the final name is
/// untouched, so an export that fails, or an object destroyed without a
/// commit, leaves nothing half-written behind.
///
/// Write errors (a full disk) stick: later writes are ignored and commit()
/// answers false with the reason in errorString().
class PartnerFile
{
public:
    PartnerFile() = default;
    /// Discards the temporary file unless commit() succeeded.
    ~PartnerFile();
    PartnerFile(const PartnerFile &) = delete;
    PartnerFile &operator=(const PartnerFile &) = delete;

    /// Creates the temporary file for `path`; the folder must exist. A file
    /// already open is discarded first.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    /// The final path given to open().
    QString path() const { return m_path; }
    /// Where the text is while the file is open.
    QString temporaryPath() const { return m_tempPath; }

    /// Writes text without a line end, cleaned by semControlo().
    bool write(const QString &text);
    /// Writes one record, cleaned by semControlo(), followed by CR LF: one
    /// record is always one line.
    bool writeLine(const QString &line);
    /// `text` with every control character (0-31) made a blank: a line
    /// break would split a record, a NUL or TAB breaks the partner's reader,
    /// and one blank for one character keeps fixed widths fixed.
    static QString semControlo(const QString &text);

    /// Bytes written so far.
    qint64 size() const { return m_size; }
    /// SHA-256 of the bytes written so far.
    QByteArray sha256() const { return m_hash.result(); }
    /// Characters written as "?" because Windows-1252 has no place for them.
    int unencodableCount() const { return m_unencodable; }

    /// Flushes the text to disk and renames it over the final path. On
    /// failure the temporary file is removed and the final path is untouched.
    bool commit();
    /// Whether commit() waits for the data to reach the disk (the default).
    /// A run writing thousands of small files may turn it off and call
    /// sincronizaPasta() once at its end: the rename stays atomic, only the
    /// moment the data is durable moves to the end of the run.
    void setSyncOnCommit(bool sync) { m_syncOnCommit = sync; }
    /// Waits until everything written into `folder`'s file system is on
    /// disk (a no-op where the platform offers no such call).
    static bool sincronizaPasta(const QString &folder);
    /// Removes the temporary file; the final path is untouched.
    void discard();

    /// The two halves of commit(), for a run that records its files
    /// between them: prepara() puts the text on disk under the temporary
    /// name (the file is closed; a second call does nothing), and removes
    /// the temporary file when it fails. poeNoLugar() renames it to the
    /// final path: over a file of that name when `substituir`, else only
    /// when the name is free (a kept file is never replaced). When the
    /// rename fails the temporary file stays where it is: after the run's
    /// commit it is all there is of the run's text.
    bool prepara();
    bool poeNoLugar(bool substituir = true);
    /// Closes the temporary file, leaving it for another writer to put its
    /// text there (it may replace the file itself, as a save file does).
    void largaTemporario()
    {
        if (m_file.isOpen())
            m_file.close();
    }
    /// Takes as the file's text what another writer put whole at
    /// temporaryPath() (a spreadsheet): size and SHA-256 are read from disk,
    /// and the file counts as prepared. False when it cannot be read.
    bool adopta();
    /// Whether the file has been prepared (its text on disk, closed).
    bool preparado() const { return m_preparado; }
    /// Whether commit() or prepara() waits for the data to reach the disk.
    bool syncOnCommit() const { return m_syncOnCommit; }
    /// Forgets the temporary file without removing it: someone else (the
    /// recovery of an interrupted run) will put it in place.
    void abandona();

    /// Whether `path` is a temporary file of this machine left by a process
    /// that no longer runs (an export that was killed): nobody will finish it.
    static bool temporarioAbandonado(const QString &path);
    /// Renames `from` over `to` in one step (replacing it); false with the
    /// system's reason in `erro`.
    static bool renomeiaPorCima(const QString &from, const QString &to, QString *erro);
    /// Renames `from` to `to` only when no file has that name, in one step:
    /// two writers can never both take a name. False with the reason in
    /// `erro` (and `*ocupado` set when the name was taken).
    static bool renomeiaSemSubstituir(const QString &from, const QString &to, QString *erro,
                                      bool *ocupado = nullptr);
    /// Whether a temporary file for `path` other than `excepto` exists: a
    /// writer (running, or waiting for recovery) that means to take the name.
    static bool temporarioDeOutro(const QString &path, const QString &excepto = {});
    /// Waits until the entries of `folder` (renames) are on disk.
    static bool sincronizaEntradas(const QString &folder);
    /// Whether the file name has the form of a temporary file of this class.
    static bool nomeTemporario(const QString &fileName);

    QString errorString() const { return m_error; }

    /// Commits several files as one export. Every file is first flushed to
    /// disk; if any of them fails, all are discarded and nothing is renamed.
    /// Only then are they renamed, in order. A rename that fails at that
    /// point (rare: same folder, data already on disk) cannot undo the renames
    /// before it, so it stops there, discards the files after it and says in
    /// `error` which files were put in place and which not. Null pointers are
    /// skipped; a file that is not open counts as a failure.
    static bool commitAll(std::span<PartnerFile *const> files, QString *error = nullptr);

    /// Windows-1252 bytes of `text`. A character without a place in it
    /// becomes "?" and is counted in `*unencodable` (when given).
    static QByteArray encodeCp1252(const QString &text, int *unencodable = nullptr);
    /// Text of Windows-1252 bytes; the five unassigned bytes become U+FFFD.
    static QString decodeCp1252(const QByteArray &bytes);

private:
    bool fail(const QString &message);
    bool writeEncoded(const QString &text);
    bool flushToDisk();
    bool renameIntoPlace();

    QFile m_file;
    QString m_path;
    QString m_tempPath; // set while a temporary file exists
    QString m_error;
    qint64 m_size = 0;
    int m_unencodable = 0;
    bool m_failed = false;
    bool m_syncOnCommit = true;
    bool m_preparado = false;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

} // namespace zunedi
