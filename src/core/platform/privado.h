#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace zunedi {

/// Why the open file `f` (at `caminho`) must not hold the password key, or
/// nothing.
/// Like SSH with a private key: a file another user owns (it may have been
/// planted to read our secrets back) or one that other users can read or
/// change is refused. On Windows "other users" are any account but the
/// owner, SYSTEM and the Administrators group.
QString problemaFicheiroPrivado(const QFile &f, const QString &caminho);

/// Leaves the file or folder `caminho` to this user alone: mode 0600 (0700
/// for a folder), or on Windows an access list of its own that grants this
/// user full control and nobody else anything. False when it could not.
bool tornaPrivado(const QString &caminho);

/// Writes `dados` into the new file `caminho`, this user's alone from the
/// moment it exists (the access of tornaPrivado); a file already there is
/// left as it is. False when it could not: then no file is left.
bool escrevePrivado(const QString &caminho, const QByteArray &dados);

} // namespace zunedi
