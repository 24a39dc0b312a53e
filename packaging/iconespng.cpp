// Build-time helper: renders the program's SVG icon to the PNG sizes of the
// hicolor theme, iconespng SVG OUT_DIR SIZE..., writing OUT_DIR/SIZE.png.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: iconespng SVG OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    QDir().mkpath(args.at(2));
    for (const QString &texto : args.mid(3)) {
        const int lado = texto.toInt();
        // The SVG image plugin draws the icon at the size asked, not scaled from another.
        QImageReader leitor(args.at(1), "svg");
        leitor.setScaledSize(QSize(lado, lado));
        const QImage imagem = leitor.read();
        if (imagem.isNull() || imagem.width() != lado || imagem.height() != lado) {
            std::fprintf(stderr, "iconespng: cannot render %s at %d: %s\n", qPrintable(args.at(1)),
                         lado, qPrintable(leitor.errorString()));
            return 1;
        }
        const QString destino = QDir(args.at(2)).filePath(texto + QStringLiteral(".png"));
        if (!imagem.save(destino, "PNG")) {
            std::fprintf(stderr, "iconespng: cannot write %s\n", qPrintable(destino));
            return 1;
        }
    }
    return 0;
}
