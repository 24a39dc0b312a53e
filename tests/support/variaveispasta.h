#pragma once

// The environment variable that names the per-user data folder, for the
// tests that move it.

#include <QtGlobal>

namespace zunedi::testes {

#ifdef Q_OS_WIN
inline constexpr char kVariavelPastaDados[] = "APPDATA";
#else
inline constexpr char kVariavelPastaDados[] = "XDG_DATA_HOME";
#endif

} // namespace zunedi::testes
