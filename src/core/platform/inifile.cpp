#include "core/platform/inifile.h"

#include "core/platform/partnerfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace zunedi {

namespace {

// Lines longer than this are not configuration: they are never read as keys,
// only written back as they were.
constexpr qsizetype MaxLine = 64 * 1024;
constexpr qint64 MaxFile = 16 * 1024 * 1024;

// The comment that keeps a Windows-1252 file from reading as UTF-8.
const QString MarcaCp1252 = QStringLiteral("; Codificação: Windows-1252");

// Whether bytes with some beyond ASCII decode as UTF-8 without error.
bool pareceUtf8(const QByteArray &bytes)
{
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // the decoding runs when the result is taken
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString &path)
{
    load(path);
}

bool IniFile::load(const QString &path)
{
    m_path = path;
    m_lines.clear();
    m_error.clear();
    m_readFailed = false;
    m_codificacao = Codificacao::Utf8;
    m_crlf = true;

    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        m_readFailed = true;
        return false;
    }
    if (f.size() > MaxFile) {
        m_error = QStringLiteral("O ficheiro de configuração é demasiado grande.");
        m_readFailed = true;
        return false;
    }
    QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // UTF-16, as Notepad saves "Unicode": read and written back as such.
        m_codificacao = bytes.startsWith("\xFF\xFE") ? Codificacao::Utf16LE : Codificacao::Utf16BE;
        QStringDecoder utf16(m_codificacao == Codificacao::Utf16LE ? QStringDecoder::Utf16LE
                                                                   : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        text = utf16.decode(QByteArrayView(bytes).sliced(2));
        if (utf16.hasError() || text.contains(QChar(0)))
            return naoETexto();
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            m_codificacao = Codificacao::Utf8Bom;
            bytes.remove(0, 3);
        }
        // A NUL is never part of a configuration: the file is not text (or
        // is in an encoding not recognised), and it must not be saved over.
        if (bytes.contains('\0'))
            return naoETexto();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            if (m_codificacao == Codificacao::Utf8Bom)
                return naoETexto();
            m_codificacao = Codificacao::Cp1252;
            text = PartnerFile::decodeCp1252(bytes);
        }
    }
    m_crlf = text.contains(QStringLiteral("\r\n")) || !text.contains(u'\n');

    QString section;
    const QStringList raw = text.split(u'\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString lineText = raw.at(i);
        if (lineText.endsWith(u'\r'))
            lineText.chop(1);
        if (i == raw.size() - 1 && lineText.isEmpty())
            break; // the file's final line end
        Line line;
        line.text = lineText;
        if (lineText.size() > MaxLine) { // kept as it is, never read as a key
            line.section = section;
            m_lines.push_back(line);
            continue;
        }
        const QString t = lineText.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed();
            line.header = true;
            line.section = section;
        } else {
            line.section = section;
            const qsizetype eq = lineText.indexOf(u'=');
            if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#')) {
                line.key = lineText.left(eq).trimmed();
                line.value = lineText.mid(eq + 1).trimmed();
            }
        }
        m_lines.push_back(line);
    }
    return true;
}

bool IniFile::naoETexto()
{
    // Read as empty, and never saved over: a save would replace every
    // section the operator cannot see with the few keys written now.
    m_lines.clear();
    m_readFailed = true;
    m_error = QStringLiteral("O ficheiro %1 não pôde ser lido como texto.")
                  .arg(QDir::toNativeSeparators(m_path));
    return false;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (!l.header && !l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return i;
    }
    return -1;
}

// Index after the last key line of `section` (the insertion point), or -1.
int IniFile::findSectionEnd(const QString &section) const
{
    int end = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (!sameName(l.section, section) || (l.section.isEmpty() && !l.header))
            continue;
        if (l.header || !l.key.isEmpty())
            end = i + 1;
    }
    return end;
}

QString IniFile::LeValor(const QString &section, const QString &key) const
{
    const int i = findKey(section, key);
    return i < 0 ? QString() : m_lines.at(i).value;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

void IniFile::GravaValor(const QString &section, const QString &key, const QString &value)
{
    // Values are single lines: a line break would start a new key.
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[i];
        if (l.value == v)
            return;
        l.value = v;
        l.text = l.key + u'=' + v;
        return;
    }
    Line line;
    line.section = section;
    line.key = key;
    line.value = v;
    line.text = key + u'=' + v;
    const int end = findSectionEnd(section);
    if (end >= 0) {
        m_lines.insert(end, line);
        return;
    }
    if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty()) {
        Line blank;
        blank.section = m_lines.constLast().section;
        m_lines.push_back(blank);
    }
    Line header;
    header.header = true;
    header.section = section;
    header.text = u'[' + section + u']';
    m_lines.push_back(header);
    m_lines.push_back(line);
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    const int i = findKey(section, key);
    if (i >= 0)
        m_lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (l.header && !out.contains(l.section, Qt::CaseInsensitive))
            out << l.section;
    return out;
}

bool IniFile::save()
{
    // Saving what could not be read would replace the file with a fragment.
    if (m_readFailed) {
        m_error = QStringLiteral(
                      "O ficheiro %1 não pôde ser lido; não foi gravado, para que nada se perca.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    m_error.clear();
    QString text;
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (const Line &l : m_lines)
        text += l.text + eol;

    QByteArray bytes;
    switch (m_codificacao) {
    case Codificacao::Utf8:
        bytes = text.toUtf8();
        break;
    case Codificacao::Utf8Bom:
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case Codificacao::Utf16LE:
    case Codificacao::Utf16BE: {
        QStringEncoder utf16(m_codificacao == Codificacao::Utf16LE ? QStringEncoder::Utf16LE
                                                                   : QStringEncoder::Utf16BE,
                             QStringEncoder::Flag::WriteBom);
        bytes = utf16.encode(text);
        break;
    }
    case Codificacao::Cp1252: {
        int lost = 0;
        bytes = PartnerFile::encodeCp1252(text, &lost);
        if (lost > 0) { // a value Windows-1252 cannot hold: switch the file to UTF-8
            bytes = text.toUtf8();
            break;
        }
        // Windows-1252 bytes that happen to form valid UTF-8 ("Ã©") would be
        // read back as UTF-8 ("é"). A first comment line whose own accented
        // letters are not valid UTF-8 keeps the file unmistakably
        // Windows-1252, for this program and for any reader that guesses.
        if (pareceUtf8(bytes))
            bytes = PartnerFile::encodeCp1252(MarcaCp1252 + eol) + bytes;
        break;
    }
    }

    const QFileInfo info(m_path);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("Não foi possível criar a pasta %1.").arg(info.absolutePath());
        return false;
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, f.errorString());
        return false;
    }
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        m_error = QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, f.errorString());
        return false;
    }
    return true;
}

QString IniFile::read(const QString &path, const QString &section, const QString &key)
{
    return IniFile(path).LeValor(section, key);
}

bool IniFile::write(const QString &path, const QString &section, const QString &key,
                    const QString &value, QString *error)
{
    IniFile ini(path);
    ini.GravaValor(section, key, value);
    const bool ok = ini.save();
    if (!ok && error)
        *error = ini.errorString();
    return ok;
}

} // namespace zunedi
