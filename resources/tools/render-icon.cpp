// Renders the program's SVG icon to PNG files at the sizes a window icon
// is asked for, at build time: a window shown at start-up then needs
// neither the SVG plugin nor a theme search.
//
//   render-icon <icon.svg> <output folder> <size>...
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render-icon <icon.svg> <folder> <size>...\n");
        return 2;
    }
    for (const QString &sizeText : args.mid(3)) {
        const int size = sizeText.toInt();
        QImageReader reader(args.at(1));
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        const QString target = QStringLiteral("%1/vorlesa-%2.png").arg(args.at(2)).arg(size);
        if (image.isNull() || !image.save(target)) {
            std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(target), qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}
