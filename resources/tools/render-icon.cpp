// Renders the program's SVG icon at the sizes a window icon is asked for,
// at build time, into a C++ source holding the pixels: the window then
// needs neither an image reader nor a theme search to get its icon.
//
//   render-icon <icon.svg> <output.cpp> <size>...
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

// Draws the SVG once for each requested size and writes every picture as an array of hexadecimal
// pixel words, then ends with a table pairing each size with its array, and a count. The output
// goes through a QSaveFile, so an early return leaves an existing output file as it was, and only
// the commit at the end replaces it. Exit code 2 means wrong usage, 1 a failed read or write.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render-icon <icon.svg> <output.cpp> <size>...\n");
        return 2;
    }
    QSaveFile target(args.at(2));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(args.at(2)), qPrintable(target.errorString()));
        return 1;
    }
    QTextStream out(&target);
    out << "// Made by render-icon from vorlesa.svg at build time.\n"
           "#include \"ApplicationIconImages.h\"\n\n"
           "namespace ApplicationIconImages {\nnamespace {\n";
    QStringList table;
    for (const QString &sizeText : args.mid(3)) {
        // Text that is no number gives 0; no usable image has that size, so the check below ends
        // the run.
        const int size = sizeText.toInt();
        QImageReader reader(args.at(1));
        // Set before read(), so the SVG is drawn at this size rather than scaled afterwards.
        reader.setScaledSize(QSize(size, size));
        // One fixed format makes each pixel one quint32, as ApplicationIcon expects.
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || image.size() != QSize(size, size)) {
            std::fprintf(stderr, "render-icon: %s at %d: %s\n", qPrintable(args.at(1)), size,
                         qPrintable(reader.errorString()));
            return 1;
        }
        out << "const quint32 pixels" << size << "[] = {";
        for (int y = 0; y < size; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            out << "\n";
            for (int x = 0; x < size; ++x)
                out << "0x" << QString::number(line[x], 16) << ",";
        }
        out << "\n};\n";
        // The size fills both places: 16 gives "{16, pixels16}".
        table << QStringLiteral("{%1, pixels%1}").arg(size);
    }
    out << "} // namespace\n\nconst Image images[] = {" << table.join(QStringLiteral(", ")) << "};\n"
        << "const int imageCount = " << table.size() << ";\n\n} // namespace ApplicationIconImages\n";
    // The stream buffers its text; what is not flushed before the commit would be missing from the
    // file.
    out.flush();
    if (!target.commit()) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(args.at(2)), qPrintable(target.errorString()));
        return 1;
    }
    return 0;
}
