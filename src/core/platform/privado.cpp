/*
 * Checks and sets the access of a file so that it belongs to, and can be reached only by, the user
 * this process runs as: one branch for Windows works with SIDs, security descriptors and access
 * lists, the other for POSIX works with the owner's uid and mode bits. On Windows,
 * utilizadorActual supplies the process's SID. problemaFicheiroPrivado compares that SID with the
 * file's owner, and listaSoMinha turns it into a one-entry access list that both tornaPrivado and
 * escrevePrivado apply. nomeDe only names accounts inside the messages. problemaFicheiroPrivado
 * answers an empty string when the file passes and a Portuguese message for the user otherwise.
 */
#include "core/platform/privado.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>
#include <io.h>
#include <sddl.h>

#include <memory>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zunedi {

#ifdef Q_OS_WIN

namespace {

// The SID of the account this process runs as, or nothing.
std::unique_ptr<BYTE[]> utilizadorActual()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    // A first call without a buffer only reports the size needed in tamanho; its failure return is
    // expected there and ignored.
    DWORD tamanho = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &tamanho);
    // At least one byte, so make_unique never gets zero; a zero size still fails ok below.
    auto dados = std::make_unique<BYTE[]>(tamanho ? tamanho : 1);
    const bool ok =
        tamanho && GetTokenInformation(token, TokenUser, dados.get(), tamanho, &tamanho);
    CloseHandle(token);
    if (!ok)
        return nullptr;
    // The SID lives inside the token buffer, so it is copied into an array of its own that the
    // caller can keep once dados is freed.
    const PSID sid = reinterpret_cast<TOKEN_USER *>(dados.get())->User.Sid;
    const DWORD n = GetLengthSid(sid);
    auto copia = std::make_unique<BYTE[]>(n);
    CopySid(n, copia.get(), sid);
    return copia;
}

QString nomeDe(PSID sid)
{
    wchar_t nome[256], dominio[256];
    DWORD n = 256, d = 256;
    SID_NAME_USE uso;
    if (LookupAccountSidW(nullptr, sid, nome, &n, dominio, &d, &uso))
        return QString::fromWCharArray(dominio) + u'\\' + QString::fromWCharArray(nome);
    LPWSTR texto = nullptr;
    if (ConvertSidToStringSidW(sid, &texto)) {
        const QString s = QString::fromWCharArray(texto);
        LocalFree(texto);
        return s;
    }
    return QStringLiteral("?");
}

bool ehConhecido(PSID sid, WELL_KNOWN_SID_TYPE tipo)
{
    // SECURITY_MAX_SID_SIZE fits any well-known SID; n enters as the buffer size.
    BYTE dados[SECURITY_MAX_SID_SIZE];
    DWORD n = sizeof dados;
    return CreateWellKnownSid(tipo, nullptr, dados, &n) && EqualSid(sid, dados);
}

// An access list that grants this user full control and nobody else
// anything; freed with LocalFree.
PACL listaSoMinha()
{
    const std::unique_ptr<BYTE[]> eu = utilizadorActual();
    if (!eu)
        return nullptr;
    EXPLICIT_ACCESSW acesso{};
    // SET_ACCESS replaces any grant for this trustee, and the inheritance flags let a folder pass
    // the grant on to what is created inside it.
    acesso.grfAccessPermissions = GENERIC_ALL;
    acesso.grfAccessMode = SET_ACCESS;
    acesso.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    acesso.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    acesso.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // With TRUSTEE_IS_SID the name field carries the SID pointer, so eu must outlive
    // SetEntriesInAclW, which it does until the return.
    acesso.Trustee.ptstrName = reinterpret_cast<LPWSTR>(eu.get());
    PACL lista = nullptr;
    // No old list is given, so the new list holds this single entry and nothing else.
    if (SetEntriesInAclW(1, &acesso, nullptr, &lista) != ERROR_SUCCESS)
        return nullptr;
    return lista;
}

std::wstring nativo(const QString &caminho)
{
    // Absolute, with backslashes, as the wide Windows calls take paths.
    return QFileInfo(caminho).absoluteFilePath().replace(u'/', u'\\').toStdWString();
}

} // namespace

