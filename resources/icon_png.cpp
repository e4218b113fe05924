// Build helper: writes the program's icon, kept as an XPM bitmap, as the PNG files that desktop icon themes
// look for, one per size. Larger sizes repeat each pixel of the design, so the dots stay as sharp as on the
// module the icon shows; a size that is not a whole multiple of the design would smear them and is refused.
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: dotforge-icon-png SOURCE.xpm TARGET.png [SIZE]\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "dotforge-icon-png: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage scaled = icon;
    if (argc == 4) {
        char* end = nullptr;
        const long size = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || size <= 0 || size > 1024 || size % icon.width() != 0 || size % icon.height() != 0) {
            std::fprintf(stderr, "dotforge-icon-png: SIZE must be a whole multiple of %d x %d up to 1024, not %s\n",
                         icon.width(), icon.height(), argv[3]);
            return 2;
        }
        scaled = icon.scaled(int(size), int(size), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!scaled.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "dotforge-icon-png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
