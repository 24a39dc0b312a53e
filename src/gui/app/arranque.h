#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace zunedi {
class Db;
}

namespace zunedi::gui {

class frmMain;
class frmSplash;

/// The configuration file of the process: the program's arguments joined by
/// one blank, without the quotes around the whole, as given otherwise (even
/// when no such file exists); without one, zunEdi.zun in the
/// per-user "Talvor" folder, or in `pastaPrograma` when that folder cannot be
/// used.
QString FicheiroConfiguracaoDosArgumentos(const QStringList &argumentos,
                                          const QString &pastaPrograma);

/// Qt's own texts (file and folder pickers, standard buttons, file-system
/// errors) in Portuguese: the European translation where it has the text,
/// the Brazilian one of qtbase for the rest. Answers how many catalogues
/// were installed (none when the translations package is missing).
int InstalaTraducoesQt();

/// The status bar text of the connection: "Servidor SQL: " + server + five blanks.
QString TextoServidorSQL(const QString &servidor);

/// The start-up (`Main`): splash, database connection, main window.
///
/// The SQL settings dialog opens before connecting when the "SQL" values are
/// incomplete or the stored password cannot be decrypted. A connection that
/// cannot be opened (or a database without the Sage company table) is shown
/// with the driver's text and the choice "Alterar a configuração" (the dialog
/// again, then another attempt) or "Sair". The main window is shown only with
/// an open connection.
///
/// Once connected, runs of this machine interrupted between their commit and
/// the placing of their files are finished, and abandoned temporary files
/// removed; the operator is told what was done, and told once when the
/// database has no export journal (the main window then offers to create it).
class Arranque
{
public:
    explicit Arranque(QString ficheiroConfiguracao);
    ~Arranque();
    Arranque(const Arranque &) = delete;
    Arranque &operator=(const Arranque &) = delete;

    /// Runs the start-up. True when the main window is shown; false when the
    /// operator chose to quit (nothing is left open then).
    bool executa();

    QString ficheiroConfiguracao() const { return m_ficheiro; }
    frmMain *janelaPrincipal() const { return m_main.get(); }
    Db *ligacao() const { return m_db.get(); }

private:
    class Ampulheta;
    bool LigaServidorSQL(frmSplash &splash, Ampulheta &ampulheta);
    /// Recovery of interrupted exports; answers whether the journal is missing.
    bool recuperaExportacoes(Ampulheta &ampulheta);
    /// Shows why the connection failed; true to change the settings, false to quit.
    static bool perguntaAlterarConfiguracao(QWidget *parent, const QString &erro);

    QString m_ficheiro;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<frmMain> m_main;
};

} // namespace zunedi::gui