QString problemaFicheiroPrivado(const QFile &f, const QString &caminho)
{
    const QString nativo = QFileInfo(caminho).absoluteFilePath();
    const auto naoVerificado = [&] {
        return QStringLiteral("Não foi possível verificar a chave das passwords (%1).")
            .arg(caminho);
    };
    // f.handle() is a C runtime descriptor; _get_osfhandle maps it to the Windows handle and gives
    // INVALID_HANDLE_VALUE when there is none.
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(f.handle()));
    PSID dono = nullptr;
    PACL lista = nullptr;
    PSECURITY_DESCRIPTOR descritor = nullptr;
    if (h == INVALID_HANDLE_VALUE ||
        GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &dono, nullptr, &lista, nullptr, &descritor) != ERROR_SUCCESS)
        return naoVerificado();
    // dono and lista point into descritor, so it may be freed only when the function returns.
    const std::unique_ptr<void, decltype(&LocalFree)> libertar(descritor, &LocalFree);
    const std::unique_ptr<BYTE[]> eu = utilizadorActual();
    if (!eu)
        return naoVerificado();
    // The owner is checked first: a foreign owner is refused whatever the list grants.
    if (!EqualSid(dono, eu.get()))
        return QStringLiteral(
                   "A chave das passwords (%1) não pertence ao utilizador %2 e não é usada. "
                   "Use uma chave sua (apague esta, ou indique outra em ZUNEDI_KEY_FILE) e "
                   "introduza as passwords novamente.")
            .arg(caminho, nomeDe(eu.get()));
    // No list at all lets everyone in; otherwise every grant must be to the
    // owner, SYSTEM or the Administrators.
    bool aberto = lista == nullptr;
    for (DWORD i = 0; lista && i < lista->AceCount && !aberto; ++i) {
        ACE_HEADER *ace = nullptr;
        if (!GetAce(lista, i, reinterpret_cast<void **>(&ace)))
            return naoVerificado();
        // Only allow entries are weighed; deny entries and other entry types neither open nor
        // close the file. Example: entries for the owner and SYSTEM keep aberto false, and one
        // more for the Users group sets it true and ends the loop.
        if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        // The entry's SID begins at SidStart, inside the entry itself.
        const PSID quem = &reinterpret_cast<ACCESS_ALLOWED_ACE *>(ace)->SidStart;
        aberto = !EqualSid(quem, dono) && !ehConhecido(quem, WinLocalSystemSid) &&
                 !ehConhecido(quem, WinBuiltinAdministratorsSid);
    }
    if (aberto)
        return QStringLiteral("A chave das passwords (%1) pode ser lida ou alterada por outros "
                              "utilizadores e não é usada. Corrija as permissões com: icacls "
                              "\"%2\" /inheritance:r /grant:r \"%3:F\"")
            .arg(caminho, QString(nativo).replace(u'/', u'\\'), nomeDe(eu.get()));
    return {};
}

bool tornaPrivado(const QString &caminho)
{
    const PACL lista = listaSoMinha();
    if (!lista)
        return false;
    // Not const, because SetNamedSecurityInfoW takes a non-const pointer; owner and group passed
    // as null are left as they are.
    std::wstring nome = nativo(caminho);
    // Protected: nothing inherited from the folder above.
    const DWORD r =
        SetNamedSecurityInfoW(nome.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, lista, nullptr);
    // The list is freed whether or not the call succeeded.
    LocalFree(lista);
    return r == ERROR_SUCCESS;
}

bool escrevePrivado(const QString &caminho, const QByteArray &dados)
{
    // The access list goes with the creation, so the file is never open to
    // others, not even for a moment (nor where the list is kept only as the
    // file's mode, as under Wine).
    const PACL lista = listaSoMinha();
    if (!lista)
        return false;
    const std::unique_ptr<ACL, decltype(&LocalFree)> libertar(lista, &LocalFree);
    SECURITY_DESCRIPTOR descritor;
    // SE_DACL_PROTECTED stops the new file from taking entries inherited from its folder.
    if (!InitializeSecurityDescriptor(&descritor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descritor, TRUE, lista, FALSE) ||
        !SetSecurityDescriptorControl(&descritor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;
    SECURITY_ATTRIBUTES atributos{sizeof atributos, &descritor, FALSE};
    const std::wstring nome = nativo(caminho);
    // Share mode 0 keeps any other opener out while the data is written, and CREATE_NEW fails when
    // the name exists, so an existing file is never touched.
    const HANDLE h = CreateFileW(nome.c_str(), GENERIC_WRITE, 0, &atributos, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD escritos = 0;
    // A short write counts as a failure, and FlushFileBuffers must succeed, so success means the
    // data reached the disk.
    const bool ok = WriteFile(h, dados.constData(), DWORD(dados.size()), &escritos, nullptr) &&
                    escritos == DWORD(dados.size()) && FlushFileBuffers(h);
    CloseHandle(h);
    // The handle is closed before the delete; the file removed is the one this call created.
    if (!ok)
        DeleteFileW(nome.c_str());
    return ok;
}

#else

QString problemaFicheiroPrivado(const QFile &f, const QString &caminho)
{
    struct stat st {
    };
    // fstat looks at the file actually opened, not at whatever the path names by now.
    if (::fstat(f.handle(), &st) != 0)
        return QStringLiteral("Não foi possível verificar a chave das passwords (%1).")
            .arg(caminho);
    if (st.st_uid != ::geteuid()) {
        const passwd *pw = ::getpwuid(::geteuid());
        // Without a passwd entry the message shows the numeric uid.
        const QString eu = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
        return QStringLiteral(
                   "A chave das passwords (%1) não pertence ao utilizador %2 e não é usada. "
                   "Use uma chave sua (apague esta, ou indique outra em ZUNEDI_KEY_FILE) e "
                   "introduza as passwords novamente.")
            .arg(caminho, eu);
    }
    // Any group or other bit refuses the file: 0640 carries group read (040) and fails, while 0600
    // passes.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral(
                   "A chave das passwords (%1) pode ser lida ou alterada por outros "
                   "utilizadores e não é usada. Corrija as permissões com: chmod 600 \"%1\"")
            .arg(caminho);
    return {};
}

bool tornaPrivado(const QString &caminho)
{
    // A folder needs its execute bit to be entered, giving 0700; a file gets 0600.
    const bool pasta = QFileInfo(caminho).isDir();
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (pasta)
        p |= QFileDevice::ExeOwner;
    return QFile::setPermissions(caminho, p);
}

bool escrevePrivado(const QString &caminho, const QByteArray &dados)
{
    // An existing file makes the call fail at once, before anything is opened.
    if (QFileInfo::exists(caminho))
        return false;
    QSaveFile out(caminho);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The temporary copy is private (0600) before it holds anything, and is
    // renamed into place as it is.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(dados) != dados.size())
        return false;
    return out.commit();
}

#endif

} // namespace zunedi
