#include "core/platform/folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace zunedi {

QString PastaDados()
{
#ifdef Q_OS_WIN
    // The roaming profile's folder (%APPDATA%), where Windows programs keep
    // their per-user settings.
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    if (base.isEmpty())
        base = QDir::homePath();
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\')))
        base.chop(1);
    return QDir::toNativeSeparators(base);
}

bool VerificaPasta(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(dir.filePath(QStringLiteral(".zunedi-XXXXXX")));
    return probe.open();
}

QString juntaPasta(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
#ifdef Q_OS_WIN
    // The folder's own kind of separator: an operator's C:\Saida gives
    // C:\Saida\x.txt, a folder Qt named (C:/…) gives C:/…/x.txt.
    return folder + (folder.contains(u'/') ? u'/' : u'\\') + name;
#else
    return folder + u'/' + name;
#endif
}

QString CaminhoConfiguracao(const QString &commandLine, const QString &programFolder)
{
    if (!commandLine.isEmpty())
        return commandLine; // taken as given, even when the file does not exist
    const QString talvor = juntaPasta(PastaDados(), QStringLiteral("Talvor"));
    if (VerificaPasta(talvor))
        return juntaPasta(talvor, QStringLiteral("zunEdi.zun"));
    return juntaPasta(programFolder, QStringLiteral("zunEdi.zun"));
}

} // namespace zunedi
