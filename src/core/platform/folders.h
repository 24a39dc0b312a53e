#pragma once

#include <QString>

namespace zunedi {

/// Base per-user data folder, without a trailing separator
/// (XDG data home on Linux, %APPDATA% on Windows).
QString PastaDados();
/// Creates `folder` when missing and answers whether a file can be written in it.
bool VerificaPasta(const QString &folder);
/// The configuration file the process uses: the command-line argument when
/// given, else PastaDados()/Talvor/zunEdi.zun when that folder is usable,
/// else zunEdi.zun in `programFolder`.
QString CaminhoConfiguracao(const QString &commandLine, const QString &programFolder);
/// Joins a folder and a file name with one separator, of the folder's own
/// kind on Windows ("\" unless it holds a "/"); a folder that already ends
/// in "\" or "/" gets none.
QString juntaPasta(const QString &folder, const QString &name);

} // namespace zunedi
